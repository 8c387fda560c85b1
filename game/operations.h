// The game's operations, each over the one Game. None takes arguments or
// gives a result; all work on the GameState.
#pragma once

#include <cstdint>

#include "game/game.h"

namespace korvand::game {

// Program flow.
void RunProgram(Game& game);
// One game from its set-up to its game-over question, F1 on that screen
// included; returns when the player asks for another game.
void PlayGame(Game& game);
void StartGame(Game& game);  // sets up a game and plays it; ends by leaving the game
void FrameLoop(Game& game);

// Title and instructions.
void ShowTitle(Game& game);
void ShowInstructions(Game& game);

// Frame steps, in frame order.
void MoveSight(Game& game);
void MoveTorpedo(Game& game);
void MoveFleet(Game& game);
void SpawnShip(Game& game);
void CheckHit(Game& game);
void ShowExplosion(Game& game);
void TickClock(Game& game);

// The trapped keys (trap_table.cpp). Binding neither enables a trap nor
// frees one that is held.
void BindTrappedKeys(Game& game);
void EnableTrappedKeys(Game& game);
// Binds the keys whose trap bits are set in `bound`, as a game after the
// first starts with them bound; false when a bit names no key of the game.
bool BindTrappedKeys(Game& game, std::uint16_t bound);

// Trapped keys' handlers.
void FireTorpedo(Game& game);   // F10
void StopSight(Game& game);     // cursor Up
void SightGoLeft(Game& game);   // cursor Left
void SightGoRight(Game& game);  // cursor Right
void QuitGame(Game& game);      // F1: leaves the game at once

// The end of a game.
void EndGame(Game& game);  // the clock ran out: the end jingle, then as QuitGame
// QuitGame's screen: the score and the play-again question. Returns when the
// player asks for another game; otherwise ends the program.
void ShowGameOver(Game& game);

}  // namespace korvand::game

// The game's operations, each over the one Game. None takes arguments or
// gives a result; all work on the GameState.
#pragma once

#include "game/game.h"

namespace korvand::game {

// Program flow.
void RunProgram(Game& game);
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

// Trapped keys' handlers.
void FireTorpedo(Game& game);   // F10
void StopSight(Game& game);     // cursor Up
void SightGoLeft(Game& game);   // cursor Left
void SightGoRight(Game& game);  // cursor Right
void QuitGame(Game& game);      // F1: leaves the game at once

// The end of a game.
void EndGame(Game& game);  // the clock ran out: the end jingle, then as QuitGame
// QuitGame's screen: the score and the replay question. Returns when the
// player asks for another game; otherwise ends the program.
void ShowGameOver(Game& game);

}  // namespace korvand::game

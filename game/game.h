// The game's hold on the platform. Every call here is one operation of the
// game: the platform call or the change of a field, then a step boundary
// (EventCheck), where a trapped key's handler may run. Going through this
// class is what makes the boundaries impossible to forget; Indivisibly()
// is the only way to leave them out.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "game/game_state.h"
#include "game/sprite_table.h"
#include "platform/numbers.h"
#include "platform/platform.h"

namespace korvand::game {

using platform::LineEnd;

// Thrown to leave a game. F1's handler and the clock's end unwind to the
// program flow, which shows the game-over screen from the bottom of the
// stack, so nothing of the abandoned game runs again or piles up.
struct LeaveGame {};

class Game;
using Handler = void (*)(Game&);

class Game {
 public:
  explicit Game(platform::Platform& platform) : platform_(platform) {}
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  [[nodiscard]] const GameState& state() const { return state_; }
  [[nodiscard]] const SpriteTable& sprites() const { return sprites_; }

  // A change of one field.
  template <typename T, typename V>
  void Set(T GameState::*field, V&& value) {
    state_.*field = std::forward<V>(value);
    Boundary();
  }
  void SetSprite(ShipKind kind, float form, Text text) {
    sprites_.at(KindNumber(kind), form) = std::move(text);
    Boundary();
  }

  // Runs `steps` as one operation: no step boundary inside, one after.
  template <typename Steps>
  void Indivisibly(Steps&& steps) {
    {
      DepthGuard guard(indivisible_depth_);
      steps();
    }
    Boundary();
  }

  // Console.
  void ConsoleClear() {
    platform_.ConsoleClear();
    Boundary();
  }
  void ConsoleSetMode(float mode) {
    platform_.ConsoleSetMode(mode);
    Boundary();
  }
  void ConsoleSetWidth(float width) {
    platform_.ConsoleSetWidth(width);
    Boundary();
  }
  void ConsoleSetColor(float fg, float bg) {
    platform_.ConsoleSetColor(fg, bg);
    Boundary();
  }
  void ConsoleLocate(float row, float col) {
    platform_.ConsoleLocate(row, col);
    Boundary();
  }
  void ConsoleLocate(float row, float col, float cursor) {
    platform_.ConsoleLocate(row, col, cursor);
    Boundary();
  }
  void ConsolePrint(std::string_view text, LineEnd end) {
    platform_.ConsolePrint(text, end);
    Boundary();
  }
  void ConsolePrintNumber(float number) {
    platform_.ConsolePrintNumber(number);
    Boundary();
  }
  [[nodiscard]] float ConsoleCharAt(float row, float col) {
    float code = platform_.ConsoleCharAt(row, col);
    Boundary();
    return code;
  }
  [[nodiscard]] std::string ConsoleReadLine() {
    std::string line = platform_.ConsoleReadLine();
    Boundary();
    return line;
  }

  // Keyboard and traps.
  [[nodiscard]] std::string KeyPoll() {
    std::string key = platform_.KeyPoll();
    Boundary();
    return key;
  }
  void KeyAwait() {
    platform_.KeyAwait();
    Boundary();
  }
  void KeyTrapBind(float key, Handler handler) {
    platform_.KeyTrapBind(key, [this, handler] { handler(*this); });
    Boundary();
  }
  void KeyTrapEnable(float key) {
    platform_.KeyTrapEnable(key);
    Boundary();
  }

  // Sound, clock, random numbers.
  void MusicPlay(std::string_view music) {
    platform_.MusicPlay(music);
    Boundary();
  }
  void ToneSound(float frequency, float duration) {
    platform_.ToneSound(frequency, duration);
    Boundary();
  }
  [[nodiscard]] std::string ClockTimeString() {
    std::string time = platform_.ClockTimeString();
    Boundary();
    return time;
  }
  void RandomSeed(double seed) {
    platform_.RandomSeed(seed);
    Boundary();
  }
  [[nodiscard]] float RandomNext(float x) {
    float value = platform_.RandomNext(x);
    Boundary();
    return value;
  }

  // The frame pace: waits for the next frame's start, with a step boundary
  // on every pass, so a trapped key is handled as it arrives.
  void AwaitFrame() {
    while (!platform_.ClockAwaitFrame())
      Boundary();
    Boundary();
  }

  [[noreturn]] void ProgramExit() { platform_.ProgramExit(); }

  // Where a game begins and where it has reached its game-over question,
  // for recordings and the hall of fame: no step boundary, nothing shown.
  void TellGameBegins() { platform_.GameBegins(); }
  void TellGameOverShown() { platform_.GameOverShown(state_.score); }

 private:
  struct DepthGuard {
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    int& depth_;
  };

  void Boundary() {
    if (indivisible_depth_ == 0)
      platform_.EventCheck();
  }

  platform::Platform& platform_;
  GameState state_;
  SpriteTable sprites_;
  int indivisible_depth_ = 0;
};

}  // namespace korvand::game

// The platform services the game relies on: text console, keyboard and key
// traps, sound, clock, random numbers. Operations carry their area as a
// prefix and take numbers as the game holds them, single precision;
// positions pass through RoundToInteger. An out-of-range value throws
// ProgramEnd with status 255 and the "Illegal function call" report.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/carried_state.h"
#include "platform/host.h"
#include "platform/key_journal.h"
#include "platform/numbers.h"
#include "platform/program_end.h"

namespace korvand::platform {

struct PlatformOptions {
  int frames_per_second = 10;  // 0: frames follow each other at once
  bool alt_keys = false;       // Space acts as F10 and Escape as F1 while trapped
};

enum class LineEnd { kNo, kYes };

using TrapHandler = std::function<void()>;

class Platform {
 public:
  explicit Platform(Host& host, PlatformOptions options = {});
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Console.
  void ConsoleClear();
  void ConsoleSetMode(float mode);
  void ConsoleSetWidth(float width);
  void ConsoleSetColor(float foreground, float background);
  void ConsoleLocate(float row, float col);
  void ConsoleLocate(float row, float col, float cursor);  // cursor 1 shown, 0 hidden
  void ConsolePrint(std::string_view text, LineEnd line_end);
  void ConsolePrintNumber(float number);
  [[nodiscard]] float ConsoleCharAt(float row, float col);
  [[nodiscard]] std::string ConsoleReadLine();

  // Keyboard and key traps.
  [[nodiscard]] std::string KeyPoll();
  // Blocks until a key arrives from the host (trapped or not) or one is
  // already waiting in the key buffer; handles nothing.
  void KeyAwait();
  void KeyTrapBind(float key, TrapHandler handler);
  void KeyTrapEnable(float key);
  void EventCheck();

  // Sound.
  void MusicPlay(std::string_view music);
  void ToneSound(float frequency, float duration);

  // Clock and random numbers.
  [[nodiscard]] std::string ClockTimeString();
  // The frame pace: true once the next frame is due, false when a key
  // arrived first (the caller handles it and asks again). Frames begin at a
  // steady rate; one that started late is followed at once, without
  // catching up.
  bool ClockAwaitFrame();
  void RandomSeed(double seed);
  [[nodiscard]] float RandomNext(float x);

  // Ends the program with status 0: sound stopped, starting width back.
  [[noreturn]] void ProgramExit();

  // The game tells where a game begins and where it reaches its game-over
  // question; neither is a step boundary. The host and the journal hear it.
  void GameBegins();
  void GameOverShown(float score);

  // Recording and replay. A journal hears every key taken, frame begun and
  // tone queued; with a feed the game's keys and time of day come from it,
  // never from the host, and a frame wait ends early exactly where the
  // feed has keys for it. Either may be null.
  void SetJournal(KeyJournal* journal);
  void SetFeed(KeyFeed* feed);
  // What a game starts from; Restore says false when its bound traps are
  // not the ones bound now.
  [[nodiscard]] CarriedState Carried() const;
  bool Restore(const CarriedState& state);

  // Read-back for hosts and tests.
  [[nodiscard]] const Screen& screen() const;
  [[nodiscard]] long frames_begun() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Runs `program` on the platform and gives the exit status: 0 after
// ProgramExit, 255 after a fatal report (shown through the host), or the
// status of any other ProgramEnd. Sound is stopped on every way out.
int PlatformRun(Host& host, const std::function<void()>& program);

}  // namespace korvand::platform

// The host on a real Linux terminal: the screen model drawn on it, keys
// decoded from it, the signals of a terminal program (Ctrl-C, Ctrl-Z,
// resize, hang-up), the system clocks and the sound device.
//
// It is built from members that each take one resource and give it back in
// their own destructor, in this order: standard error kept from view, the
// signal watch, the terminal, the handlers that give it back on a fatal
// signal, the sound output. If one cannot be had, the
// constructor throws and C++ gives back the ones before it, so a failure at
// start leaves the terminal exactly as it was.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "hosts/real/fatal_signals.h"
#include "hosts/real/host_clock.h"
#include "hosts/real/signal_watch.h"
#include "hosts/real/stderr_capture.h"
#include "hosts/real/terminal_screen.h"
#include "hosts/sound/sound_output.h"
#include "hosts/terminal/key_decoder.h"
#include "platform/host.h"

namespace korvand::hosts {

struct RealHostOptions {
  bool mute = false;  // no sound device at all
};

class RealHost final : public platform::Host {
 public:
  // Takes the terminal over, or throws std::runtime_error with one line on
  // what failed. Standard input and output must both be a terminal.
  explicit RealHost(const RealHostOptions& options);
  ~RealHost() override;
  RealHost(const RealHost&) = delete;
  RealHost& operator=(const RealHost&) = delete;

  void Present(const platform::Screen& screen) override;
  void Wait(platform::Micros deadline) override;
  std::optional<platform::Key> TakeKey() override;
  platform::Micros Now() override { return clock_.Now(); }
  platform::Micros TimeOfDay() override { return SystemTimeOfDay(); }
  void SoundPlay(const platform::Tone& tone) override;
  void SoundStop() override;
  void ReportFatal(const char* report) override;
  void StepBoundary() override;

  // The end of the run: gives the terminal back at once, then ends the
  // sound while standard error is still kept from view (a sound system may
  // write there as it closes); says why there was no sound, in one line, or
  // nothing. The program exits right after, so a sound system that takes
  // long to close is waited for only a little (SoundOutput::EndBeforeExit).
  // The destructor does the same where this was not called.
  // Where a signal ended the run, the sound is left to the exit at once.
  std::string FinishSound() noexcept;
  // A signal (SIGTERM, SIGINT, SIGHUP, ...) ended the run: the program is
  // to exit at once once what it keeps is written, whatever threads remain.
  [[nodiscard]] bool EndedBySignal() const { return ended_by_signal_; }

 private:
  // Acts on the signals that came: throws ProgramEnd for those that end
  // the program, suspends for Ctrl-Z, redraws after a resize or a stop.
  // Cheap while none came, unless poll() found the pipe readable.
  void ServiceSignals(bool pipe_ready = false);
  void Suspend();
  // While the terminal is below 80 x 24: the request for more, the game
  // and its clock held.
  void HoldWhileTooSmall();
  void BeginHold();
  void EndHold();
  // One read of what the terminal sent; throws ProgramEnd (status 1) when
  // the terminal has gone. True where it took all that was waiting.
  bool ReadInput();
  void ReadInputIfAny();
  void ExpireEscapeIfDue();

  // Gives the terminal back at once from the last-resort exit (an exception
  // that nothing caught), from the moment the terminal is taken.
  class HastyExit {
   public:
    HastyExit(TerminalScreen& terminal, StderrCapture& stderr_capture);
    ~HastyExit();
    HastyExit(const HastyExit&) = delete;
    HastyExit& operator=(const HastyExit&) = delete;
  };

  // Standard input and output are a terminal, or the constructor throws.
  struct TerminalRequired {
    TerminalRequired();
  };

  TerminalRequired terminal_required_;
  StderrCapture stderr_;
  SignalWatch signals_;
  bool ended_by_signal_ = false;
  TerminalScreen terminal_;
  HastyExit hasty_exit_;
  FatalSignals fatal_signals_;
  HostClock clock_;
  std::unique_ptr<SoundOutput> sound_;
  KeyDecoder decoder_;
  const platform::Micros escape_delay_;
  platform::Micros last_input_ = 0;  // system time of the last byte read
  platform::Micros last_look_ = 0;   // system time input was last looked for
  bool reported_ = false;            // the fatal report has taken the terminal back
};

// For std::terminate and such last exits: gives the terminal back at once,
// without the orderly end of the sound.
void RestoreTerminalInHaste() noexcept;

}  // namespace korvand::hosts

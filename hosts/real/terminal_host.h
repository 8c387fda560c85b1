// The real host: the screen model on the terminal, keys decoded from it,
// the signals of a terminal program (Ctrl-C, Ctrl-Z, resize, hang-up), the
// system clocks and the sound device.
#pragma once

#include <memory>
#include <string>

#include "hosts/sound/sound_output.h"
#include "hosts/real/host_clock.h"
#include "hosts/terminal/key_decoder.h"
#include "hosts/real/real_host.h"
#include "hosts/real/signals.h"
#include "hosts/real/stderr_capture.h"
#include "hosts/real/terminal_screen.h"

namespace korvand::hosts {

class TerminalHost final : public RealHost {
 public:
  // Nothing, with `error` set, when curses cannot run on this terminal.
  static std::unique_ptr<TerminalHost> Start(const RealHostOptions& options, std::string& error);
  ~TerminalHost() override;

  void Present(const platform::Screen& screen) override;
  void Wait(platform::Micros deadline) override;
  std::optional<platform::Key> TakeKey() override;
  platform::Micros Now() override { return clock_.Now(); }
  platform::Micros TimeOfDay() override { return SystemTimeOfDay(); }
  void SoundPlay(const platform::Tone& tone) override;
  void SoundStop() override;
  void ReportFatal(const char* report) override;
  void StepBoundary() override;

  void Restore() override;
  std::string SoundMessage() const override { return sound_message_; }

  void RestoreInHaste();

 private:
  TerminalHost() = default;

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
  // the terminal has gone.
  void ReadInput();
  void ReadInputIfAny();
  void ExpireEscapeIfDue();

  std::unique_ptr<StderrCapture> stderr_;
  std::unique_ptr<SignalWatch> signals_;
  std::unique_ptr<TerminalScreen> terminal_;
  std::unique_ptr<SoundOutput> audio_;
  HostClock clock_;
  KeyDecoder decoder_;
  int holds_ = 0;
  platform::Micros last_input_ = 0;  // system time of the last byte read
  platform::Micros last_look_ = 0;   // system time input was last looked for
  platform::Micros sound_end_ = 0;   // end of the last tone scheduled
  bool restored_ = false;
  std::string sound_message_;
};

}  // namespace korvand::hosts

#include "hosts/real/real_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <stdexcept>

#include "hosts/real/escape_delay.h"
#include "hosts/real/fatal_report.h"
#include "hosts/sound/sdl_output.h"
#include "hosts/sound/silent_output.h"
#include "platform/program_end.h"

namespace korvand::hosts {

using platform::kForever;
using platform::Micros;
using platform::ProgramEnd;

namespace {

// How often a step boundary may look for typed bytes: keys are seen within
// a millisecond without a system call at every step of the game.
constexpr Micros kLookInterval = 1'000;

constexpr int kTerminalGone = 1;
constexpr bool kPipeReady = true;

// What the last-resort exit gives back; set while a host holds the terminal.
TerminalScreen* g_hasty_terminal = nullptr;
StderrCapture* g_hasty_stderr = nullptr;

timespec Timespec(Micros micros) {
  return timespec{static_cast<time_t>(micros / 1'000'000),
                  static_cast<long>(micros % 1'000'000) * 1000};
}

// The status is the first ending signal's, as a shell reports a death by it.
void ThrowIfEnding(const SignalSet& signals, bool& ended_by_signal) {
  if (signals.FirstEnding() != 0) {
    ended_by_signal = true;
    throw ProgramEnd{128 + signals.FirstEnding(), ""};
  }
}

}  // namespace

RealHost::TerminalRequired::TerminalRequired() {
  if (!isatty(STDIN_FILENO))
    throw std::runtime_error("standard input is not a terminal");
  if (!isatty(STDOUT_FILENO))
    throw std::runtime_error("standard output is not a terminal");
}

RealHost::HastyExit::HastyExit(TerminalScreen& terminal, StderrCapture& stderr_capture) {
  g_hasty_terminal = &terminal;
  g_hasty_stderr = &stderr_capture;
}

RealHost::HastyExit::~HastyExit() {
  g_hasty_terminal = nullptr;
  g_hasty_stderr = nullptr;
}

void RestoreTerminalInHaste() noexcept {
  if (g_hasty_terminal != nullptr)
    g_hasty_terminal->CloseInHaste();
  if (g_hasty_stderr != nullptr)
    g_hasty_stderr->Release();
}

// The signal watch comes before the terminal, so that curses leaves SIGTSTP
// and SIGWINCH to us.
RealHost::RealHost(const RealHostOptions& options)
    : hasty_exit_(terminal_, stderr_),
      fatal_signals_(&TerminalScreen::RestoreFromSignalHandler),
      sound_(options.mute ? MakeSilentOutput()
                          : MakeSdlOutput([clock = &clock_] { return clock->Now(); })),
      escape_delay_(EscapeDelayFromEnvironment()) {
  // A terminal that stops taking output holds the game, its clock and its
  // sound, but never its signals: they are answered while the write waits.
  terminal_.WatchWhileWriting(
      signals_.fd(), [this] { ServiceSignals(kPipeReady); },
      [this](bool blocked) {
        if (blocked)
          BeginHold();
        else
          EndHold();
      });
  terminal_.Resized();
}

RealHost::~RealHost() {
  FinishSound();
}

std::string RealHost::FinishSound() noexcept {
  terminal_.Close();
  if (!sound_)
    return {};
  if (ended_by_signal_) {
    // Ended from outside: nothing waits for the sound system, not even to
    // learn why it had no sound.
    sound_->LeaveBeforeExit();
    sound_.reset();
    return {};
  }
  sound_->Stop();
  std::string reason = sound_->UnavailableReason();
  sound_->EndBeforeExit();
  sound_.reset();
  return reason;
}

void RealHost::Present(const platform::Screen& screen) {
  if (reported_)
    return;
  ServiceSignals();
  HoldWhileTooSmall();
  terminal_.Show(screen);
}

void RealHost::Wait(Micros deadline) {
  if (reported_)
    return;
  ServiceSignals();
  HoldWhileTooSmall();
  sound_->BeforeWait(deadline);
  for (;;) {
    ExpireEscapeIfDue();
    if (decoder_.HasKey())
      return;
    const Micros now = clock_.Now();
    if (now >= deadline)
      return;
    Micros timeout = deadline == kForever ? -1 : deadline - now;
    if (decoder_.Incomplete()) {
      const Micros escape_left =
          std::max<Micros>(0, last_input_ + escape_delay_ - SystemMonotonic());
      timeout = timeout < 0 ? escape_left : std::min(timeout, escape_left);
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_.fd(), POLLIN, 0}};
    const timespec limit = Timespec(std::max<Micros>(0, timeout));
    const int ready = ppoll(fds, 2, timeout < 0 ? nullptr : &limit, nullptr);
    if (ready < 0 && errno != EINTR)
      throw ProgramEnd{kTerminalGone, ""};
    // The wait looked at the keyboard just now: the step boundaries that
    // follow need not look again at once.
    if (ready >= 0 && fds[0].revents == 0)
      last_look_ = SystemMonotonic();
    if (ready <= 0)
      continue;
    if (fds[1].revents != 0) {
      ServiceSignals(kPipeReady);
      HoldWhileTooSmall();
    }
    if (fds[0].revents != 0 && ReadInput())
      last_look_ = SystemMonotonic();
  }
}

std::optional<platform::Key> RealHost::TakeKey() {
  if (reported_)
    return std::nullopt;
  ServiceSignals();
  if (!decoder_.HasKey()) {
    const Micros now = SystemMonotonic();
    if (now - last_look_ >= kLookInterval) {
      last_look_ = now;
      ReadInputIfAny();
    }
    ExpireEscapeIfDue();
  }
  return decoder_.Take();
}

void RealHost::StepBoundary() {
  if (!reported_ && signals_.Pending())
    ServiceSignals();
}

void RealHost::SoundPlay(const platform::Tone& tone) {
  sound_->Play(tone);
}

void RealHost::SoundStop() {
  sound_->Stop();
}

void RealHost::ReportFatal(const char* report) {
  sound_->Stop();
  terminal_.Close();
  reported_ = true;
  ShowFatalReport(report, signals_.fd());
}

void RealHost::ServiceSignals(bool pipe_ready) {
  // The pipe is emptied whenever poll() found it readable, even with no
  // signal noted, or the next poll() would return at once, again and again.
  if (!pipe_ready && !signals_.Pending())
    return;
  const SignalSet signals = signals_.Take();
  ThrowIfEnding(signals, ended_by_signal_);
  bool resized = signals.Has(SIGWINCH);
  bool redraw = false;
  if (signals.Has(SIGTSTP)) {
    Suspend();
    const SignalSet meanwhile = signals_.Take();  // its SIGCONT is no news
    ThrowIfEnding(meanwhile, ended_by_signal_);
    resized = resized || meanwhile.Has(SIGWINCH);
    redraw = true;
  } else if (signals.Has(SIGCONT)) {
    terminal_.Reenter();  // stopped by someone else: modes and picture anew
    redraw = true;
  }
  if (resized)
    terminal_.Resized();
  if ((redraw || resized) && terminal_.LargeEnough())
    terminal_.Redraw();
}

void RealHost::Suspend() {
  BeginHold();
  terminal_.Leave();
  signals_.StopProcess();  // until fg
  terminal_.Reenter();
  EndHold();
}

void RealHost::BeginHold() {
  if (clock_.BeginHold())
    sound_->Pause();
}

void RealHost::EndHold() {
  if (clock_.EndHold())
    sound_->Resume();
}

void RealHost::HoldWhileTooSmall() {
  if (terminal_.LargeEnough())
    return;
  struct Held {
    explicit Held(RealHost& h) : host(h) { host.BeginHold(); }
    ~Held() { host.EndHold(); }
    RealHost& host;
  } held(*this);
  while (!terminal_.LargeEnough()) {
    terminal_.ShowSizeRequest();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_.fd(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      throw ProgramEnd{kTerminalGone, ""};
    }
    if (fds[1].revents != 0)
      ServiceSignals(kPipeReady);
    if (fds[0].revents != 0) {
      ReadInput();
      while (decoder_.Take()) {
      }  // keys typed at a picture not shown are dropped
    }
  }
  terminal_.Redraw();
}

bool RealHost::ReadInput() {
  char bytes[256];
  const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
  if (count > 0) {
    decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(count)));
    last_input_ = SystemMonotonic();
    return static_cast<std::size_t>(count) < sizeof bytes;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN))
    return false;
  throw ProgramEnd{kTerminalGone, ""};  // end of input, or the terminal hung up
}

void RealHost::ReadInputIfAny() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) > 0)
    ReadInput();
}

void RealHost::ExpireEscapeIfDue() {
  if (decoder_.Incomplete() && SystemMonotonic() - last_input_ >= escape_delay_)
    decoder_.Expire();
}

}  // namespace korvand::hosts

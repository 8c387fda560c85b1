#include "hosts/real/terminal_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "hosts/real/fatal_report.h"
#include "hosts/sound/sdl_output.h"
#include "hosts/sound/silent_output.h"
#include "platform/program_end.h"

namespace korvand::hosts {

using platform::kForever;
using platform::Micros;
using platform::ProgramEnd;

namespace {

// Long enough for the rest of an escape sequence to follow its ESC, short
// enough that Escape alone feels immediate.
constexpr Micros kEscapeDelay = 25'000;
// How often a step boundary may look for typed bytes: keys are seen within
// a millisecond without a system call at every step of the game.
constexpr Micros kLookInterval = 1'000;

constexpr int kTerminalGone = 1;
constexpr bool kPipeReady = true;

TerminalHost* g_active = nullptr;  // for the last-resort exit

timespec Timespec(Micros micros) {
  return timespec{static_cast<time_t>(micros / 1'000'000),
                  static_cast<long>(micros % 1'000'000) * 1000};
}

void ThrowIfEnding(const SignalSet& signals) {
  if (signals.Has(SIGINT))
    throw ProgramEnd{128 + SIGINT, ""};
  for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
    if (signals.Has(signal))
      throw ProgramEnd{128 + signal, ""};
  }
}

}  // namespace

std::unique_ptr<TerminalHost> TerminalHost::Start(const RealHostOptions& options,
                                                  std::string& error) {
  std::unique_ptr<TerminalHost> host(new TerminalHost);
  host->stderr_ = std::make_unique<StderrCapture>();
  // Our handlers first, so that curses leaves SIGTSTP and SIGWINCH to us.
  host->signals_ = std::make_unique<SignalWatch>();
  host->terminal_ = TerminalScreen::Open(error);
  if (!host->terminal_) {
    host->restored_ = true;
    host->signals_->Release();
    host->stderr_->Release();
    return nullptr;
  }
  host->audio_ = options.mute ? MakeSilentOutput()
                              : MakeSdlOutput([clock = &host->clock_] { return clock->Now(); });
  host->terminal_->Resized();
  g_active = host.get();
  return host;
}

TerminalHost::~TerminalHost() {
  Restore();
}

void TerminalHost::Restore() {
  if (restored_)
    return;
  restored_ = true;
  audio_->Stop();
  terminal_->Close();
  // The device closes while standard error is still kept from view.
  sound_message_ = audio_->UnavailableReason();
  audio_.reset();
  signals_->Release();
  stderr_->Release();
  if (g_active == this)
    g_active = nullptr;
}

void TerminalHost::RestoreInHaste() {
  if (restored_)
    return;
  terminal_->Close();
  stderr_->Release();
}

void TerminalHost::Present(const platform::Screen& screen) {
  if (restored_)
    return;
  ServiceSignals();
  HoldWhileTooSmall();
  terminal_->Show(screen);
}

void TerminalHost::Wait(Micros deadline) {
  if (restored_)
    return;
  ServiceSignals();
  HoldWhileTooSmall();
  bool idle_told = false;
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
          std::max<Micros>(0, last_input_ + kEscapeDelay - SystemMonotonic());
      timeout = timeout < 0 ? escape_left : std::min(timeout, escape_left);
    }
    // A wait for a key alone lets the device close once the schedule has
    // played out; any wait with a deadline (play) opens it ahead of the
    // next shot, so no tone of play waits for an open.
    if (!idle_told) {
      audio_->BeforeWait(deadline);
      idle_told = true;
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_->fd(), POLLIN, 0}};
    const timespec limit = Timespec(std::max<Micros>(0, timeout));
    const int ready = ppoll(fds, 2, timeout < 0 ? nullptr : &limit, nullptr);
    if (ready < 0 && errno != EINTR)
      throw ProgramEnd{kTerminalGone, ""};
    if (ready <= 0)
      continue;
    if (fds[1].revents != 0) {
      ServiceSignals(kPipeReady);
      HoldWhileTooSmall();
    }
    if (fds[0].revents != 0)
      ReadInput();
  }
}

std::optional<platform::Key> TerminalHost::TakeKey() {
  if (restored_)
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

void TerminalHost::StepBoundary() {
  if (!restored_ && signals_->Pending())
    ServiceSignals();
}

void TerminalHost::SoundPlay(const platform::Tone& tone) {
  if (restored_)
    return;
  sound_end_ = std::max(sound_end_, tone.start + tone.length);
  audio_->Play(tone);
}

void TerminalHost::SoundStop() {
  if (restored_)
    return;
  sound_end_ = 0;
  audio_->Stop();
}

void TerminalHost::ReportFatal(const char* report) {
  if (!restored_) {
    audio_->Stop();
    terminal_->Close();
  }
  ShowFatalReport(report, restored_ ? -1 : signals_->fd());
}

void TerminalHost::ServiceSignals(bool pipe_ready) {
  // The pipe is emptied whenever poll() found it readable, even with no
  // signal noted, or the next poll() would return at once, again and again.
  if (!pipe_ready && !signals_->Pending())
    return;
  const SignalSet signals = signals_->Take();
  ThrowIfEnding(signals);
  bool resized = signals.Has(SIGWINCH);
  bool redraw = false;
  if (signals.Has(SIGTSTP)) {
    Suspend();
    const SignalSet meanwhile = signals_->Take();  // its SIGCONT is no news
    ThrowIfEnding(meanwhile);
    resized = resized || meanwhile.Has(SIGWINCH);
    redraw = true;
  } else if (signals.Has(SIGCONT)) {
    terminal_->Reenter();  // stopped by someone else: modes and picture anew
    redraw = true;
  }
  if (resized)
    terminal_->Resized();
  if ((redraw || resized) && terminal_->LargeEnough())
    terminal_->Redraw();
}

void TerminalHost::Suspend() {
  BeginHold();
  terminal_->Leave();
  signals_->StopProcess();  // until fg
  terminal_->Reenter();
  EndHold();
}

void TerminalHost::BeginHold() {
  if (holds_++ == 0) {
    clock_.BeginHold();
    audio_->Pause();
  }
}

void TerminalHost::EndHold() {
  if (--holds_ == 0) {
    clock_.EndHold();
    audio_->Resume();
  }
}

void TerminalHost::HoldWhileTooSmall() {
  if (terminal_->LargeEnough())
    return;
  struct Held {
    explicit Held(TerminalHost& h) : host(h) { host.BeginHold(); }
    ~Held() { host.EndHold(); }
    TerminalHost& host;
  } held(*this);
  while (!terminal_->LargeEnough()) {
    terminal_->ShowSizeRequest();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_->fd(), POLLIN, 0}};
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
  terminal_->Redraw();
}

void TerminalHost::ReadInput() {
  char bytes[256];
  const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
  if (count > 0) {
    decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(count)));
    last_input_ = SystemMonotonic();
    return;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN))
    return;
  throw ProgramEnd{kTerminalGone, ""};  // end of input, or the terminal hung up
}

void TerminalHost::ReadInputIfAny() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) > 0)
    ReadInput();
}

void TerminalHost::ExpireEscapeIfDue() {
  if (decoder_.Incomplete() && SystemMonotonic() - last_input_ >= kEscapeDelay)
    decoder_.Expire();
}

RealHostStart StartRealHost(const RealHostOptions& options) {
  if (!isatty(STDIN_FILENO))
    return {nullptr, "korvand: standard input is not a terminal"};
  if (!isatty(STDOUT_FILENO))
    return {nullptr, "korvand: standard output is not a terminal"};
  std::string error;
  auto host = TerminalHost::Start(options, error);
  if (!host)
    return {nullptr, "korvand: " + error};
  return {std::move(host), ""};
}

void RestoreTerminalInHaste() {
  if (g_active != nullptr)
    g_active->RestoreInHaste();
}

}  // namespace korvand::hosts

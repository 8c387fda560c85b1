#include "hosts/real/signal_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace korvand::hosts {

namespace {

// Those the host answers without ending the program.
constexpr int kAnswered[] = {SIGTSTP, SIGCONT, SIGWINCH};
// Those whose default ends the program without a core, and SIGQUIT.
constexpr int kEnding[] = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
                           SIGALRM, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};

std::atomic<std::uint64_t> g_pending{0};  // bit n - 1 for signal n
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[NSIG];
bool g_caught[NSIG] = {};
struct sigaction g_previous_pipe;

static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

void Note(int signal) {
  const int saved_errno = errno;
  g_pending.fetch_or(std::uint64_t{1} << (signal - 1));
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
  errno = saved_errno;
}

void Catch(int signal) {
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

bool Ends(int signal) {
  for (int answered : kAnswered) {
    if (signal == answered)
      return false;
  }
  return true;
}

// Every signal caught: the ending ones, the real-time ones, the answered.
template <typename Each>
void ForEachCaught(Each each) {
  for (int signal : kEnding)
    each(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX && signal < NSIG; ++signal)
    each(signal);
  for (int signal : kAnswered)
    each(signal);
}

}  // namespace

SignalWatch::SignalWatch() {
  if (pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("cannot watch for signals: no pipe (") +
                             std::strerror(errno) + ")");
  g_pending = 0;
  ForEachCaught([](int signal) {
    g_caught[signal] = false;
    if (sigaction(signal, nullptr, &g_previous[signal]) != 0)
      return;
    // A signal ignored from the start stays ignored, as under nohup or for
    // a job of a shell without job control.
    if (g_previous[signal].sa_handler == SIG_IGN && signal != SIGCONT && signal != SIGWINCH)
      return;
    Catch(signal);
    g_caught[signal] = true;
  });
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &g_previous_pipe);
}

SignalWatch::~SignalWatch() {
  Release();
}

void SignalWatch::Release() {
  if (released_)
    return;
  released_ = true;
  ForEachCaught([](int signal) {
    if (g_caught[signal])
      sigaction(signal, &g_previous[signal], nullptr);
    g_caught[signal] = false;
  });
  sigaction(SIGPIPE, &g_previous_pipe, nullptr);
  close(g_pipe[0]);
  close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

int SignalWatch::fd() const {
  return g_pipe[0];
}

bool SignalWatch::Pending() const {
  return g_pending.load(std::memory_order_relaxed) != 0;
}

SignalSet SignalWatch::Take() {
  SignalSet signals;
  // The pipe keeps the order they came in; the bits hold any whose byte
  // found the pipe full.
  char drain[64];
  ssize_t count = 0;
  while ((count = read(g_pipe[0], drain, sizeof drain)) > 0) {
    for (ssize_t i = 0; i < count; ++i)
      signals.Add(static_cast<unsigned char>(drain[i]), Ends(static_cast<unsigned char>(drain[i])));
  }
  const std::uint64_t pending = g_pending.exchange(0);
  for (int signal = 1; signal <= 64; ++signal) {
    if ((pending >> (signal - 1)) & 1u)
      signals.Add(signal, Ends(signal));
  }
  return signals;
}

void SignalWatch::StopProcess() {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  Catch(SIGTSTP);
}

}  // namespace korvand::hosts

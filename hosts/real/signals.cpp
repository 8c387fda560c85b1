/*
 * Turns asynchronous signals into a bit set that ordinary code collects. Note sets bit n of
 * g_pending for signal n and wakes a poller through g_pipe; Take empties both. A handler reaches
 * only globals, so the constructor fills them before catching anything, and a second live watch
 * would overwrite the first one's state.
 */
#include "hosts/real/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace korvand::hosts {

namespace {

constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};

std::atomic<unsigned> g_pending{0};
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[NSIG];
struct sigaction g_previous_pipe;

static_assert(std::atomic<unsigned>::is_always_lock_free);

void Note(int signal) {
  const int saved_errno = errno;
  // The bit is set before the byte is written, so a full pipe, where the non-blocking write fails,
  // loses no signal.
  g_pending.fetch_or(1u << signal);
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

}  // namespace

SignalWatch::SignalWatch() {
  if (pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("cannot watch for signals: no pipe (") +
                             std::strerror(errno) + ")");
  g_pending = 0;
  for (int signal : kCaught) {
    sigaction(signal, nullptr, &g_previous[signal]);
    // A signal ignored from the start stays ignored, as under nohup or for
    // a job of a shell without job control.
    if (g_previous[signal].sa_handler != SIG_IGN || signal == SIGCONT || signal == SIGWINCH)
      Catch(signal);
  }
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
  for (int signal : kCaught)
    sigaction(signal, &g_previous[signal], nullptr);
  sigaction(SIGPIPE, &g_previous_pipe, nullptr);
  // Closed only once the handlers are replaced, or Note could write to a closed descriptor.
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
  // Pipe first, then bits: a signal landing in between leaves a spare byte and one empty wake-up.
  // The other way round, its byte could be drained while its bit stayed set, and poll() would
  // sleep on.
  char drain[64];
  while (read(g_pipe[0], drain, sizeof drain) > 0) {
  }
  return SignalSet(g_pending.exchange(0));
}

void SignalWatch::StopProcess() {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  // Were SIGTSTP blocked, raise() would only leave it pending and the process would run on.
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  Catch(SIGTSTP);
}

}  // namespace korvand::hosts

/*
 * Wraps the fatal signals for the lifetime of one object. The constructor records each old
 * disposition and installs the handler, and the destructor puts back only what was replaced. Both
 * work on file-level state that the handler reads too, which is why two objects must not overlap.
 */
#include "hosts/real/fatal_signals.h"

#include <signal.h>

#include <atomic>

namespace korvand::hosts {

namespace {

constexpr int kFatal[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL, SIGABRT,
                          SIGSYS,  SIGTRAP, SIGXCPU, SIGXFSZ};

std::atomic<FatalSignals::Restore> g_restore{nullptr};
struct sigaction g_previous[NSIG];
bool g_caught[NSIG] = {};

// A stack of its own, so that a stack that overflowed can still be given
// back from.
alignas(16) char g_stack[64 * 1024];

void GiveBackAndDie(int signal) {
  if (const FatalSignals::Restore restore = g_restore.load())
    restore();
  sigaction(signal, &g_previous[signal], nullptr);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal);
  // The signal is blocked while its handler runs, so without this the raise would stay pending.
  // The old disposition must already be back by now.
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(signal);
}

}  // namespace

FatalSignals::FatalSignals(Restore restore) {
  stack_t stack{};
  stack.ss_sp = g_stack;
  stack.ss_size = sizeof g_stack;
  sigaltstack(&stack, nullptr);
  // Set before any handler is installed, so a signal caught halfway through the loop already finds
  // it.
  g_restore = restore;
  for (int signal : kFatal) {
    g_caught[signal] = false;
    if (sigaction(signal, nullptr, &g_previous[signal]) != 0 ||
        g_previous[signal].sa_handler == SIG_IGN)
      continue;
    struct sigaction action {};
    action.sa_handler = GiveBackAndDie;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    g_caught[signal] = sigaction(signal, &action, nullptr) == 0;
  }
}

FatalSignals::~FatalSignals() {
  for (int signal : kFatal) {
    if (g_caught[signal])
      sigaction(signal, &g_previous[signal], nullptr);
    g_caught[signal] = false;
  }
  g_restore = nullptr;
}

}  // namespace korvand::hosts

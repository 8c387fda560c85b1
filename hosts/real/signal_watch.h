// The signals the terminal host answers: the handlers only note the signal
// and write a byte to a pipe, so a wait in poll() wakes at once; the host
// acts on them later, outside the handler, where curses may be called.
#pragma once

#include <csignal>

#include "hosts/real/signal_set.h"

namespace korvand::hosts {

class SignalWatch {
 public:
  // Catches every signal whose default would end the program without a
  // core (SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGALRM, the real-time ones,
  // ...) and SIGQUIT, so that the host ends it with the terminal given
  // back; and SIGTSTP, SIGCONT and SIGWINCH, which the host answers. A
  // signal ignored from the start stays ignored. SIGPIPE is ignored: a
  // terminal gone shows as a failed read or write instead. Throws
  // std::runtime_error when it cannot. One watch at a time.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable while a signal waits to be taken.
  int fd() const;
  // A cheap test, fit for every step boundary.
  bool Pending() const;
  // The signals since the last call, in the order they came; empties the pipe.
  SignalSet Take();

  // Stops the process as SIGTSTP would by default, returning once it is
  // continued; the handler is put back afterwards.
  void StopProcess();

  // Puts back the dispositions found at construction.
  void Release();

 private:
  bool released_ = false;
};

}  // namespace korvand::hosts

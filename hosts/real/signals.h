// The signals the terminal host answers: the handlers only note the signal
// and write a byte to a pipe, so a wait in poll() wakes at once; the host
// acts on them later, outside the handler, where curses may be called.
#pragma once

#include <csignal>

namespace korvand::hosts {

// The signals that arrived, as a set.
class SignalSet {
 public:
  explicit SignalSet(unsigned bits = 0) : bits_(bits) {}
  bool Has(int signal) const { return (bits_ >> signal) & 1u; }
  bool Empty() const { return bits_ == 0; }

 private:
  unsigned bits_;
};

class SignalWatch {
 public:
  // Catches SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP (each unless ignored
  // already), SIGCONT and SIGWINCH, and ignores SIGPIPE (a terminal gone
  // shows as a failed read or write instead). One watch at a time.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable while a signal waits to be taken.
  int fd() const;
  // A cheap test, fit for every step boundary.
  bool Pending() const;
  // The signals since the last call; empties the pipe.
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

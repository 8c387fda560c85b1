// The signals that end the program with a core (SIGSEGV, SIGABRT, SIGBUS,
// ...): their handler gives the terminal back at once, with only what is
// safe in a handler, puts back the disposition found before, and raises the
// signal again, so the program still dies of it and a core is still dumped
// where the system keeps one.
#pragma once

namespace korvand::hosts {

class FatalSignals {
 public:
  using Restore = void (*)() noexcept;  // async-signal-safe

  // Catches each of them unless it was ignored from the start. One at a time.
  explicit FatalSignals(Restore restore);
  ~FatalSignals();  // the dispositions found before
  FatalSignals(const FatalSignals&) = delete;
  FatalSignals& operator=(const FatalSignals&) = delete;
};

}  // namespace korvand::hosts

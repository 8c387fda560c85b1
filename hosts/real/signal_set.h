// The signals that arrived since the host last looked, and which of those
// that end the program came first: its status is that one's.
#pragma once

#include <cstdint>

namespace korvand::hosts {

class SignalSet {
 public:
  // Signals are added in the order they arrived; `ends` says whether this
  // one ends the program.
  void Add(int signal, bool ends) {
    if (signal <= 0 || signal > 64)
      return;
    bits_ |= std::uint64_t{1} << (signal - 1);
    if (ends && first_ending_ == 0)
      first_ending_ = signal;
  }
  bool Has(int signal) const {
    return signal > 0 && signal <= 64 && ((bits_ >> (signal - 1)) & 1u) != 0;
  }
  bool Empty() const { return bits_ == 0; }
  // The first to arrive of those that end the program, or 0.
  int FirstEnding() const { return first_ending_; }

 private:
  std::uint64_t bits_ = 0;  // bit n - 1 for signal n
  int first_ending_ = 0;
};

}  // namespace korvand::hosts

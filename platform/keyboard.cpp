#include "platform/keyboard.h"

#include <utility>

namespace korvand::platform {

namespace {
constexpr int kAltSpaceTrap = 10;  // Space stands in for F10
constexpr int kAltEscapeTrap = 1;  // Escape stands in for F1
}  // namespace

int Keyboard::TrapOf(Key key) const {
  const int trap = TrapNumberOf(key);
  if (trap != 0 || !alt_keys_) {
    return trap;
  }
  const Mask active = on_ | held_;
  if (key == keys::kSpace && (active & Bit(kAltSpaceTrap))) {
    return kAltSpaceTrap;
  }
  if (key == keys::kEscape && (active & Bit(kAltEscapeTrap))) {
    return kAltEscapeTrap;
  }
  return 0;
}

bool Keyboard::TakeTrapped(Key key) {
  const int trap = TrapOf(key);
  if (trap == 0 || !((on_ | held_) & Bit(trap))) {
    return false;
  }
  if (!(remembered_ & Bit(trap))) {
    remembered_ |= Bit(trap);
    pressed_at_[trap] = ++presses_;
  }
  return true;
}

void Keyboard::Accept(Key key) {
  if (TakeTrapped(key)) {
    return;
  }
  if (buffered_ == kBufferSize) {
    return;
  }
  buffer_[(first_ + buffered_) % kBufferSize] = key;
  ++buffered_;
}

std::optional<Key> Keyboard::NextBuffered() {
  if (buffered_ == 0) {
    return std::nullopt;
  }
  const Key key = buffer_[first_];
  first_ = (first_ + 1) % kBufferSize;
  --buffered_;
  return key;
}

void Keyboard::Bind(int trap, std::function<void()> handler) {
  handlers_[trap] = std::move(handler);
  if (handlers_[trap]) {
    bound_ |= Bit(trap);
  } else {
    bound_ &= static_cast<Mask>(~Bit(trap));
  }
}

void Keyboard::Enable(int trap) {
  on_ |= Bit(trap);
  held_ &= static_cast<Mask>(~Bit(trap));
}

void Keyboard::RunOldestDue() {
  const Mask due = remembered_ & on_ & bound_;
  if (due == 0) {
    return;
  }
  int oldest = 0;
  for (int trap = 1; trap <= kTraps; ++trap) {
    if ((due & Bit(trap)) && (oldest == 0 || pressed_at_[trap] < pressed_at_[oldest])) {
      oldest = trap;
    }
  }
  const Mask bit = Bit(oldest);
  on_ &= static_cast<Mask>(~bit);
  held_ |= bit;
  remembered_ &= static_cast<Mask>(~bit);
  // A copy, so that a handler may bind its own key again while it runs.
  const std::function<void()> handler = handlers_[oldest];
  handler();  // an exception leaves the trap held
  held_ &= static_cast<Mask>(~bit);
  on_ |= bit;
}

}  // namespace korvand::platform

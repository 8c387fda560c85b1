/*
 * Sorts incoming keys between traps and a ring buffer, with trap states kept in masks where bit n
 * is trap n. Accept remembers a trapped press or queues an ordinary key; RunOldestDue later runs
 * one handler whose trap is remembered, on and bound. Save and Restore carry the masks, press
 * order and queue, but not the handlers.
 */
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
  // Space and Escape stand in only while their trap is on or held; otherwise they stay ordinary
  // characters.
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
  // A repeated press keeps its first order number, so the trap holds its place among those due.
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
  // Also frees a trap left held by a handler that threw.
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
  // While held, the trap still remembers presses but is not due, so its handler is not started
  // inside itself unless it enables the trap again. The remembered bit is cleared before the
  // handler runs, so a press during the run is kept for afterwards.
  on_ &= static_cast<Mask>(~bit);
  held_ |= bit;
  remembered_ &= static_cast<Mask>(~bit);
  // A copy, so that a handler may bind its own key again while it runs.
  const std::function<void()> handler = handlers_[oldest];
  handler();  // an exception leaves the trap held
  held_ &= static_cast<Mask>(~bit);
  on_ |= bit;
}

KeyboardState Keyboard::Save() const {
  KeyboardState state;
  state.on = on_;
  state.held = held_;
  state.bound = bound_;
  // Order numbers are unique, so counting up from 1 lists the presses oldest first; numbers of
  // presses already handled match nothing.
  for (std::uint64_t order = 1; order <= presses_; ++order) {
    for (int trap = 1; trap <= kTraps; ++trap) {
      if ((remembered_ & Bit(trap)) && pressed_at_[trap] == order) {
        state.remembered.push_back(trap);
      }
    }
  }
  for (int i = 0; i < buffered_; ++i) {
    state.buffered.push_back(buffer_[(first_ + i) % kBufferSize]);
  }
  return state;
}

bool Keyboard::Restore(const KeyboardState& state) {
  if (state.bound != bound_ || state.buffered.size() > kBufferSize) {
    return false;
  }
  on_ = state.on;
  held_ = state.held;
  remembered_ = 0;
  presses_ = 0;
  for (const int trap : state.remembered) {
    if (trap < 1 || trap > kTraps || (remembered_ & Bit(trap))) {
      return false;
    }
    remembered_ |= Bit(trap);
    // Renumbering from 1 keeps just the order: presses 5 and 9 come back as 1 and 2.
    pressed_at_[trap] = ++presses_;
  }
  first_ = 0;
  buffered_ = 0;
  for (const Key key : state.buffered) {
    buffer_[buffered_++] = key;
  }
  return true;
}

}  // namespace korvand::platform

// The keyboard: the key buffer that ordinary keys wait in, and the key
// traps that take chosen keys away from it and run their handlers at step
// boundaries.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/carried_state.h"
#include "platform/key.h"

namespace korvand::platform {

class Keyboard {
 public:
  static constexpr int kTraps = 13;
  static constexpr int kBufferSize = 15;

  explicit Keyboard(bool alt_keys) : alt_keys_(alt_keys) {}

  // A key from the host: a press of a key whose trap is on or held is
  // remembered (once, however often pressed); any other key is ordinary.
  // Returns true when a trap took the key.
  bool TakeTrapped(Key key);
  // TakeTrapped, and an ordinary key into the buffer (dropped when full).
  void Accept(Key key);

  [[nodiscard]] std::optional<Key> NextBuffered();
  [[nodiscard]] bool HasBuffered() const { return buffered_ != 0; }

  // Traps, numbered 1 to 13.
  void Bind(int trap, std::function<void()> handler);
  void Enable(int trap);
  // A remembered press of a bound trap that is on.
  [[nodiscard]] bool HasDue() const { return (remembered_ & on_ & bound_) != 0; }
  // Runs the handler of the oldest due press, holding its trap meanwhile;
  // the trap is on again only when the handler returns.
  void RunOldestDue();

  // The traps' states, the order of their remembered presses and the
  // buffered keys, for a recorded game to start from. Restore keeps the
  // handlers as bound and says false when the state's bound traps differ.
  [[nodiscard]] KeyboardState Save() const;
  bool Restore(const KeyboardState& state);

 private:
  using Mask = std::uint16_t;
  static constexpr Mask Bit(int trap) { return static_cast<Mask>(1u << trap); }
  int TrapOf(Key key) const;

  bool alt_keys_;
  Mask on_ = 0;
  Mask held_ = 0;
  Mask bound_ = 0;
  Mask remembered_ = 0;
  std::uint64_t presses_ = 0;                           // counts first presses, for their order
  std::array<std::uint64_t, kTraps + 1> pressed_at_{};  // order of each remembered press
  std::array<std::function<void()>, kTraps + 1> handlers_;
  std::array<Key, kBufferSize> buffer_{};
  int first_ = 0;
  int buffered_ = 0;
};

}  // namespace korvand::platform

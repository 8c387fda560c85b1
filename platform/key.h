// A key as the keyboard delivers it: a code-page-437 character, or an
// extended key named by its PC scan code (F1 to F10, the cursor keys, ...).
#pragma once

#include <cstdint>
#include <string>

namespace korvand::platform {

struct Key {
  bool extended = false;  // false: `code` is a character; true: a scan code
  std::uint8_t code = 0;

  static constexpr Key Char(std::uint8_t c) { return Key{false, c}; }
  static constexpr Key Scan(std::uint8_t s) { return Key{true, s}; }
  // F1 to F10, n from 1 to 10.
  static constexpr Key F(int n) { return Scan(static_cast<std::uint8_t>(58 + n)); }

  friend constexpr bool operator==(Key, Key) = default;

  // The key's text as KeyPoll gives it: one character, or NUL and the scan code.
  [[nodiscard]] std::string Text() const {
    return extended ? std::string{'\0', static_cast<char>(code)}
                    : std::string(1, static_cast<char>(code));
  }
};

namespace keys {
inline constexpr Key kEnter = Key::Char(13);
inline constexpr Key kBackspace = Key::Char(8);
inline constexpr Key kTab = Key::Char(9);
inline constexpr Key kEscape = Key::Char(27);
inline constexpr Key kSpace = Key::Char(32);
inline constexpr Key kF1 = Key::F(1);
inline constexpr Key kF10 = Key::F(10);
inline constexpr Key kHome = Key::Scan(71);
inline constexpr Key kUp = Key::Scan(72);
inline constexpr Key kPageUp = Key::Scan(73);
inline constexpr Key kLeft = Key::Scan(75);
inline constexpr Key kRight = Key::Scan(77);
inline constexpr Key kEnd = Key::Scan(79);
inline constexpr Key kDown = Key::Scan(80);
inline constexpr Key kPageDown = Key::Scan(81);
inline constexpr Key kInsert = Key::Scan(82);
inline constexpr Key kDelete = Key::Scan(83);
}  // namespace keys

// The trap number of a key: 1 to 10 for F1 to F10, 11 Up, 12 Left, 13 Right;
// 0 for a key that cannot be trapped.
[[nodiscard]] constexpr int TrapNumberOf(Key key) {
  if (!key.extended)
    return 0;
  if (key.code >= 59 && key.code <= 68)
    return key.code - 58;
  if (key == keys::kUp)
    return 11;
  if (key == keys::kLeft)
    return 12;
  if (key == keys::kRight)
    return 13;
  return 0;
}

}  // namespace korvand::platform

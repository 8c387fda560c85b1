/*
 * Turns bytes into unpadded base64url and back through a small bit buffer, taking 8 bits and
 * giving 6, or the reverse. Both directions rest on one alphabet, whose inverse table is built at
 * compile time.
 */
#include "app/link/base64url.h"

#include <array>
#include <cstdint>

namespace korvand::link {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// -1 marks a byte outside the alphabet; the unsigned index keeps a negative char from reaching
// before the table.
constexpr std::array<std::int8_t, 256> Values() {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return values;
}
constexpr std::array<std::int8_t, 256> kValues = Values();

}  // namespace

std::string EncodeBase64Url(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() * 4 + 2) / 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char byte : bytes) {
    bits = (bits << 8) | static_cast<unsigned char>(byte);
    count += 8;
    while (count >= 6) {
      count -= 6;
      text += kAlphabet[(bits >> count) & 0x3F];
    }
  }
  // Leftover bits are filled with zeros on the right: "A" (0x41) gives 010000, then 01 widened to
  // 010000, so "QQ".
  if (count > 0)
    text += kAlphabet[(bits << (6 - count)) & 0x3F];
  return text;
}

std::optional<std::string> DecodeBase64Url(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const std::int8_t value = kValues[static_cast<unsigned char>(c)];
    if (value < 0)
      return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  // Fewer than 8 bits left over are dropped: "QQ" holds 12, one byte and 4 spare.
  return bytes;
}

}  // namespace korvand::link

// Input bytes as typed keys: each byte is a character, except that a NUL
// and the byte after it are an extended key by its scan code, as the
// keyboard reports one (NUL 75 is Left, NUL 68 is F10).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/key.h"

namespace korvand::fuzz {

inline std::vector<platform::Key> TypedKeys(const std::uint8_t* bytes, std::size_t size) {
  std::vector<platform::Key> keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] == 0 && i + 1 < size) {
      keys.push_back(platform::Key::Scan(bytes[++i]));
    } else {
      keys.push_back(platform::Key::Char(bytes[i]));
    }
  }
  return keys;
}

}  // namespace korvand::fuzz

// Random identifiers and tokens, and the one-way hash they are kept under.
#pragma once

#include <string>
#include <string_view>

namespace korvand::board {

// 128 bits from the kernel's generator, as 32 lower-case hex digits.
[[nodiscard]] std::string RandomId();

// SHA-256 of `text`, as 64 lower-case hex digits. Tokens carry 128 random
// bits, so a fast hash is enough: there is nothing to guess.
[[nodiscard]] std::string Sha256Hex(std::string_view text);

// Equal texts of the same length, compared in a time that does not say where they differ.
[[nodiscard]] bool SameSecret(std::string_view a, std::string_view b);

}  // namespace korvand::board

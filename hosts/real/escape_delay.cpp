/*
 * Reads the user's escape delay once per call, keeping nothing between calls, and converts it to
 * microseconds.
 */
#include "hosts/real/escape_delay.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace korvand::hosts {

namespace {
constexpr long kLongestMillis = 10'000;
}  // namespace

platform::Micros EscapeDelayFromEnvironment() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr)
    return kDefaultEscapeDelay;
  const std::string_view digits(text);
  long millis = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), millis);
  // Parsing stops at the first character that is no digit, so the end check turns away "50ms";
  // "-5" parses whole but fails the range.
  if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty() ||
      millis < 0 || millis > kLongestMillis)
    return kDefaultEscapeDelay;
  return platform::Micros{millis} * 1000;
}

}  // namespace korvand::hosts

// The server's time of acceptance, its RFC 3339 text and the starts of the
// UTC day and ISO week a board period covers.
#pragma once

#include <cstdint>
#include <string>

namespace korvand::board {

using Micros = std::int64_t;  // since 1970-01-01T00:00:00Z

[[nodiscard]] Micros NowUtc();
// "2027-01-04T07:05:05.123456Z"
[[nodiscard]] std::string Rfc3339(Micros at);
[[nodiscard]] Micros StartOfDay(Micros at);
// The Monday 00:00 UTC of the ISO week holding `at`.
[[nodiscard]] Micros StartOfIsoWeek(Micros at);

}  // namespace korvand::board

/*
 * Reads the system clock as microseconds since 1970 and does UTC calendar arithmetic on such
 * counts. Days are cut with FloorDiv throughout, so times before 1970 fall in the right day too.
 */
#include "board/clock.h"

#include <chrono>
#include <cstdio>

namespace korvand::board {

namespace {
constexpr Micros kDay = 86'400'000'000;

// Rounds down for a positive b, where plain division rounds towards zero: -1 over a day gives 0
// with remainder -1, so the result is -1, the day before the epoch.
Micros FloorDiv(Micros a, Micros b) {
  return a / b - (a % b < 0 ? 1 : 0);
}
}  // namespace

Micros NowUtc() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string Rfc3339(Micros at) {
  using namespace std::chrono;
  const sys_days day{days{FloorDiv(at, kDay)}};
  const year_month_day date{day};
  // Floor division keeps this from 0 to one microsecond short of a day, so no time field is
  // negative: 25,505,123,456 prints as 07:05:05.123456.
  const Micros in_day = at - FloorDiv(at, kDay) * kDay;
  const long long seconds = in_day / 1'000'000;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%06lldZ",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), seconds / 3600, seconds / 60 % 60, seconds % 60,
                static_cast<long long>(in_day % 1'000'000));
  return text;
}

Micros StartOfDay(Micros at) {
  return FloorDiv(at, kDay) * kDay;
}

Micros StartOfIsoWeek(Micros at) {
  // Day 0 gives 3, so its week starts on day -3. Day -4, a Sunday, gives -1 from the first
  // remainder, which adding 7 turns into 6.
  const Micros day = FloorDiv(at, kDay);
  // 1970-01-01 was a Thursday: three days after a Monday.
  const Micros since_monday = ((day + 3) % 7 + 7) % 7;
  return (day - since_monday) * kDay;
}

}  // namespace korvand::board

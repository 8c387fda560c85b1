/*
 * Turns text assignments into checked changes of the limits and prints the limits back as text.
 * One table ties a setting's name to its field and range; setting and describing both walk it, so
 * a field left out of the table can be neither set nor listed. Defaults come from the struct
 * itself and are not checked against the ranges here.
 */
#include "board/settings.h"

#include <charconv>
#include <utility>

namespace korvand::board {

namespace {

// The pointer to member lets one loop reach whichever field matches; least and most are both
// inclusive.
struct Named {
  const char* name;
  std::int64_t Settings::*field;
  std::int64_t least;
  std::int64_t most;
};

// The shift starts from a 64-bit one because shifting a plain int by 40 would be undefined.
constexpr std::int64_t kHuge = std::int64_t{1} << 40;
constexpr Named kNamed[] = {
    {"max_body_bytes", &Settings::max_body_bytes, 1024, 64 << 20},
    {"max_header_bytes", &Settings::max_header_bytes, 1024, 1 << 20},
    {"max_games_per_run", &Settings::max_games_per_run, 1, 10'000},
    {"max_frames_per_game", &Settings::max_frames_per_game, 1, 1'000'000},
    {"max_resimulation_ms", &Settings::max_resimulation_ms, 1, 3'600'000},
    {"submissions_per_minute", &Settings::submissions_per_minute, 1, kHuge},
    {"runs_per_minute", &Settings::runs_per_minute, 1, kHuge},
    {"games_per_name", &Settings::games_per_name, 1, 1'000'000},
    {"pace_tolerance_percent", &Settings::pace_tolerance_percent, 0, 100},
    {"announcement_hours", &Settings::announcement_hours, 1, 24 * 365},
    {"request_timeout_s", &Settings::request_timeout_s, 1, 3600},
    {"max_connections", &Settings::max_connections, 1, 1'000'000},
    {"workers", &Settings::workers, 0, 1024},
    {"max_queued_submissions", &Settings::max_queued_submissions, 1, 1'000'000},
    {"board_default_limit", &Settings::board_default_limit, 1, 1000},
    {"board_max_limit", &Settings::board_max_limit, 1, 1000},
    {"default_fps", &Settings::default_fps, 1, 1000},
    {"busy_timeout_ms", &Settings::busy_timeout_ms, 0, 600'000},
    {"db_connections", &Settings::db_connections, 1, 10'000},
    {"db_timeout_ms", &Settings::db_timeout_ms, 100, 600'000},
    {"db_in_doubt_ms", &Settings::db_in_doubt_ms, 0, 600'000},
};

}  // namespace

bool SetSetting(Settings& settings, std::string_view assignment, std::string& error) {
  const auto equals = assignment.find('=');
  // Without '=', find gives npos and substr takes the whole text, so "workers" alone still matches
  // and gets the "needs =VALUE" error.
  const std::string_view name = assignment.substr(0, equals);
  for (const Named& named : kNamed) {
    if (name != named.name)
      continue;
    if (equals == std::string_view::npos) {
      error = "--set " + std::string(name) + " needs =VALUE";
      return false;
    }
    const std::string_view text = assignment.substr(equals + 1);
    std::int64_t value = 0;
    // Parsing stops at the first character that doesn't fit, so "10x" leaves end short of the
    // text's end and is refused. Empty text, a leading space or '+', and overflow are refused too.
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (problem != std::errc{} || end != text.data() + text.size() || value < named.least ||
        value > named.most) {
      error = "--set " + std::string(name) + " takes a whole number from " +
              std::to_string(named.least) + " to " + std::to_string(named.most);
      return false;
    }
    // Written only after every check, so a refused assignment leaves the settings as they were.
    settings.*named.field = value;
    return true;
  }
  error = "--set: no setting is named '" + std::string(name) + "'";
  return false;
}

std::string DescribeSettings(const Settings& settings) {
  std::string text;
  for (const Named& named : kNamed)
    text += std::string(named.name) + " = " + std::to_string(settings.*named.field) + "\n";
  return text;
}

}  // namespace korvand::board

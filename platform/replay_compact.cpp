/*
 * Joins a version line, the section of each game and a closing "check" line into one text, and
 * takes such a text apart again in the same order. Reading goes through ReadVersionLine, ReadGames
 * and then the closing line, and stops at the first problem found. The checksum covers all the
 * text before "check", so reading hashes its input, not the parsed games.
 */
#include "platform/replay_compact.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/replay_sections.h"

namespace korvand::platform {

namespace {

constexpr std::string_view kCheck = "check ";
constexpr std::size_t kChecksumDigits = 16;

ReplayReading Problem(ReplayProblem problem, std::string detail) {
  ReplayReading reading;
  reading.problem = problem;
  reading.detail = std::move(detail);
  return reading;
}

}  // namespace

std::string WriteCompactReplay(const Replay& replay) {
  std::string out = std::string(kCompactMagic) + " " + std::to_string(FormatOf(replay)) + "\n";
  for (const RecordedGame& game : replay.games)
    out += GameSection(game, ReplayForm::kCompact);
  char checksum[kChecksumDigits + 1];
  // Padded with zeros, since the reader takes exactly 16 digits.
  std::snprintf(checksum, sizeof checksum, "%016llx",
                static_cast<unsigned long long>(Checksum(out)));
  return out + std::string(kCheck) + checksum + "\n";
}

ReplayReading ReadCompactReplay(std::string_view text) {
  std::string_view games;
  int format = 0;
  ReplayReading reading = ReadVersionLine(text, kCompactMagic, games, format);
  if (reading.problem != ReplayProblem::kNone)
    return reading;
  std::size_t end = 0;
  reading = ReadGames(games, ReplayForm::kCompact, 1, &end, format);
  if (reading.problem != ReplayProblem::kNone)
    return reading;
  // The bytes the writer hashed: the version line and the games parsed. With a first line of 25
  // bytes and 500 bytes of games, that is 525.
  const std::string_view held = text.substr(0, text.size() - games.size() + end);
  const std::string_view rest = games.substr(end);
  const std::string line_number =
      "line " + std::to_string(std::count(held.begin(), held.end(), '\n') + 1) + ": ";
  if (rest.empty())
    return Problem(ReplayProblem::kTruncated, "it ends where its \"check\" line should follow");
  const std::size_t line_end = rest.find('\n');
  if (line_end == std::string_view::npos)
    return Problem(ReplayProblem::kTruncated, "its last line is cut off");
  const std::string_view line = rest.substr(0, line_end);
  // Without std::min, substr would throw on a line shorter than the keyword. Such a line gives no
  // digits and is refused below.
  const std::string_view digits = line.substr(std::min(line.size(), kCheck.size()));
  std::uint64_t checksum = 0;
  const auto [parsed, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), checksum, 16);
  if (!line.starts_with(kCheck) || digits.size() != kChecksumDigits || error != std::errc() ||
      parsed != digits.data() + digits.size())
    return Problem(ReplayProblem::kDamaged,
                   line_number + "\"check\" and the text's checksum expected");
  if (line_end + 1 != rest.size())
    return Problem(ReplayProblem::kDamaged, "something follows its \"check\" line");
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // As for the full form's games: the fuzzer's mutations must reach the replay.
  if (checksum != Checksum(held))
    return Problem(ReplayProblem::kDamaged, "it does not match its checksum");
#endif
  return reading;
}

}  // namespace korvand::platform

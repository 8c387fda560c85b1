/*
 * Joins two checks of a replay, how its games play and how they start, into one verdict and its
 * lines. CheckSharedText runs the whole path from a link's text, while CompactReplayOf goes the
 * other way and makes the compact form.
 */
#include "app/run/shared_check.h"

#include "app/run/replay_text.h"
#include "platform/replay_compact.h"

namespace korvand::run {

SharedCheck CheckShared(const platform::Replay& replay) {
  SharedCheck check{.games = CheckReplay(replay), .starts = {}};
  // A damaged game cannot be played to where the next one starts.
  if (!check.games.Damaged())
    check.starts = CheckStarts(replay);
  return check;
}

std::vector<std::string> SharedCheckLines(const SharedCheck& check) {
  std::vector<std::string> lines;
  if (check.games.games.empty())
    lines.push_back("no games to check");
  for (std::size_t i = 0; i < check.games.games.size(); ++i)
    lines.push_back(OutcomeLine(i + 1, check.games.games[i]));
  // After a damaged game the starts were not checked, and the default StartVerdict has `made`
  // true, so going on would report good starts.
  if (check.games.Damaged())
    return lines;
  lines.push_back(DescribeStarts(check.starts));
  // With no games the starts pass, yet AsRecorded is false, so the last line is "not verified".
  lines.push_back(check.Verified() ? "verified" : "not verified");
  return lines;
}

std::string CompactReplayOf(std::string_view text, std::string& problem) {
  const ReplayText read = ReadReplayText(text, "the replay");
  // Assigned on success too, which clears an older message in the caller's string.
  problem = read.problem;
  return read.replay ? platform::WriteCompactReplay(*read.replay) : std::string();
}

std::vector<std::string> CheckSharedText(std::string_view text, bool& verified) {
  // Set first, so each early return below leaves it false.
  verified = false;
  if (text.size() > platform::kMostSharedBytes)
    return {"the link is too large: its replay inflates to more than " +
            std::to_string(platform::kMostSharedBytes) + " bytes"};
  if (!text.starts_with(platform::kCompactMagic))
    return {"the link is damaged: it holds no compact replay"};
  const ReplayText read = ReadReplayText(text, "the link");
  if (!read.replay)
    return {read.problem};
  const SharedCheck check = CheckShared(*read.replay);
  verified = check.Verified();
  return SharedCheckLines(check);
}

}  // namespace korvand::run

#include "app/run/shared_check.h"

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
  if (check.games.Damaged())
    return lines;
  lines.push_back(DescribeStarts(check.starts));
  lines.push_back(check.Verified() ? "verified" : "not verified");
  return lines;
}

}  // namespace korvand::run

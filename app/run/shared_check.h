// A shared game checked, as a link's reader tells it: every game played
// again on the virtual clock as its record claims, and whether it starts as
// the program starts it. "verified" only when both hold.
//
//   const run::SharedCheck check = run::CheckShared(replay);
//   for (const std::string& line : run::SharedCheckLines(check)) ...
//   check.Verified()
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/run/replay_check.h"
#include "app/run/start_check.h"
#include "platform/replay_file.h"

namespace korvand::run {

struct SharedCheck {
  ReplayCheck games;
  StartVerdict starts;
  // Some game, every one as it claims, every start the program's.
  [[nodiscard]] bool Verified() const { return games.AsRecorded() && starts.made; }
};

[[nodiscard]] SharedCheck CheckShared(const platform::Replay& replay);

// Each game's outcome line, one about the starts, then "verified" or "not
// verified". A damaged game ends the lines (ReplayCheck::Damaged).
[[nodiscard]] std::vector<std::string> SharedCheckLines(const SharedCheck& check);

// For a page, which holds replays as text and makes and opens the links
// itself: a replay's compact form, what a link carries (empty, with
// `problem` set, for a text that is no replay)...
[[nodiscard]] std::string CompactReplayOf(std::string_view text, std::string& problem);
// ...and a link's text checked: SharedCheckLines, or the one line that
// says why the text is none ("the link is damaged: ..."). `verified` as
// SharedCheck::Verified.
[[nodiscard]] std::vector<std::string> CheckSharedText(std::string_view text, bool& verified);

}  // namespace korvand::run

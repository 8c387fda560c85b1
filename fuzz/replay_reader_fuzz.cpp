// The replay reader under arbitrary files, in either form. A file it refuses must name
// its problem; a file it reads must write back as a file that reads as the
// same games, and each of those games must replay on the scripted host to
// an outcome, a difference or not, without a fault: a replay file comes
// from outside and may hold any start the format allows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/replay/replay_game.h"
#include "fuzz/require.h"
#include "hosts/scripted/scripted_host.h"
#include "platform/replay_compact.h"
#include "platform/replay_file.h"

namespace korvand::fuzz {
namespace {

using platform::ReplayProblem;

void CheckFile(std::string_view text) {
  const platform::ReplayReading reading = platform::ReadReplay(text);
  if (!reading.replay) {
    Require(reading.problem != ReplayProblem::kNone, "a refused file names its problem");
    Require(reading.problem == ReplayProblem::kNotAReplay || !reading.detail.empty(),
            "a refused replay says where it is wrong");
    Require(!platform::DescribeProblem(reading, "f").empty(), "the problem has a message");
    return;
  }
  Require(reading.problem == ReplayProblem::kNone, "a read file has no problem");
  // Written back in its own form: only the compact one counts frames
  // without their digests (a game without frames reads the same from both).
  const bool compact =
      std::any_of(reading.replay->games.begin(), reading.replay->games.end(),
                  [](const platform::RecordedGame& game) { return game.frames > 0; });
  const std::string written = compact ? platform::WriteCompactReplay(*reading.replay)
                                      : platform::WriteReplay(*reading.replay);
  const platform::ReplayReading again = platform::ReadReplay(written);
  Require(again.replay && *again.replay == *reading.replay,
          "what was read writes back as the same games");
  for (const platform::RecordedGame& game : reading.replay->games) {
    hosts::ScriptedHost host;
    const replay::ReplayOutcome outcome = replay::ReplayGame(host, game);
    Require(outcome.matched || !outcome.difference.empty(), "a difference is named");
    Require(outcome.usable || !outcome.matched, "a start that cannot be set up is no match");
  }
}

}  // namespace
}  // namespace korvand::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvand::fuzz::CheckFile(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

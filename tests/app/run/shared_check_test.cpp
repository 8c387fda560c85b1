// A shared game's texts as a page hands them over: a kept game's replay
// made compact for its link, and a link's text checked, "verified" only for
// games that play as claimed from a start the program makes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/run/shared_check.h"
#include "platform/replay_compact.h"
#include "platform/replay_digest.h"
#include "tests/app/replay/recorded_run.h"
#include "tests/support/replay_text.h"

namespace korvand::testing {
namespace {

using test_support::Rechecked;
using test_support::Replaced;

// Gives the text of a replay that holds one game. The count is checked with EXPECT because gtest's
// ASSERT macros return without a value, which a function returning a string cannot do.
std::string KeptReplayText() {
  const std::vector<platform::RecordedGame> games = GunnerGames("x", {"n\r"});
  EXPECT_EQ(games.size(), 1u);
  return platform::WriteReplay({games});
}

TEST(SharedCheck, AKeptGameMadeCompactChecksAsVerified) {
  const std::string kept = KeptReplayText();
  // Filled beforehand, so that the empty string expected below shows that the call cleared it.
  std::string problem = "unset";
  const std::string compact = run::CompactReplayOf(kept, problem);
  EXPECT_EQ(problem, "");
  ASSERT_TRUE(compact.starts_with(platform::kCompactMagic)) << compact;
  // A compact text is its own compact form.
  EXPECT_EQ(run::CompactReplayOf(compact, problem), compact);

  // Starts false here and true in the test of refused links, so in both the expected result has to
  // be written by the call.
  bool verified = false;
  const std::vector<std::string> lines = run::CheckSharedText(compact, verified);
  EXPECT_TRUE(verified);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("game 1: score ") && lines[0].ends_with(": as recorded"))
      << lines[0];
  EXPECT_EQ(lines[2], "verified");

  // A text that is no replay gives back an empty string, with the reason left in the problem.
  EXPECT_EQ(run::CompactReplayOf("hello\n", problem), "");
  EXPECT_EQ(problem, "the replay is not a replay file");
}

// An empty last line marks the truncated link, for which only the opening words of the message are
// compared.
struct SharedText {
  const char* what;
  std::string text;
  std::string last;  // the last line told
};

TEST(SharedCheck, ALinkTextThatIsNotAsClaimedIsNeverVerified) {
  const std::string kept = KeptReplayText();
  std::string problem;
  const std::string compact = run::CompactReplayOf(kept, problem);
  // Replaced alone leaves the old check in place, so the text is refused as damaged. Rechecked
  // gives the altered text a check that matches, so the refusal has to come from the game's play
  // or its start, and the last line is "not verified". The text over the cap is longer by a single
  // byte.
  const SharedText cases[] = {
      {"a full replay", kept, "the link is damaged: it holds no compact replay"},
      {"a key changed", Replaced(compact, " s44\n", " s4b\n"),
       "the link is damaged: it does not match its checksum"},
      {"a key changed under a new check", Rechecked(Replaced(compact, " s44\n", " s4b\n")),
       "not verified"},
      {"a start of its own", Rechecked(Replaced(compact, "random 050000", "random 050001")),
       "not verified"},
      {"cut short", compact.substr(0, compact.size() / 2), ""},
      {"over the cap", std::string(platform::kMostSharedBytes + 1, 'k'),
       "the link is too large: its replay inflates to more than 1048576 bytes"},
  };
  for (const SharedText& c : cases) {
    bool verified = true;
    const std::vector<std::string> lines = run::CheckSharedText(c.text, verified);
    EXPECT_FALSE(verified) << c.what;
    ASSERT_FALSE(lines.empty()) << c.what;
    if (!c.last.empty())
      EXPECT_EQ(lines.back(), c.last) << c.what;
    else
      EXPECT_TRUE(lines.back().starts_with("the link is truncated: "))
          << c.what << ": " << lines.back();
  }
}

}  // namespace
}  // namespace korvand::testing

// The compact form: the same games without their frame digests, read back
// by the same reader, played again to the same end; every kind of bad text
// named for what it is.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/replay/replay_game.h"
#include "platform/replay_compact.h"
#include "platform/replay_digest.h"
#include "tests/app/replay/recorded_run.h"

namespace korvand::testing {
namespace {

using platform::ReadReplay;
using platform::RecordedGame;
using platform::Replay;
using platform::ReplayProblem;
using platform::WriteCompactReplay;

// Two games, steered and fired at, keys typed ahead on the title and into a question.
Replay TwoGames() {
  // The answers decide the number of games: "y" at the first question starts another and "n" at
  // the second ends the run, so a third answer would be needed for a third game.
  const std::vector<RecordedGame> games = GunnerGames("xq", {"y\r\r", "n\r"});
  // ASSERT_EQ can only stand in a function that returns void, so a wrong count is reported here
  // and the calling test still goes on.
  EXPECT_EQ(games.size(), 2u);
  return Replay{games};
}

// What the compact form keeps of a game: all but its frames' digests.
RecordedGame Compacted(RecordedGame game) {
  // The count must be taken before the digests are cleared, while the frames can still be counted
  // by them. The game came in by value, so the caller's full game keeps its digests for later
  // comparisons.
  game.frames = platform::RecordedFrames(game);
  game.frame_digests.clear();
  return game;
}

// Only the first match is changed, so in a text of two games it is the earlier game's line. A
// pattern that is not there fails the test by name, as the unchanged text would otherwise test
// nothing.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The text with its check line made anew over what it holds.
std::string Rechecked(const std::string& text) {
  // The search runs from the end, and what is held stops just before "check ", so the newline of
  // the line above it is hashed too.
  const std::size_t check = text.rfind("check ");
  const std::string held = text.substr(0, check);
  platform::Fnv1a64 hash;
  hash.Text(held);
  // Sixteen hex digits and the terminating null. The padding keeps leading zeros: a value of 0x2a
  // is written as 000000000000002a.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash.value()));
  return held + "check " + digits + "\n";
}

// Checks the text's shape first, then reads it, compares each game with its full original and
// plays it on a host of its own.
TEST(CompactReplay, HoldsTheGamesWithoutTheirFramesAndPlaysThemAgain) {
  const Replay run = TwoGames();
  const std::string full = platform::WriteReplay(run);
  const std::string compact = WriteCompactReplay(run);
  EXPECT_TRUE(compact.starts_with("korvand-compact-replay " +
                                  std::to_string(platform::kReplayVersion) + "\ngame\n"));
  // The blank after "frame" matters: without it the search would also find the "frames" line that
  // a compact game must have.
  EXPECT_EQ(compact.find("\nframe "), std::string::npos);
  EXPECT_EQ(compact.find("\nend "), std::string::npos);
  EXPECT_NE(compact.find("\nframes " + std::to_string(run.games[0].frame_digests.size()) + "\n"),
            std::string::npos);
  EXPECT_LT(compact.size() * 4, full.size()) << "the digests are most of a full replay";

  const platform::ReplayReading reading = ReadReplay(compact);
  ASSERT_TRUE(reading.replay) << reading.detail;
  ASSERT_EQ(reading.replay->games.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const RecordedGame& game = reading.replay->games[i];
    // The whole game is compared, so whatever Compacted leaves in place, such as the keys, tones
    // and game-over digest, must come back from the text as well.
    EXPECT_EQ(game, Compacted(run.games[i])) << "game " << i + 1;
    hosts::ScriptedHost host;
    const replay::ReplayOutcome outcome = replay::ReplayGame(host, game);
    EXPECT_TRUE(outcome.matched) << outcome.difference;
    EXPECT_EQ(outcome.frames, platform::RecordedFrames(run.games[i]));
    EXPECT_EQ(outcome.score, run.games[i].score);
  }
  // Written again from what was read, the text is the same.
  EXPECT_EQ(WriteCompactReplay(*reading.replay), compact);
  // A replay of no games must still give a reading with a replay in it, an empty one, which is not
  // the same as a text that failed to read.
  const platform::ReplayReading none = ReadReplay(WriteCompactReplay({}));
  ASSERT_TRUE(none.replay) << none.detail;
  EXPECT_TRUE(none.replay->games.empty());
}

// A text whose checksum was made anew over changed games reads, and its
// games then play otherwise than they claim.
TEST(CompactReplay, AGameChangedUnderANewChecksumDiffersWhenPlayed) {
  // Each change is read twice: under the old checksum it is damaged, and under a new one it reads,
  // so that only playing the game can tell.
  const Replay run = TwoGames();
  const RecordedGame& first = run.games[0];
  // One game alone, so that the line changed and the game played below as games[0] belong
  // together.
  const std::string compact = WriteCompactReplay({{first}});
  // The difference is looked for as a part of the outcome's text. An empty one is found in any
  // text, so that case only asks that the game does not match.
  struct Change {
    const char* what;
    std::string text;
    const char* difference;
  };
  // Left without its newline so that a digit can be put after it: "frames 812" becomes "frames
  // 8121", more frames than the game plays.
  const std::string frames = "frames " + std::to_string(first.frame_digests.size());
  // The seconds wrap to stay within 0 to 59: 59 becomes (59 + 1) % 60 = 0. A value of 60 would be
  // refused by the reader and never be played.
  const Change changes[] = {
      {"the score",
       Replaced(compact, "score " + std::to_string(first.score) + "\n", "score 99990\n"),
       "the score is"},
      {"the frames", Replaced(compact, frames + "\n", frames + "1\n"), "the game ends after"},
      {"the seconds",
       Replaced(compact, "seconds " + std::to_string(first.seconds) + "\n",
                "seconds " + std::to_string((first.seconds + 1) % 60) + "\n"),
       ""},
  };
  for (const Change& change : changes) {
    EXPECT_EQ(ReadReplay(change.text).problem, ReplayProblem::kDamaged) << change.what;
    const platform::ReplayReading reading = ReadReplay(Rechecked(change.text));
    ASSERT_TRUE(reading.replay) << change.what << ": " << reading.detail;
    hosts::ScriptedHost host;
    const replay::ReplayOutcome outcome = replay::ReplayGame(host, reading.replay->games[0]);
    EXPECT_FALSE(outcome.matched) << change.what;
    EXPECT_NE(outcome.difference.find(change.difference), std::string::npos)
        << change.what << ": " << outcome.difference;
  }
}

// An empty detail is a part of every text, so such a case holds the reader to the problem alone.
struct BadText {
  const char* what;
  std::string text;
  ReplayProblem problem;
  const char* detail;
};

TEST(CompactReplay, NamesWhatIsWrongWithABadText) {
  const Replay run = TwoGames();
  const std::string good = WriteCompactReplay(run);
  // Counted from this build's version, so the case stays one ahead when the version goes up. The
  // text has no check line either, yet must be called newer and not truncated.
  const std::string newer =
      "korvand-compact-replay " + std::to_string(platform::kReplayVersion + 1) + "\n";
  // The 1 added steps over the newline that was searched for, so the key line starts at its "k".
  const std::size_t key_at = good.find("\nkey ") + 1;
  // The newline at the end is taken along: a line from 110 with its newline at 120 is 120 + 1 -
  // 110 = 11 characters. Dropping it whole leaves no blank line behind, so only the checksum can
  // tell.
  const std::string key = good.substr(key_at, good.find('\n', key_at) + 1 - key_at);
  // A text that stops early is truncated; one that has its check line but is wrong is damaged. The
  // short checksum loses its last digit and gets its newline back, so it is a whole line and
  // counts as damage. In the carriage return case the reader takes one as part of the line end,
  // and the second is left in the value.
  const BadText cases[] = {
      {"newer", newer + "game\n", ReplayProblem::kNewerVersion, ""},
      {"no version", "korvand-compact-replay one\n", ReplayProblem::kDamaged, "no version"},
      {"cut before its check line", good.substr(0, good.rfind("check ")), ReplayProblem::kTruncated,
       "\"check\" line"},
      {"cut in a game", good.substr(0, good.size() / 2), ReplayProblem::kTruncated, ""},
      {"its last line cut", good.substr(0, good.size() - 1), ReplayProblem::kTruncated, "cut off"},
      {"a key changed", Replaced(good, "s44\n", "s4b\n"), ReplayProblem::kDamaged,
       "does not match its checksum"},
      {"a key dropped", Replaced(good, key, ""), ReplayProblem::kDamaged,
       "does not match its checksum"},
      {"a game dropped", good.substr(0, good.rfind("game\n")) + good.substr(good.rfind("check ")),
       ReplayProblem::kDamaged, "does not match its checksum"},
      {"a frame digest in it", Replaced(good, "\nframes ", "\nframe 0123456789abcdef\nframes "),
       ReplayProblem::kDamaged, "\"frames\" expected"},
      {"no frames line", Replaced(good, "\nframes ", "\nover "), ReplayProblem::kDamaged, ""},
      {"a full game's end line", Replaced(good, "\ncheck ", "\nend 0123456789abcdef\ncheck "),
       ReplayProblem::kDamaged, ""},
      {"a short checksum", good.substr(0, good.size() - 2) + "\n", ReplayProblem::kDamaged,
       "\"check\" and the text's checksum expected"},
      {"something after it", good + "game\n", ReplayProblem::kDamaged, "follows its \"check\""},
      {"a carriage return in a field's value",
       Replaced(good, "field score f00000000\n", "field score f00000000\r\r\n"),
       ReplayProblem::kDamaged, "a field's value is lower case letters and digits"},
  };
  for (const BadText& bad : cases) {
    const platform::ReplayReading reading = ReadReplay(bad.text);
    EXPECT_FALSE(reading.replay) << bad.what;
    EXPECT_EQ(reading.problem, bad.problem) << bad.what << ": " << reading.detail;
    EXPECT_NE(reading.detail.find(bad.detail), std::string::npos)
        << bad.what << ": " << reading.detail;
  }
  // The full form knows no "frames" line.
  EXPECT_EQ(
      ReadReplay(Replaced(platform::WriteReplay(run), "\nover ", "\nframes 3\nover ")).problem,
      ReplayProblem::kDamaged);
}

}  // namespace
}  // namespace korvand::testing

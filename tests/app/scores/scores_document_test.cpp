/*
 * Checks the text form of a score table in both directions. Tables written by DocumentText must
 * come back unchanged from ParseDocument, and damaged or foreign documents must be refused with an
 * exact phrase, the one the keeper puts into its message. The rules for single texts
 * (IsEndedAtText, IsOptionsText, IsStorable) are also tested on their own, as they decide what may
 * be read from a table or kept in it.
 */
#include "app/scores/scores_document.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/app/scores/kept_games.h"

namespace korvand::scores {
namespace {

TEST(ScoresDocument, GivesBackEveryFieldOfEveryGame) {
  ScoreTable table;
  // This replay holds what JSON has to escape (line ends, quotes, a tab, a backslash) and a
  // two-byte character, so a slip in escaping either way shows up in the comparison below.
  MergeGame(table,
            GameOf(9200, "2026-12-24 15:30:00", "korvand replay 1\n\"quoted\"\t\\ and \xc3\xa9\n"));
  // The other extreme: a score of zero and empty options must come back as they are and not be
  // taken for missing.
  KeptGame plain = GameOf(0, "2026-01-02 03:04:05");
  plain.frames = 12;
  plain.options = "";
  MergeGame(table, plain);

  std::string problem;
  std::optional<ScoreTable> back = ParseDocument(DocumentText(table), problem);
  ASSERT_TRUE(back) << problem;
  ASSERT_EQ(back->size(), 2u);
  // Comparing by index also checks that the order of the games survives.
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ((*back)[i].score, table[i].score);
    EXPECT_EQ((*back)[i].frames, table[i].frames);
    EXPECT_EQ((*back)[i].ended_at, table[i].ended_at);
    EXPECT_EQ((*back)[i].options, table[i].options);
    EXPECT_EQ((*back)[i].replay, table[i].replay);
  }
}

// The spacing after each colon is part of the match, so a change of layout alone fails this test.
TEST(ScoresDocument, NamesItsFormatAndVersion) {
  std::string text = DocumentText({});
  EXPECT_NE(text.find("\"format\": \"korvand scores\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"version\": 1"), std::string::npos) << text;
}

// Twelve games are listed from 10 up to 120. Reading must turn them round and keep ten, so 20 and
// 10 are dropped, and neither the wrong order nor the extra length counts as damage.
TEST(ScoresDocument, RanksATableThatIsOutOfOrderOrTooLong) {
  std::string games;
  for (int score = 1; score <= 12; ++score)
    games += std::string(games.empty() ? "" : ",") + R"({"score": )" + std::to_string(score * 10) +
             R"(, "ended_at": "2026-12-24 15:30:00", "frames": 594, "options": "", "replay": "r"})";
  std::string problem;
  std::optional<ScoreTable> table = ParseDocument(
      R"({"format": "korvand scores", "version": 1, "games": [)" + games + "]}", problem);
  ASSERT_TRUE(table) << problem;
  EXPECT_EQ(ScoresOf(*table), (std::vector<int>{120, 110, 100, 90, 80, 70, 60, 50, 40, 30}));
}

// A document that must be refused, with the exact problem expected. The name ends up in the test's
// name, so it is letters and digits only.
struct Damage {
  const char* name;
  std::string text;
  const char* problem;
};

class DamagedDocument : public ::testing::TestWithParam<Damage> {};

// A refusal is an empty optional with the reason left in the caller's string.
TEST_P(DamagedDocument, IsRefusedWithItsProblemNamed) {
  std::string problem;
  EXPECT_FALSE(ParseDocument(GetParam().text, problem));
  EXPECT_EQ(problem, GetParam().problem);
}

// Source for the cut-short cases: half of it, or a piece that ends inside a string.
const std::string kGood = DocumentText({GameOf(700), GameOf(300)});
// Ends just after the "games" key, so a case appends the value of its choice and the closing brace
// of the document.
const std::string kHead = R"({"format": "korvand scores", "version": 1, "games": )";
// The rest of one game after its score and frames, with the closing brace of that game. A case
// opens the object itself, which lets it spoil just those two numbers.
const std::string kGameTail = R"("ended_at": "2026-12-24 15:30:00", "options": "", "replay": "r"})";

// Games are numbered from 1 in the problems. 4294967296 is 2^32, one past 32 unsigned bits, and
// 18446744073709551615 is 2^64 - 1, which no signed 64-bit number holds. In AListInsideAGame the
// document, the list of games, the game and its notes make four open brackets, so the fourth is
// refused although "notes" is no member of a game. The second game of the last case also has an
// empty time, yet the missing replay is what gets reported, so missing members come before badly
// formed ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedDocument,
    ::testing::Values(
        Damage{"Empty", "", "it is not JSON, or is cut short"},
        Damage{"NotJson", "Rank Score\n1 9200\n", "it is not JSON, or is cut short"},
        Damage{"CutShort", kGood.substr(0, kGood.size() / 2), "it is not JSON, or is cut short"},
        Damage{"CutInsideAString", kGood.substr(0, kGood.find("game scoring") + 4),
               "it is not JSON, or is cut short"},
        Damage{"InvalidUtf8", kHead + "[], \"x\": \"\xff\"}", "it is not JSON, or is cut short"},
        Damage{"AList", "[1, 2, 3]", "it is not a table of Kor-Vand scores"},
        Damage{"OtherFormat", R"({"format": "chess", "version": 1, "games": []})",
               "it is not a table of Kor-Vand scores"},
        Damage{"NoVersion", R"({"format": "korvand scores", "games": []})", "it names no version"},
        Damage{"VersionZero", R"({"format": "korvand scores", "version": 0, "games": []})",
               "it names no version"},
        Damage{"VersionText", R"({"format": "korvand scores", "version": "1", "games": []})",
               "it names no version"},
        Damage{"Newer", R"({"format": "korvand scores", "version": 2, "games": []})",
               "it was written by a newer version of korvand"},
        Damage{"NoGames", R"({"format": "korvand scores", "version": 1})",
               "it has no list of games"},
        Damage{"GamesNotAList", kHead + "{}}", "it has no list of games"},
        Damage{"GameNotAnObject", kHead + "[7]}",
               "its game 1 lacks a score, a time, frames or a replay"},
        Damage{"ScoreAsText", kHead + R"([{"score": "9200", "frames": 1, )" + kGameTail + "]}",
               "its game 1 lacks a score, a time, frames or a replay"},
        Damage{"ScoreFraction", kHead + R"([{"score": 92.5, "frames": 1, )" + kGameTail + "]}",
               "its game 1 lacks a score, a time, frames or a replay"},
        Damage{"ScoreBeyondInt",
               kHead + R"([{"score": 4294967296, "frames": 1, )" + kGameTail + "]}",
               "its game 1 lacks a score, a time, frames or a replay"},
        Damage{"FramesBeyondAnyInteger",
               kHead + R"([{"score": 1, "frames": 18446744073709551615, )" + kGameTail + "]}",
               "its game 1 lacks a score, a time, frames or a replay"},
        Damage{"NegativeFrames", kHead + R"([{"score": 1, "frames": -1, )" + kGameTail + "]}",
               "its game 1 lacks a score, a time, frames or a replay"},
        // A hand-edited table may hold a terminal's control sequences, for
        // --scores to print: only the forms the program writes are read.
        Damage{"TitleSequenceAsTheTime",
               kHead + R"([{"score": 1, "frames": 1, "ended_at": "\u001b]0;owned\u0007", )" +
                   R"("options": "", "replay": "r"}]})",
               "its game 1 has a time or options korvand never writes"},
        Damage{"ClearScreenInTheOptions",
               kHead + R"([{"score": 1, "frames": 1, "ended_at": "2026-12-24 15:30:00", )" +
                   R"("options": "\u001b[2J", "replay": "r"}]})",
               "its game 1 has a time or options korvand never writes"},
        Damage{"ClipboardWriteAfterAnOption",
               kHead + R"([{"score": 1, "frames": 1, "ended_at": "2026-12-24 15:30:00", )" +
                   R"("options": "--alt-keys\u001b]52;c;b3duZWQ=\u0007", "replay": "r"}]})",
               "its game 1 has a time or options korvand never writes"},
        Damage{"C1ControlInTheTime",
               kHead + R"([{"score": 1, "frames": 1, "ended_at": "2026-12-24\u009b15:30:00", )" +
                   R"("options": "", "replay": "r"}]})",
               "its game 1 has a time or options korvand never writes"},
        // Brackets are counted as they are read: millions of them are refused
        // at the fourth, not built into gigabytes first.
        Damage{"AMillionBrackets", std::string(1'000'000, '['),
               "it is nested deeper than a table of scores"},
        Damage{"AListInsideAGame",
               kHead + R"([{"score": 1, "frames": 1, "ended_at": "2026-12-24 15:30:00", )" +
                   R"("options": "", "replay": "r", "notes": [1]}]})",
               "it is nested deeper than a table of scores"},
        Damage{"SecondGameWithoutReplay",
               kHead + R"([{"score": 1, "frames": 1, )" + kGameTail +
                   R"(, {"score": 1, "frames": 1, "ended_at": "", "options": ""}]})",
               "its game 2 lacks a score, a time, frames or a replay"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

struct Form {
  const char* text;
  bool written;  // a form the program writes
};

// Two empty classes over the same parameter type, so that each function gets a list of cases of
// its own.
class EndedAtForm : public ::testing::TestWithParam<Form> {};
class OptionsForm : public ::testing::TestWithParam<Form> {};

TEST_P(EndedAtForm, IsReadOnlyAsTheProgramWritesIt) {
  EXPECT_EQ(IsEndedAtText(GetParam().text), GetParam().written) << GetParam().text;
}

TEST_P(OptionsForm, IsReadOnlyAsTheProgramWritesIt) {
  EXPECT_EQ(IsOptionsText(GetParam().text), GetParam().written) << GetParam().text;
}

// The whole text must match, so one trailing space is enough to refuse it. Second 60 is accepted,
// as a leap second has it, while month 13 and hour 24 are not. "+026" is four characters long and
// would pass as a year if a number parser that takes signs were trusted with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndedAtForm,
    ::testing::Values(Form{"2026-12-24 15:30:00", true}, Form{"1999-01-01 00:00:60", true},
                      Form{"", false}, Form{"2026-12-24", false},
                      Form{"2026-12-24T15:30:00", false}, Form{"2026-13-24 15:30:00", false},
                      Form{"2026-12-24 24:00:00", false}, Form{"2026-12-24 15:30:0x", false},
                      Form{"+026-12-24 15:30:00", false}, Form{"2026-12-24 15:30:00 ", false},
                      Form{"24/12/2026 15:30:00", false}));

// Options have one spelling: --alt-keys before --fps, each at most once, with single spaces
// between. For --fps, 0 is accepted although 10 is refused, so 0 is a case apart and not the low
// end of a range; 1000 is accepted and 1001 is not. The leading zero in 020 is refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsForm,
    ::testing::Values(Form{"", true}, Form{"--alt-keys", true}, Form{"--fps 20", true},
                      Form{"--fps 0", true}, Form{"--fps 1000", true},
                      Form{"--alt-keys --fps 20", true}, Form{"--fps 10", false},
                      Form{"--fps 020", false}, Form{"--fps 1001", false}, Form{"--fps -1", false},
                      Form{"--fps", false}, Form{"--alt-keys ", false},
                      Form{"--fps 20 --alt-keys", false}, Form{"--mute", false},
                      Form{" --alt-keys", false}, Form{"--alt-keys --alt-keys", false}));

// Tests both sides of the limit: a replay of exactly kLargestKeptReplay bytes is kept, one byte
// more is not.
TEST(ScoresDocument, HoldsAReplayOnlyUpToTheLargestAGameMayHave) {
  EXPECT_TRUE(IsStorable(GameOf(1, "2026-12-24 15:30:00", std::string(kLargestKeptReplay, 'r'))));
  EXPECT_FALSE(
      IsStorable(GameOf(1, "2026-12-24 15:30:00", std::string(kLargestKeptReplay + 1, 'r'))));
}

TEST(ScoresDocument, HoldsOnlyGamesWhoseTextsAreUtf8) {
  EXPECT_TRUE(IsStorable(GameOf(1, "2026-12-24 15:30:00", "caf\xc3\xa9")));
  // In UTF-8 0xe9 opens a three-byte character, so at the end of the text it stands incomplete,
  // though in Latin-1 it would be a letter.
  EXPECT_FALSE(IsStorable(GameOf(1, "2026-12-24 15:30:00", "caf\xe9")));
  // The replay is fine here, so the refusal shows that the options are checked as well.
  KeptGame bad_options = GameOf(1);
  bad_options.options = "--\xff";
  EXPECT_FALSE(IsStorable(bad_options));
}

}  // namespace
}  // namespace korvand::scores

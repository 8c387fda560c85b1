/*
 * Checks the text form of a score table in both directions: DocumentText writes it, ParseDocument
 * reads it back or returns nothing and names the problem. A round trip compares the fields, a
 * hand-written document shows that reading ranks and trims, and a list of damaged texts pins the
 * exact message for each refusal. IsStorable is tested apart, on games with and without valid
 * UTF-8.
 */
#include "app/scores/scores_document.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/app/scores/kept_games.h"

namespace korvand::scores {
namespace {

TEST(ScoresDocument, GivesBackEveryFieldOfEveryGame) {
  ScoreTable table;
  // The replay holds what a JSON string has to escape, newlines, quotes, a tab and a backslash,
  // beside a two-byte UTF-8 letter.
  MergeGame(table,
            GameOf(9200, "2026-12-24 15:30:00", "korvand replay 1\n\"quoted\"\t\\ and \xc3\xa9\n"));
  KeptGame plain = GameOf(0, "2026-01-02 03:04:05");
  plain.frames = 12;
  // An empty options text must come back as empty, not make the game count as incomplete.
  plain.options = "";
  MergeGame(table, plain);

  std::string problem;
  std::optional<ScoreTable> back = ParseDocument(DocumentText(table), problem);
  ASSERT_TRUE(back) << problem;
  ASSERT_EQ(back->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ((*back)[i].score, table[i].score);
    EXPECT_EQ((*back)[i].frames, table[i].frames);
    EXPECT_EQ((*back)[i].ended_at, table[i].ended_at);
    EXPECT_EQ((*back)[i].options, table[i].options);
    EXPECT_EQ((*back)[i].replay, table[i].replay);
  }
}

TEST(ScoresDocument, NamesItsFormatAndVersion) {
  std::string text = DocumentText({});
  EXPECT_NE(text.find("\"format\": \"korvand scores\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"version\": 1"), std::string::npos) << text;
}

TEST(ScoresDocument, RanksATableThatIsOutOfOrderOrTooLong) {
  std::string games;
  // Twelve games from 10 up to 120, worst first and all ended in the same second: reading must
  // turn the order round and drop the 10 and the 20.
  for (int score = 1; score <= 12; ++score)
    games += std::string(games.empty() ? "" : ",") + R"({"score": )" + std::to_string(score * 10) +
             R"(, "ended_at": "2026-12-24 15:30:00", "frames": 594, "options": "", "replay": "r"})";
  std::string problem;
  std::optional<ScoreTable> table = ParseDocument(
      R"({"format": "korvand scores", "version": 1, "games": [)" + games + "]}", problem);
  ASSERT_TRUE(table) << problem;
  EXPECT_EQ(ScoresOf(*table), (std::vector<int>{120, 110, 100, 90, 80, 70, 60, 50, 40, 30}));
}

struct Damage {
  const char* name;
  std::string text;
  const char* problem;
};

class DamagedDocument : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedDocument, IsRefusedWithItsProblemNamed) {
  std::string problem;
  EXPECT_FALSE(ParseDocument(GetParam().text, problem));
  EXPECT_EQ(problem, GetParam().problem);
}

// Source of the two cut-short cases: one keeps the first half, the other ends right after "game"
// in "game scoring", so that text must occur in what GameOf fills in.
const std::string kGood = DocumentText({GameOf(700), GameOf(300)});
// Stops just before the value of games; a case appends that value and the closing brace.
const std::string kHead = R"({"format": "korvand scores", "version": 1, "games": )";
// Finishes a game after its score and frames, so a case can spoil one of those two numbers and
// leave the rest valid.
const std::string kGameTail = R"("ended_at": "2026-12-24 15:30:00", "options": "", "replay": "r"})";

// The cases go from the outside in: JSON, format, version, list, then single games, counted from
// 1. Numbers must be in range as well as whole: 4294967296 is 2 to the 32nd and would become 0 if
// cut to 32 bits, and 18446744073709551615 would read as -1 if taken as a signed 64-bit value.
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
        Damage{"SecondGameWithoutReplay",
               kHead + R"([{"score": 1, "frames": 1, )" + kGameTail +
                   R"(, {"score": 1, "frames": 1, "ended_at": "", "options": ""}]})",
               "its game 2 lacks a score, a time, frames or a replay"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

TEST(ScoresDocument, HoldsOnlyGamesWhoseTextsAreUtf8) {
  EXPECT_TRUE(IsStorable(GameOf(1, "2026-12-24 15:30:00", "caf\xc3\xa9")));
  // A lone e9 byte opens a three-byte UTF-8 sequence whose other bytes are not there.
  EXPECT_FALSE(IsStorable(GameOf(1, "2026-12-24 15:30:00", "caf\xe9")));
  KeptGame bad_options = GameOf(1);
  // The byte ff occurs nowhere in UTF-8; the options must be checked as well as the replay.
  bad_options.options = "--\xff";
  EXPECT_FALSE(IsStorable(bad_options));
}

}  // namespace
}  // namespace korvand::scores

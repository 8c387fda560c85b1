// The replay file read back as written, and every kind of bad file named
// for what it is.
#include <gtest/gtest.h>

#include <string>

#include "platform/replay_file.h"
#include "tests/support/replay_text.h"

namespace korvand::platform {
namespace {

using test_support::Replaced;

// A game made by hand and not playable as such, with a value in every part the format writes. The
// tests below search the written text for pieces such as "seconds 59", "score 8000" and "key 40
// f", so a value changed here must be changed there too.
RecordedGame SmallGame() {
  RecordedGame game;
  game.frames_per_second = 20;
  game.alt_keys = true;
  game.seconds = 59;
  game.carried.foreground = 15;
  game.carried.cursor_row = 2;
  game.carried.cursor_col = 21;
  game.carried.cursor_visible = true;
  game.carried.music = {.foreground = false, .octave = 3, .length = 8};
  game.carried.random = 0xABCDEF;
  // The masks have a bit for each trap number: 0x3C02 is 1 and 10 to 13, and 0x0002 is 1 alone,
  // which is also on and bound.
  game.carried.keyboard = {.on = 0x3C02,
                           .held = 0x0002,
                           .bound = 0x3C02,
                           .remembered = {10, 1},
                           .buffered = {Key::Char('y'), keys::kEnter}};
  game.fields = {{"score", "f45fa0000"}, {"sight_shape", "x"}};
  // Keys go by frame and, within a frame, by site: the boundary of frame 3 comes before its wait.
  // The last key's frame, 40, is past the three digests below, and reading does not hold that
  // against the game.
  game.keys = {{{3, KeySite::kBoundary}, keys::kF10},
               {{3, KeySite::kWait}, Key::Char('q')},
               {{40, KeySite::kFrame}, keys::kLeft}};
  // A digest with a leading zero digit, the largest there is and zero, the values a careless
  // writer or reader would get wrong.
  game.frame_digests = {0x0123456789ABCDEFull, 0xFFFFFFFFFFFFFFFFull, 0};
  game.game_over_digest = 42;
  game.tones = 7;
  game.tone_digest = 0xCBF29CE484222325ull;
  game.score = 8000;
  return game;
}

TEST(ReplayFile, ReadsBackExactlyWhatWasWritten) {
  RecordedGame format_one = SmallGame();
  format_one.format = 1;
  // The default game beside the small one covers lists with nothing in them. Both games of the
  // second replay are of format 1, as the format stands once, on the first line.
  const struct {
    Replay replay;
    std::string first_line;
  } cases[] = {
      {{{SmallGame(), RecordedGame{}}}, "korvand-replay 2\n"},
      // A game kept in format 1 (the hall of fame's older games) stays so.
      {{{format_one, format_one}}, "korvand-replay 1\n"},
  };
  for (const auto& c : cases) {
    const std::string text = WriteReplay(c.replay);
    EXPECT_TRUE(text.starts_with(c.first_line + "game\n")) << text;
    const ReplayReading reading = ReadReplay(text);
    ASSERT_TRUE(reading.replay) << reading.detail;
    EXPECT_EQ(*reading.replay, c.replay) << c.first_line;
  }
  // A run that finished no game is a replay of nothing.
  const ReplayReading empty = ReadReplay(WriteReplay({}));
  ASSERT_TRUE(empty.replay);
  EXPECT_TRUE(empty.replay->games.empty());
}

// Holds the reader to the kind of problem only; the wording of the detail is just printed when a
// case fails.
struct BadFile {
  const char* what;
  std::string text;
  ReplayProblem problem;
};

TEST(ReplayFile, NamesWhatIsWrongWithABadFile) {
  // Two equal games, so a quarter of the text ends inside the first, and cutting at the last "end
  // " leaves the second without its closing line.
  const std::string good = WriteReplay({{SmallGame(), SmallGame()}});
  // A version too large for 64 bits is still a newer one, while zero, a sign or a letter is
  // damage. Moving "key 3 b" to 5 puts it after the wait of frame 3 that follows it. Bound 7c02
  // adds bit 14 to 3c02, and 60 seconds is one past the last allowed.
  const BadFile cases[] = {
      {"empty", "", ReplayProblem::kNotAReplay},
      {"other text", "hello\nworld\n", ReplayProblem::kNotAReplay},
      {"a scores file", "{\"games\": []}\n", ReplayProblem::kNotAReplay},
      {"newer format", "korvand-replay 3\ngame\n", ReplayProblem::kNewerVersion},
      {"far newer format", "korvand-replay 99999999999999999999\n", ReplayProblem::kNewerVersion},
      {"no version", "korvand-replay x\n", ReplayProblem::kDamaged},
      {"version 0", "korvand-replay 0\n", ReplayProblem::kDamaged},
      {"version -1", "korvand-replay -1\n", ReplayProblem::kDamaged},
      {"version +2", "korvand-replay +2\n", ReplayProblem::kDamaged},
      {"cut in the first game", good.substr(0, good.size() / 4), ReplayProblem::kTruncated},
      {"cut before the last end", good.substr(0, good.rfind("end ")), ReplayProblem::kTruncated},
      {"last line cut", good.substr(0, good.size() - 1), ReplayProblem::kTruncated},
      {"a digit changed", Replaced(good, "score 8000", "score 9000"), ReplayProblem::kDamaged},
      {"a key moved", Replaced(good, "key 40 f", "key 41 f"), ReplayProblem::kDamaged},
      {"keys out of order", Replaced(good, "key 3 b", "key 5 b"), ReplayProblem::kDamaged},
      {"an unknown line", Replaced(good, "seconds 59\n", "seconds 59\nweather fine\n"),
       ReplayProblem::kDamaged},
      {"a value out of range", Replaced(good, "seconds 59", "seconds 60"), ReplayProblem::kDamaged},
      {"a trap past 13", Replaced(good, "bound 3c02", "bound 7c02"), ReplayProblem::kDamaged},
      {"a word too many", Replaced(good, "over ", "over 1 "), ReplayProblem::kDamaged},
      {"two blanks", Replaced(good, "seconds 59", "seconds  59"), ReplayProblem::kDamaged},
      {"a bad key", Replaced(good, "s44", "x44"), ReplayProblem::kDamaged},
  };
  for (const BadFile& bad : cases) {
    const ReplayReading reading = ReadReplay(bad.text);
    EXPECT_FALSE(reading.replay) << bad.what;
    EXPECT_EQ(reading.problem, bad.problem) << bad.what << ": " << reading.detail;
  }
}

TEST(ReplayFile, TheMessageSaysWhatTheFileIs) {
  ReplayReading reading = ReadReplay("korvand-replay 3\n");
  EXPECT_EQ(
      DescribeProblem(reading, "old.replay"),
      "old.replay is a replay of a newer version (format 3; this program reads formats 1 to 2)");
  reading = ReadReplay("not one\n");
  EXPECT_EQ(DescribeProblem(reading, "x"), "x is not a replay file");
  // "tones 8" is as well formed as "tones 7", so only the checksum can show the change. The
  // message counts games from 1.
  reading = ReadReplay(Replaced(WriteReplay({{SmallGame()}}), "tones 7", "tones 8"));
  EXPECT_EQ(DescribeProblem(reading, "x"), "x is damaged: game 1 does not match its checksum");
}

// What an editor may make of a replay: CR LF line ends, a UTF-8 byte
// order mark. Neither is ambiguous in this format, so both read as the
// plain file; a CR anywhere else is still damage.
struct SavedForm {
  // Becomes a part of the test's name, where GoogleTest takes no blanks or punctuation, and must
  // differ from form to form.
  const char* name;
  // A plain function pointer, so a lambda given here cannot capture anything.
  std::string (*make)(const std::string& plain);
  bool reads_as_plain;
};

// Puts a CR before each LF and leaves the rest: "a\nb\n", four characters, becomes "a\r\nb\r\n",
// six.
std::string WithCrLf(const std::string& plain) {
  std::string text;
  for (const char c : plain)
    text += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return text;
}

class ReplaySavedAs : public ::testing::TestWithParam<SavedForm> {};

// The form is made from the whole written text, checksums included, so a form that reads as plain
// shows that its added bytes do not count towards them.
TEST_P(ReplaySavedAs, ReadsAsThePlainFileWhereThatIsUnambiguous) {
  const Replay replay{{SmallGame(), SmallGame()}};
  const ReplayReading reading = ReadReplay(GetParam().make(WriteReplay(replay)));
  if (GetParam().reads_as_plain) {
    ASSERT_TRUE(reading.replay) << reading.detail;
    EXPECT_EQ(*reading.replay, replay);
  } else {
    EXPECT_FALSE(reading.replay);
    EXPECT_EQ(reading.problem, ReplayProblem::kDamaged) << reading.detail;
  }
}

// With both changes the mark goes on last, since it must be the very first bytes of the file. In
// the damaged form the CR takes the place of a blank inside a line, where it ends nothing.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReplaySavedAs,
    ::testing::Values(
        SavedForm{"CrLfLineEnds", WithCrLf, true},
        SavedForm{"ByteOrderMark", [](const std::string& plain) { return "\xEF\xBB\xBF" + plain; },
                  true},
        SavedForm{"ByteOrderMarkAndCrLf",
                  [](const std::string& plain) { return "\xEF\xBB\xBF" + WithCrLf(plain); }, true},
        SavedForm{
            "ACarriageReturnInALine",
            [](const std::string& plain) { return Replaced(plain, "seconds 59", "seconds\r59"); },
            false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvand::platform

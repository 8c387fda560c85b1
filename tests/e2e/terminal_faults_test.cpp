// The terminal misbehaving under the game: going away altogether, being
// resized over and over, and sending bytes that are no key.
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/end_to_end.h"
#include "tests/support/process_stat.h"

namespace korvand::e2e {
namespace {

using test_support::ProcessAlive;
using test_support::ProcessCpuTicks;

// The server killed: the pane's terminal is gone. Whether the hang-up
// reaches the game or is ignored (as under nohup, when only failing reads
// and writes tell), the game must end within a few seconds and must not
// spin meanwhile.
struct Loss {
  const char* name;
  const char* before;  // shell text in the game's script
};

void PrintTo(const Loss& loss, std::ostream* out) {
  *out << loss.name;
}

class TerminalGone : public EndToEnd, public ::testing::WithParamInterface<Loss> {};

TEST_P(TerminalGone, EndsTheGameWithoutSpinning) {
#if defined(__SANITIZE_ADDRESS__)
  // LeakSanitizer stops every thread at the exit to look for leaks, and in a
  // process whose terminal is gone its tracer was seen spinning in that stop;
  // every other test keeps the leak check.
  const std::vector<std::string> environment = {"ASAN_OPTIONS=detect_leaks=0"};
#else
  const std::vector<std::string> environment;
#endif
  Launch({.arguments = {"--mute"}, .environment = environment, .before = GetParam().before});
  const pid_t pid = game().pid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(GoToPlayfield());
  const long ticks_before = ProcessCpuTicks(pid);
  pane().KillServer();
  const bool ended = Eventually([&] { return !ProcessAlive(pid); }, std::chrono::seconds(30));
  const long ticks = ProcessCpuTicks(pid);
  EXPECT_TRUE(ended) << "the game outlived its terminal by 30 s";
  // A busy loop would use nearly all of those seconds.
  if (ticks >= 0) {
    EXPECT_LT(ticks - ticks_before, sysconf(_SC_CLK_TCK) / 2)
        << "CPU ticks while the terminal was gone";
  }
  if (std::string(GetParam().before).empty())
    return;
  // With the hang-up ignored the script outlives the terminal and notes the
  // status: an ordinary end, not a crash.
  ASSERT_TRUE(game().Ended());
  EXPECT_GT(game().status(), 0);
  EXPECT_LT(game().status(), 128);
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalGone,
                         ::testing::Values(Loss{"HangUp", ""},
                                           Loss{"HangUpIgnored", "trap '' HUP"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Many resizes in a burst during play, too small among them: once the
// terminal is 80 by 25 again the game goes on, its clock running, and ends
// as usual with the terminal given back.
using TerminalFaults = EndToEnd;

TEST_F(TerminalFaults, AResizeStormDuringPlayLeavesTheGameGoingOn) {
  Launch({.arguments = {"--mute"}});
  ASSERT_TRUE(GoToPlayfield());
  std::mt19937 rng(4418);
  for (int i = 0; i < 80; ++i) {
    pane().Resize(std::uniform_int_distribution<int>(20, 160)(rng),
                  std::uniform_int_distribution<int>(5, 60)(rng));
  }
  pane().Resize(80, 25);
  int clock = -1;
  ASSERT_TRUE(Eventually([&] {
    const Picture picture = pane().Capture();
    clock = ClockValue(picture);
    return ShowsPlayfield(picture) && clock > 0;
  })) << PaneText();
  ASSERT_TRUE(Eventually([&] { return ClockValue(pane().Capture()) < clock; }))
      << "the clock stopped at " << clock << PaneText();
  QuitFromPlayfield();
  EXPECT_EQ(game().status(), 0);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  EXPECT_TRUE(BackAtPrompt()) << PaneText();
}

// Bytes that are no key: broken and overlong UTF-8, surrogates, code
// points past the last, characters the screen cannot show, and escape
// sequences of keys the program does not know. Each group comes in one
// piece, as a terminal sends it.
const std::vector<std::vector<unsigned char>> kNoKeys = {
    {0xff},
    {0xfe, 0x80, 0xbf},
    {0xc0, 0x80},                     // an overlong NUL
    {0xed, 0xa0, 0x80},               // a surrogate
    {0xf4, 0x90, 0x80, 0x80},         // past U+10FFFF
    {0xf0, 0x9f, 0x98, 0x80},         // a face: no code-page-437 glyph
    {0xe2, 0x82},                     // cut short (the next key goes on)
    {0x1b, '[', '9', '9', '~'},       // an unknown numbered key
    {0x1b, '[', '1', ';', '5', 'Z'},  // an unknown letter
    {0x1b, 'O', 'Z'},                 // an unknown keypad key
    {0x1b, '[', '?', '1', '2', 'h'},  // a private mode, not a key
    {0x1b, '[', '1', ';', '2', ';', '3', ';', '4', ';',
     '5',  ';', '6', ';', '7', ';', '8', ';', '9', '~'},  // parameters longer than any key's
    {0x01, 0x02, 0x0b, 0x0c, 0x0e, 0x1d, 0x1e, 0x1f},     // control bytes: no key, and no signal
};

void TypeWithNoKeysBetween(TmuxPane& pane, const std::string& text) {
  for (char c : text) {
    pane.Type(std::string(1, c));
    for (const auto& bytes : kNoKeys)
      pane.Bytes(bytes);
  }
}

TEST_F(TerminalFaults, BytesThatAreNoKeyReachNothingInTheLineInput) {
  Launch({.arguments = {"--mute"}});
  ASSERT_TRUE(Shows(ShowsTitle));
  pane().Keys({"x"});
  ASSERT_TRUE(Shows(ShowsInstructions));
  TypeWithNoKeysBetween(pane(), "ab");
  pane().Bytes({0xc3, 0xa9});  // é is a key: the line shows it
  pane().Type("c");
  const std::string prompt = "           Press RETURN key to begin? ";
  ASSERT_TRUE(Eventually([&] { return pane().Capture().RowText(21) == prompt + "abéc"; }))
      << PaneText();
  const Picture picture = pane().Capture();
  ASSERT_EQ(picture.rows(), 25) << PaneText();
  for (int row = 22; row <= 25; ++row)
    EXPECT_EQ(picture.RowText(row), "") << "row " << row << PaneText();
  EXPECT_EQ(picture.RowText(3), "         Welcome to Kor-Vand (Version 1.0)");
  pane().Keys({"Enter"});
  ASSERT_TRUE(Shows(ShowsPlayfield)) << PaneText();

  // And at the play-again question: only the n decides, and the program ends.
  pane().Keys({"F1"});
  ASSERT_TRUE(Shows(ShowsGameOver)) << PaneText();
  TypeWithNoKeysBetween(pane(), "n");
  ASSERT_TRUE(Eventually([&] { return pane().Capture().RowText(2) == "  try again? (Y/N)? n"; }))
      << PaneText();
  pane().Keys({"Enter"});
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), 0);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
}

}  // namespace
}  // namespace korvand::e2e

// The keypad on the real program. With NumLock off its 4, 6 and 8 are the
// cursor keys a terminal sends for them, and steer; with NumLock on they are
// digits, typed into a line like any other key, and steer nothing.
#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/end_to_end.h"

namespace korvand::e2e {
namespace {

// One way a terminal sends the keypad's 4, 6 and 8: by tmux's key names, or
// as the bytes themselves.
struct KeypadForm {
  const char* name;
  bool by_name;
  std::array<const char*, 3> keys;  // 4, 6, 8
};

void PrintTo(const KeypadForm& form, std::ostream* out) {
  *out << form.name;
}

constexpr int kFour = 0;
constexpr int kSix = 1;
constexpr int kEight = 2;

class KeypadTest : public EndToEnd, public ::testing::WithParamInterface<KeypadForm> {
 protected:
  void Press(int key) {
    const KeypadForm& form = GetParam();
    if (form.by_name) {
      pane().Keys({form.keys[key]});
      return;
    }
    const std::string bytes = form.keys[key];
    pane().Bytes(std::vector<unsigned char>(bytes.begin(), bytes.end()));
  }

  // The sight's column once two looks a few frames apart agree.
  int SightAtRest(std::chrono::milliseconds frames_apart) {
    int column = 0;
    Eventually([&] {
      const int before = SightColumn(pane().Capture());
      std::this_thread::sleep_for(frames_apart);
      column = SightColumn(pane().Capture());
      return column == before;
    });
    return column;
  }
};

class KeypadWithNumLockOn : public KeypadTest {};

TEST_P(KeypadWithNumLockOn, TypesDigitsAndNeverSteers) {
  Launch({.arguments = {"--mute"}});
  ASSERT_TRUE(Shows(ShowsTitle));
  pane().Keys({"x"});
  ASSERT_TRUE(Shows(ShowsInstructions));
  for (int key : {kFour, kSix, kEight})
    Press(key);
  EXPECT_TRUE(Eventually([&] { return pane().Capture().RowText(21).ends_with("begin? 468"); }))
      << PaneText();
  pane().Keys({"Enter"});
  ASSERT_TRUE(Shows(ShowsPlayfield));

  // A 6 that steered would set the sight moving four columns a frame.
  Press(kSix);
  EXPECT_EQ(SightAtRest(std::chrono::milliseconds(350)), 35) << PaneText();
  // Typed ahead, the digit waits for the next question.
  pane().Keys({"F1"});
  EXPECT_TRUE(Eventually([&] { return pane().Capture().RowText(2) == "  try again? (Y/N)? 6"; }))
      << PaneText();
  pane().Keys({"Enter"});
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), 0);
}

// tmux's keypad names send what the pane's keypad mode asks for: digits in
// the numeric mode the game leaves the terminal in. A terminal left in the
// application mode sends the second form.
INSTANTIATE_TEST_SUITE_P(
    Forms, KeypadWithNumLockOn,
    ::testing::Values(KeypadForm{"TmuxKeypad", true, {"KP4", "KP6", "KP8"}},
                      KeypadForm{"ApplicationKeypadBytes", false, {"\033Ot", "\033Ov", "\033Ox"}}),
    [](const auto& info) { return std::string(info.param.name); });

class KeypadWithNumLockOff : public KeypadTest {};

TEST_P(KeypadWithNumLockOff, SteersAsTheCursorKeys) {
  // Eight frames a second: the sight takes a second from the middle to an
  // edge, time enough to stop it on the way.
  Launch({.arguments = {"--mute", "--fps", "8"}});
  ASSERT_TRUE(GoToPlayfield());
  Press(kSix);
  EXPECT_TRUE(Eventually([&] { return SightColumn(pane().Capture()) == 67; })) << PaneText();
  Press(kFour);
  EXPECT_TRUE(Eventually([&] { return SightColumn(pane().Capture()) == 3; })) << PaneText();
  Press(kSix);
  ASSERT_TRUE(Eventually([&] { return SightColumn(pane().Capture()) > 3; })) << PaneText();
  Press(kEight);
  const int stopped = SightAtRest(std::chrono::milliseconds(300));
  EXPECT_GT(stopped, 3);
  EXPECT_LT(stopped, 67);
  QuitFromPlayfield();
  EXPECT_EQ(game().status(), 0);
}

// The keypad's cursor keys as a terminal sends them in its normal and in
// its application cursor mode.
INSTANTIATE_TEST_SUITE_P(
    Forms, KeypadWithNumLockOff,
    ::testing::Values(KeypadForm{"CursorBytes", false, {"\033[D", "\033[C", "\033[A"}},
                      KeypadForm{"ApplicationCursorBytes", false, {"\033OD", "\033OC", "\033OA"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvand::e2e

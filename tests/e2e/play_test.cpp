// The real program in a tmux pane: what the player sees and what the keys do.
#include <string>

#include "tests/e2e/end_to_end.h"

namespace korvand::e2e {
namespace {

std::string Times(const std::string& glyph, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += glyph;
  return text;
}

using Play = EndToEnd;

TEST_F(Play, TheTitleBoxIsShownDoubledAndCloses) {
  Launch({.arguments = {"--mute"}});
  ASSERT_TRUE(Shows(ShowsTitle));
  const Picture title = pane().Capture();
  // Each 40-column cell is two terminal columns: shades twice, a line after
  // the corners that open to the right, a blank after those that close.
  EXPECT_EQ(title.RowText(1), Times("░", 78));
  EXPECT_EQ(title.RowText(2), "░░┌" + Times("─", 71) + "┐ ░░");
  EXPECT_EQ(title.RowText(5),
            "░░│ " + std::string(26, ' ') + "K O R V A N D " + std::string(30, ' ') + "│ ░░");
  EXPECT_EQ(title.RowText(11), "░░│ " + std::string(16, ' ') + "██" + std::string(6, ' ') +
                                   "██▄▄▄▄▄▄" + std::string(4, ' ') + "██" + std::string(10, ' ') +
                                   "██" + std::string(4, ' ') + "▄▄▄▄" + std::string(12, ' ') +
                                   "│ ░░");
  EXPECT_EQ(title.RowText(19), "░░└" + Times("─", 71) + "┘ ░░");
  EXPECT_EQ(title.RowText(20), Times("░", 78));
  EXPECT_EQ(title.RowText(22),
            std::string(14, ' ') + "P R E S S   A N Y   K E Y   T O   C O N T I N U E");
  pane().Keys({"C-c"});
  ASSERT_TRUE(game().Ended());
}

TEST_F(Play, OutsideUtf8TheTitleIsDrawnInAsciiStandIns) {
  Launch({.arguments = {"--mute"}, .before = "export LC_ALL=C"});
  ASSERT_TRUE(Eventually([&] { return pane().Capture().Contains("K O R V A N D"); }));
  const Picture title = pane().Capture();
  EXPECT_EQ(title.RowText(1), std::string(78, '.'));
  EXPECT_EQ(title.RowText(2), "..+" + std::string(71, '-') + "+ ..");
  EXPECT_EQ(title.RowText(19), "..+" + std::string(71, '-') + "+ ..");
  for (int row = 1; row <= title.rows(); ++row) {
    for (char32_t glyph : title.Row(row))
      EXPECT_LT(glyph, 0x80u) << "row " << row;
  }
  pane().Keys({"C-c"});
  ASSERT_TRUE(game().Ended());
}

TEST_F(Play, SteersToBothEdgesAndEndsWithTheTerminalAsItWas) {
  Launch({.arguments = {"--mute", "--fps", "25"}});
  ASSERT_TRUE(Shows(ShowsTitle));
  pane().Keys({"x"});
  ASSERT_TRUE(Shows(ShowsInstructions));
  // The line input shows the cursor after its "? ", and moves it as it echoes.
  EXPECT_TRUE(Eventually([&] { return pane().CursorNow() == Cursor{39, 21, true}; }));
  pane().Type("ok");
  EXPECT_TRUE(Eventually([&] { return pane().CursorNow() == Cursor{41, 21, true}; }));
  pane().Keys({"Enter"});
  ASSERT_TRUE(Shows(ShowsPlayfield));
  EXPECT_FALSE(pane().CursorNow().visible);

  const Picture start = pane().Capture();
  EXPECT_TRUE(start.RowText(1).starts_with("  score  0         Time"));
  EXPECT_EQ(start.RowText(23), Times("▄", 38) + "▌╬▐" + Times("▄", 39));
  EXPECT_EQ(SightColumn(start), 35);

  pane().Keys({"Right"});
  EXPECT_TRUE(Eventually([&] { return SightColumn(pane().Capture()) == 67; }));
  EXPECT_EQ(pane().Capture().RowText(23), Times("▄", 70) + "▌╬▐" + Times("▄", 7));
  pane().Keys({"Left"});
  EXPECT_TRUE(Eventually([&] { return SightColumn(pane().Capture()) == 3; }));
  EXPECT_EQ(pane().Capture().RowText(23), Times("▄", 6) + "▌╬▐" + Times("▄", 71));

  pane().Keys({"F1"});
  ASSERT_TRUE(Shows(ShowsGameOver));
  EXPECT_EQ(pane().Capture().RowText(1), "Your score was  0");
  pane().Keys({"n", "Enter"});
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), 0);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  // The screen from before the game is back, and nothing of the game.
  EXPECT_TRUE(BackAtPrompt()) << PaneText();
  EXPECT_TRUE(pane().Capture().Contains(GameLaunch::kMarker));
}

TEST_F(Play, KeypadAndShiftedCursorKeysSteerToo) {
  Launch({.arguments = {"--mute", "--fps", "25"}});
  ASSERT_TRUE(GoToPlayfield());
  pane().Keys({"S-Right"});
  EXPECT_TRUE(Eventually([&] { return SightColumn(pane().Capture()) == 67; }));
  pane().Keys({"C-Left"});
  EXPECT_TRUE(Eventually([&] { return SightColumn(pane().Capture()) == 3; }));
  QuitFromPlayfield();
  EXPECT_EQ(game().status(), 0);
}

// A torpedo fired at the start climbs from the crosshair's column 40, the
// sight empty until it is back; `fire` is the key, `options` the game's.
struct Firing {
  const char* name;
  std::vector<std::string> options;
  const char* fire;
};

void PrintTo(const Firing& firing, std::ostream* out) {
  *out << firing.name;
}

class FireKey : public EndToEnd, public ::testing::WithParamInterface<Firing> {};

TEST_P(FireKey, FiresFromTheCrosshair) {
  Launch({.arguments = GetParam().options});
  ASSERT_TRUE(GoToPlayfield());
  pane().Keys({GetParam().fire});
  EXPECT_TRUE(Eventually([&] {
    const Picture picture = pane().Capture();
    return TorpedoColumn(picture) == 40 && !SightArmed(picture) && SightColumn(picture) == 35;
  }));
  QuitFromPlayfield();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FireKey,
    ::testing::Values(Firing{"F10", {"--mute", "--fps", "20"}, "F10"},
                      Firing{"SpaceWithAltKeys", {"--mute", "--fps", "20", "--alt-keys"}, "Space"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Play, EscapeEndsTheGameWithAltKeys) {
  Launch({.arguments = {"--mute", "--fps", "20", "--alt-keys"}});
  ASSERT_TRUE(GoToPlayfield());
  pane().Keys({"Escape"});
  EXPECT_TRUE(Shows(ShowsGameOver));
  pane().Keys({"n", "Enter"});
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), 0);
}

TEST_F(Play, SpaceWithoutAltKeysFiresNothing) {
  Launch({.arguments = {"--mute", "--fps", "20"}});
  ASSERT_TRUE(GoToPlayfield());
  // Space goes first; by the time the sight has crossed to the right edge
  // (eight frames), a torpedo it had fired would still be climbing.
  pane().Keys({"Space", "Right"});
  bool fired = false;
  EXPECT_TRUE(Eventually([&] {
    const Picture picture = pane().Capture();
    fired = fired || TorpedoColumn(picture) != 0 || !SightArmed(picture);
    return SightColumn(picture) == 67;
  }));
  EXPECT_FALSE(fired);
  QuitFromPlayfield();
}

TEST_F(Play, TypedTextReachesTheAnswer) {
  Launch({.arguments = {"--mute", "--fps", "20"}});
  ASSERT_TRUE(GoToPlayfield());
  pane().Keys({"F1"});
  ASSERT_TRUE(Shows(ShowsGameOver));
  // UTF-8 in, code page 437 on the screen; a character it lacks is dropped;
  // Home, End and Delete edit the line; the keypad gives digits.
  pane().Type("né€");
  pane().Keys({"KP7", "Home", "x", "End", "BSpace", "Home", "DC"});
  EXPECT_TRUE(Eventually([&] { return pane().Capture().RowText(2) == "  try again? (Y/N)? né"; }));
  pane().Keys({"Enter"});
  ASSERT_TRUE(game().Ended());
  EXPECT_EQ(game().status(), 0);
}

}  // namespace
}  // namespace korvand::e2e

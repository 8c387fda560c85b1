/*
 * Checks how PC text colours become a terminal's. SwapRedAndBlue is tested on its own against a
 * table, then MapColour through tables of foreground, background and number of terminal colours,
 * and finally a rule ties the blinking foregrounds to the steady ones.
 */
#include "hosts/terminal/colours.h"

#include <gtest/gtest.h>

namespace korvand::hosts {
namespace {

// Bit 0 is blue on the PC and red in the terminal, bit 2 the reverse, while green and brightness
// stay: 3 (0011) becomes 6 (0110), and 5 has both bits set and stays 5.
TEST(SwapRedAndBlue, TradesBitsZeroAndTwo) {
  // PC order: black blue green cyan red magenta brown grey; the terminal's:
  // black red green yellow blue magenta cyan white; bright ones likewise.
  const int terminal_of_pc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc)
    EXPECT_EQ(SwapRedAndBlue(pc), terminal_of_pc[pc]) << "colour " << pc;
}

// Foregrounds run from 0 to 31, where 16 and up ask for blinking. In `expected` the two flags are
// bold, then blink.
struct Mapping {
  int foreground;
  int background;
  int terminal_colours;
  TerminalColour expected;
};

class ColourMapping : public ::testing::TestWithParam<Mapping> {};

TEST_P(ColourMapping, GivesTheTerminalsColour) {
  const Mapping& m = GetParam();
  EXPECT_EQ(MapColour(m.foreground, m.background, m.terminal_colours), m.expected);
}

// 27 is 16 + 11: the 16 turns into the blink flag, and 11 (1011) swaps to 14 (1110).
INSTANTIATE_TEST_SUITE_P(
    SixteenColours, ColourMapping,
    ::testing::Values(
        // grey, bright white, and 27: blinking light cyan, not yellow
        Mapping{7, 0, 256, {7, 0, false, false}}, Mapping{15, 0, 256, {15, 0, false, false}},
        Mapping{27, 0, 256, {14, 0, false, true}}, Mapping{27, 0, 16, {14, 0, false, true}},
        Mapping{1, 0, 256, {4, 0, false, false}}, Mapping{4, 0, 256, {1, 0, false, false}},
        Mapping{6, 0, 256, {3, 0, false, false}}, Mapping{9, 0, 256, {12, 0, false, false}},
        Mapping{16, 0, 256, {0, 0, false, true}}, Mapping{31, 0, 256, {15, 0, false, true}}));

// With eight colours the brightness bit can't stay in the number: 27 swaps to 14 as before, then
// splits into colour 6 and bold.
INSTANTIATE_TEST_SUITE_P(
    EightColours, ColourMapping,
    ::testing::Values(
        // the bright eight as bold
        Mapping{7, 0, 8, {7, 0, false, false}}, Mapping{15, 0, 8, {7, 0, true, false}},
        Mapping{27, 0, 8, {6, 0, true, true}}, Mapping{8, 0, 8, {0, 0, true, false}},
        Mapping{9, 0, 8, {4, 0, true, false}}, Mapping{3, 0, 8, {6, 0, false, false}}));

// Backgrounds lose their brightness bit even with 256 colours: 9 gives the same 4 as 1, and 8
// gives black without setting bold.
INSTANTIATE_TEST_SUITE_P(Backgrounds, ColourMapping,
                         ::testing::Values(Mapping{7, 1, 256, {7, 4, false, false}},
                                           Mapping{7, 9, 256, {7, 4, false, false}},
                                           Mapping{7, 8, 8, {7, 0, false, false}},
                                           Mapping{7, 6, 8, {7, 3, false, false}}));

TEST(ColourMappingRule, BlinkingFormsShowTheirBaseColour) {
  for (int colours : {8, 256}) {
    for (int fg = 0; fg < 16; ++fg) {
      TerminalColour steady = MapColour(fg, 0, colours);
      const TerminalColour blinking = MapColour(fg + 16, 0, colours);
      EXPECT_FALSE(steady.blink);
      EXPECT_TRUE(blinking.blink);
      // Sets the one field that may differ, so that the comparison covers the rest of the struct.
      steady.blink = true;
      EXPECT_EQ(blinking, steady) << "foreground " << fg << " on " << colours << " colours";
    }
  }
}

}  // namespace
}  // namespace korvand::hosts

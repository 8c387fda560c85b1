// The renderer's bytes for a change of picture, against terminal
// descriptions written out here: exactly the expected bytes for a few
// changes, the shortest cursor moves, and many random pictures played into
// a terminal in memory that must end up showing each of them.
#include "hosts/terminal/picture_encoder.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "hosts/terminal/colours.h"
#include "hosts/terminal/glyph_bytes.h"
#include "hosts/terminal/glyphs.h"
#include "hosts/terminal/picture_maker.h"
#include "tests/hosts/screen_models.h"
#include "tests/hosts/terminal/fake_terminal.h"

namespace korvand::hosts {
namespace {

using platform::Cell;
using platform::Screen;

bool AllUnicode(char32_t) {
  return true;
}
bool NoUnicode(char32_t) {
  return false;
}

// The renderer's parts for one terminal, as the screen puts them together.
struct Renderer {
  explicit Renderer(TerminalCodes terminal, int rows = 25, int columns = 80,
                    bool (*shows)(char32_t) = AllUnicode)
      : codes(std::move(terminal)),
        glyphs(MakeGlyphBytes(shows)),
        maker(glyphs, codes.HasColours() ? codes.colours : 8,
              PictureMaker::Blanks::kOnlyTheirBackground),
        encoder(codes, glyphs, maker.Blank()) {
    encoder.SetSize(rows, columns);
  }
  ShownPicture Picture(const Screen& model) const {
    ShownPicture picture;
    maker.Make(model, picture);
    return picture;
  }
  std::string Full(const Screen& model) {
    std::string out;
    encoder.Full(Picture(model), out);
    return out;
  }
  std::string Change(const Screen& before, const Screen& after) {
    std::string out;
    encoder.Change(Picture(before), Picture(after), out);
    return out;
  }

  TerminalCodes codes;
  GlyphBytes glyphs;
  PictureMaker maker;
  PictureEncoder encoder;
};

constexpr std::uint8_t kTorpedo = 0xBA;  // ║
constexpr int kCyan = 3, kBrightWhite = 15, kBlinkingLightCyan = 27;

struct ExactChange {
  const char* name;
  TerminalCodes (*codes)();
  std::function<void(Screen&)> before;  // each on the water
  std::function<void(Screen&)> after;
  std::string expected;
};

void PrintTo(const ExactChange& change, std::ostream* out) {
  *out << change.name;
}

class ExactBytes : public ::testing::TestWithParam<ExactChange> {};

TEST_P(ExactBytes, ForAChange) {
  const ExactChange& c = GetParam();
  Renderer renderer(c.codes());
  Screen before = Water(), after = Water();
  c.before(before);
  c.after(after);
  renderer.Full(before);  // known from here on: the cursor is not
  EXPECT_EQ(renderer.Change(before, after), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ExactBytes,
    ::testing::Values(
        // One move, then a blank in the colour left over and the ship in its
        // own, which the pen still has.
        ExactChange{"ShipOneColumnRight", SixteenColourCodes,
                    [](Screen& s) { Write(s, 5, 10, "<=>", kCyan); },
                    [](Screen& s) { Write(s, 5, 11, "<=>", kCyan); }, "\x1b[5;10H <=>"},
        ExactChange{"ShipInAnotherColour", SixteenColourCodes,
                    [](Screen& s) { Write(s, 5, 10, "<=>", kCyan); },
                    [](Screen& s) { Write(s, 5, 11, "<=>", kBrightWhite); },
                    "\x1b[5;10H \x1b[97m<=>"},
        // The torpedo two rows up, and its old cell two rows down and one
        // back: no scrolling, two cells written.
        ExactChange{"TorpedoClimbs", SixteenColourCodes,
                    [](Screen& s) {
                      s.at(22, 40) = Cell{kTorpedo, kBrightWhite, 0};
                    },
                    [](Screen& s) {
                      s.at(20, 40) = Cell{kTorpedo, kBrightWhite, 0};
                    },
                    "\x1b[20;40H║\x1b[2B\b "},
        // Bright as bold on eight colours, and bold off alone.
        ExactChange{"TorpedoClimbsInBold", EightColourCodes,
                    [](Screen& s) {
                      s.at(22, 40) = Cell{kTorpedo, kBrightWhite, 0};
                      Write(s, 25, 1, "x", 7);  // drawn last, in grey
                    },
                    [](Screen& s) {
                      s.at(20, 40) = Cell{kTorpedo, kBrightWhite, 0};
                      s.at(22, 40) = Cell{kTorpedo, 7, 0};
                      Write(s, 25, 1, "x", 7);
                    },
                    "\x1b[20;40H\x1b[1m║\x1b[2B\b\x1b[22m║"},
        // A blank shows only its background: it takes no colour change, and
        // one in another foreground is no change at all.
        ExactChange{"BlankInAnyForeground", SixteenColourCodes,
                    [](Screen& s) {
                      s.at(22, 40) = Cell{kTorpedo, kBrightWhite, 0};
                      Write(s, 5, 10, "   ", kCyan);
                    },
                    [](Screen& s) {
                      Write(s, 5, 10, "   ", kBrightWhite);
                      s.at(20, 40) = Cell{kTorpedo, kBrightWhite, 0};
                    },
                    "\x1b[20;40H║\x1b[2B\b "},
        // Colour and blink in one sequence, and blink off with the colour;
        // a blank after it, blinking or not, shows the same.
        ExactChange{"ClockStartsBlinking", SixteenColourCodes,
                    [](Screen& s) { Write(s, 1, 30, "10s", kBrightWhite); },
                    [](Screen& s) {
                      Write(s, 1, 30, "9", kBlinkingLightCyan);
                      Write(s, 1, 31, " ", 7);
                      Write(s, 1, 32, "s", 7);
                    },
                    "\x1b[1;30H\x1b[96;5m9 \x1b[25;37ms"},
        // Where only the reset ends an attribute, both colours follow it.
        ExactChange{"ClockStartsBlinkingWithOnlyTheReset", ResetOnlyCodes,
                    [](Screen& s) { Write(s, 1, 30, "10s", kBrightWhite); },
                    [](Screen& s) {
                      Write(s, 1, 30, "9", kBlinkingLightCyan);
                      Write(s, 1, 31, " ", 7);
                      Write(s, 1, 32, "s", 7);
                    },
                    "\x1b[1;30H\x1b[96;5m9 \x1b[m\x0f\x1b[37;40ms"},
        // An unchanged cell between two changes is written again: one
        // byte against the three of a move.
        ExactChange{"ShortGapWrittenAgain", SixteenColourCodes,
                    [](Screen& s) { Write(s, 1, 10, "axb", 7); },
                    [](Screen& s) { Write(s, 1, 10, "1x2", 7); }, "\x1b[1;10H1x2"},
        ExactChange{"LongGapMovedOver", SixteenColourCodes,
                    [](Screen& s) { Write(s, 1, 10, "axxxxxxxb", 7); },
                    [](Screen& s) { Write(s, 1, 10, "1xxxxxxx2", 7); }, "\x1b[1;10H1\x1b[7C2"},
        // A tab stop past the gap, and one step back.
        ExactChange{"GapMovedOverByATab", SixteenColourCodes,
                    [](Screen& s) { Write(s, 1, 10, "axxxxxb", 7); },
                    [](Screen& s) { Write(s, 1, 10, "1xxxxx2", 7); }, "\x1b[1;10H1\t\b2"},
        // Written again in its own colour, which the next run needs too, the
        // gap costs less than the move over it.
        ExactChange{"GapWrittenAgainInItsOwnColour", SixteenColourCodes,
                    [](Screen& s) {
                      Write(s, 1, 10, "a", 7);
                      Write(s, 1, 11, "xb", kCyan);
                    },
                    [](Screen& s) {
                      Write(s, 1, 10, "1", 7);
                      Write(s, 1, 11, "x2", kCyan);
                    },
                    "\x1b[1;10H\x1b[37m1\x1b[36mx2"},
        // Written again, the gap would need a colour change and back.
        ExactChange{"GapInAnotherColourMovedOver", SixteenColourCodes,
                    [](Screen& s) {
                      Write(s, 1, 10, "a b", 7);
                      Write(s, 1, 11, "x", kCyan);
                    },
                    [](Screen& s) {
                      Write(s, 1, 10, "1 2", 7);
                      Write(s, 1, 11, "x", kCyan);
                    },
                    "\x1b[1;10H1\x1b[C2"},
        // The 40-column screen: a cell is two terminal columns.
        ExactChange{"DoubledCell", SixteenColourCodes, [](Screen& s) { s.width = 40; },
                    [](Screen& s) {
                      s.width = 40;
                      s.at(3, 5) = Cell{0xB0, 7, 0};  // ░, in both columns
                    },
                    "\x1b[3;9H\x1b[37m░░"},
        ExactChange{"NothingChanged", SixteenColourCodes,
                    [](Screen& s) { Write(s, 5, 10, "<=>", kCyan); },
                    [](Screen& s) { Write(s, 5, 10, "<=>", kCyan); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExactBytes, CursorShownOnlyWhenItsLookChanges) {
  Renderer renderer(SixteenColourCodes());
  renderer.Full(Water());
  std::string out;
  renderer.encoder.HideCursor(out);
  EXPECT_EQ(out, "\x1b[?25l");  // not known at first
  out.clear();
  renderer.encoder.HideCursor(out);
  EXPECT_EQ(out, "");
  renderer.encoder.ShowCursorAt(Position{23, 10}, out);
  // From the end of the last row: the column, then up a row.
  EXPECT_EQ(out, "\x1b[11G\x1bM\x1b[34h\x1b[?25h");
  out.clear();
  renderer.encoder.ShowCursorAt(Position{23, 11}, out);
  EXPECT_EQ(out, "\x1b[C");
}

TEST(ExactBytes, AFullPictureWritesEveryCellOnceWithoutAClear) {
  Renderer renderer(SixteenColourCodes());
  Screen screen = Water();
  Write(screen, 1, 3, "score", 7);
  const std::string full = renderer.Full(screen);
  EXPECT_EQ(full.find("\x1b[J"), std::string::npos);
  // Blanks ask for the background only.
  EXPECT_EQ(full.substr(0, 30), "\x1b[H\x1b[m\x0f\x1b[40m  \x1b[37mscore" + std::string(6, ' '));
  // The glyphs and those colours alone: each row runs on into the next
  // through the wrap.
  EXPECT_EQ(full.size(), std::string("\x1b[H\x1b[m\x0f\x1b[40m\x1b[37m").size() + 25 * 80);
}

TEST(ExactBytes, AFullPictureOnAWiderTerminalMovesToEachRow) {
  Renderer renderer(SixteenColourCodes(), 25, 96);
  const std::string full = renderer.Full(Water());
  // Cleared around it, the picture from column 8: a tab from each row's
  // start, down a row and back to its start from the end of the last.
  EXPECT_EQ(full.substr(0, 24), "\x1b[m\x0f\x1b[39;49m\x1b[H\x1b[J\t\x1b[40m");
  EXPECT_EQ(full.size(), 24 + 25 * 80 + 24 * std::string("\n\r\t").size());
}

TEST(ExactBytes, AFullPictureClearsWhereTheClearTakesTheBackground) {
  Renderer renderer(EightColourCodes());
  Screen screen = Water();
  Write(screen, 1, 3, "score", 7);
  // The two blanks before it written again: two bytes, against a move's four.
  EXPECT_EQ(renderer.Full(screen), "\x1b(B\x1b[m\x1b[40m\x1b[H\x1b[2J  \x1b[37mscore");
}

struct Move {
  std::optional<Position> from;
  Position to;
  std::string expected;
};

class ShortestMove : public ::testing::TestWithParam<Move> {};

TEST_P(ShortestMove, IsTheShortestForm) {
  CursorMoves moves(SixteenColourCodes());
  EXPECT_EQ(moves.Shortest(GetParam().from, GetParam().to), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, ShortestMove,
    ::testing::Values(
        Move{std::nullopt, {0, 0}, "\x1b[H"}, Move{std::nullopt, {4, 9}, "\x1b[5;10H"},
        Move{Position{4, 9}, {4, 9}, ""}, Move{Position{4, 9}, {4, 0}, "\r"},
        Move{Position{4, 9}, {4, 8}, "\b"}, Move{Position{4, 9}, {4, 7}, "\b\b"},
        Move{Position{4, 9}, {4, 2}, "\x1b[7D"}, Move{Position{4, 9}, {4, 60}, "\x1b[51C"},
        Move{Position{4, 9}, {5, 0}, "\r\n"}, Move{Position{3, 5}, {5, 0}, "\r\n\n"},
        Move{Position{4, 9}, {7, 9}, "\x1b[3B"}, Move{Position{4, 9}, {3, 9}, "\x1bM"},
        Move{Position{4, 9}, {6, 9}, "\x1b[2B"}, Move{Position{4, 9}, {20, 60}, "\x1b[21;61H"},
        Move{Position{4, 60}, {4, 1}, "\x1b[2G"},
        // Newlines where the column is set after them, or was 0.
        Move{Position{4, 9}, {6, 8}, "\n\n\r\t"}, Move{Position{4, 0}, {6, 0}, "\n\n"},
        Move{Position{4, 9}, {5, 33}, "\n\x1b[34G"},
        // Tab stops every 8 columns, forward and back.
        Move{Position{4, 9}, {4, 16}, "\t"}, Move{Position{4, 9}, {4, 31}, "\t\t\t\b"},
        Move{Position{4, 45}, {4, 40}, "\x1b[Z"}));

// Only the forms a terminal's description names: no tab stops where their
// width is not given, the reverse index where its up-a-row is longer, and
// no newline where moving down is a sequence of its own.
TEST(ShortestMove, UsesOnlyTheFormsTheTerminalHas) {
  TerminalCodes no_tab_stops = SixteenColourCodes();
  no_tab_stops.tab_width = 0;
  EXPECT_EQ(CursorMoves(no_tab_stops).Shortest(Position{4, 9}, Position{4, 16}), "\x1b[7C");
  EXPECT_EQ(CursorMoves(EightColourCodes()).Shortest(Position{4, 9}, Position{3, 9}), "\x1bM");
  TerminalCodes no_reverse_index = EightColourCodes();
  no_reverse_index.scroll_reverse.clear();
  EXPECT_EQ(CursorMoves(no_reverse_index).Shortest(Position{4, 9}, Position{3, 9}), "\x1b[A");
  TerminalCodes no_newline = SixteenColourCodes();
  no_newline.cursor_down = "\x1b[B";
  EXPECT_EQ(CursorMoves(no_newline).Shortest(Position{4, 0}, Position{5, 0}), "\x1b[B");
  EXPECT_EQ(CursorMoves(no_newline).Shortest(Position{4, 9}, Position{5, 9}), "\x1b[B");
}

TEST(ShortestMove, FromAWaitingWrapSetsTheColumnFirst) {
  CursorMoves moves(SixteenColourCodes());
  EXPECT_EQ(moves.ShortestAfterWrap(4, Position{4, 10}), "\x1b[11G");
  EXPECT_EQ(moves.ShortestAfterWrap(20, Position{19, 10}), "\x1b[11G\x1bM");
  EXPECT_EQ(moves.ShortestAfterWrap(4, Position{5, 0}), "\x1b[1G\n");
  EXPECT_EQ(moves.ShortestAfterWrap(4, Position{6, 10}), "\x1b[7;11H");
}

TEST(ShortestMoveWithoutRelativeForms, IsTheAddress) {
  TerminalCodes codes;
  codes.cursor_address = "\x1b[%i%p1%d;%p2%dH";
  CursorMoves moves(codes);
  EXPECT_EQ(moves.Shortest(Position{4, 9}, Position{4, 8}), "\x1b[5;9H");
  EXPECT_EQ(moves.Shortest(Position{4, 9}, Position{0, 0}), "\x1b[1;1H");
  EXPECT_EQ(moves.Shortest(Position{4, 9}, Position{4, 9}), "");
}

// A terminal whose moves are longer than the few bytes kept for each: every
// move is made whole, the second time as the first.
TEST(ShortestMoveWithoutRelativeForms, KeepsNothingItWouldCut) {
  TerminalCodes codes;
  codes.cursor_address = "\x1b[%i%p1%d;%p2%dH\x1b[?25l\x1b[?12l";
  codes.column_address = "\x1b[%i%p1%dG\x1b[?25l\x1b[?12l";
  CursorMoves moves(codes);
  for (int time = 0; time < 2; ++time) {
    EXPECT_EQ(moves.Shortest(std::nullopt, Position{12, 40}), "\x1b[13;41H\x1b[?25l\x1b[?12l");
    EXPECT_EQ(moves.Shortest(Position{12, 9}, Position{12, 40}), "\x1b[41G\x1b[?25l\x1b[?12l");
    EXPECT_EQ(moves.ShortestAfterWrap(12, Position{12, 30}), "\x1b[31G\x1b[?25l\x1b[?12l");
  }
}

// What the fake terminal must show for `picture`, from `origin`: its glyphs
// and colours (of a blank, only its background).
::testing::AssertionResult Shows(const FakeTerminal& terminal, const ShownPicture& picture,
                                 int rows, bool (*shows)(char32_t), Position origin) {
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < kPictureColumns; ++col) {
      const ShownCell& want = picture[row][col];
      const FakeCell& got = terminal.At(origin.row + row, origin.col + col);
      const char32_t glyph = Cp437ToUnicode(want.code);
      const char32_t expected = shows(glyph) ? glyph : Cp437ToAscii(want.code);
      const bool blank = want.colour.foreground == kAnyForeground;
      if (got.glyph != expected || got.background != want.colour.background ||
          (!blank && (got.foreground != want.colour.foreground || got.bold != want.colour.bold ||
                      got.blink != want.colour.blink)))
        return ::testing::AssertionFailure()
               << "cell " << row << "," << col << ": glyph " << static_cast<int>(got.glyph)
               << " colour " << got.foreground << "/" << got.background << " for glyph "
               << static_cast<int>(expected) << " colour " << want.colour.foreground << "/"
               << want.colour.background;
    }
  }
  return ::testing::AssertionSuccess();
}

struct Terminal {
  const char* name;
  TerminalCodes (*codes)();
  int rows, columns;
  bool (*shows)(char32_t);
};

void PrintTo(const Terminal& terminal, std::ostream* out) {
  *out << terminal.name;
}

class RandomPictures : public ::testing::TestWithParam<Terminal> {};

// A game's pictures change a few cells at a time, now and then many, and
// switch between 40 and 80 columns; a resize draws in full again.
TEST_P(RandomPictures, EachIsShownExactly) {
  const Terminal& t = GetParam();
  Renderer renderer(t.codes(), t.rows, t.columns, t.shows);
  FakeTerminal terminal(t.rows, t.columns, renderer.codes.back_colour_erase,
                        renderer.codes.eat_newline_glitch);
  std::mt19937 rng(2718);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  };
  const auto random_cell = [&] {
    // Mostly the few colours of play, so runs share colours as in a game.
    const int fg = pick(0, 3) == 0 ? pick(0, 31) : std::array{7, 15, 27, 3}[pick(0, 3)];
    return Cell{static_cast<std::uint8_t>(pick(0, 255)), static_cast<std::uint8_t>(fg),
                static_cast<std::uint8_t>(pick(0, 5) == 0 ? pick(0, 7) : 0)};
  };
  const int rows = std::min(t.rows, kPictureRows);
  const Position origin{(t.rows - rows) / 2, (t.columns - kPictureColumns) / 2};
  ASSERT_EQ(renderer.encoder.Origin(), origin) << "the picture in the terminal's middle";
  Screen model = Water();
  ShownPicture shown = renderer.Picture(model);
  std::string out;
  renderer.encoder.Full(shown, out);
  terminal.Feed(out);
  ASSERT_TRUE(Shows(terminal, shown, rows, t.shows, origin));
  // Around the picture the terminal is cleared: black where its clear takes
  // the background, else in its own.
  const int cleared = renderer.codes.back_colour_erase ? 0 : -1;
  for (int row = 0; row < t.rows; ++row) {
    for (int col = 0; col < t.columns; ++col) {
      const bool inside = row >= origin.row && row < origin.row + rows && col >= origin.col &&
                          col < origin.col + kPictureColumns;
      if (inside)
        continue;
      ASSERT_EQ(terminal.At(row, col).glyph, U' ') << "around the picture, " << row << "," << col;
      ASSERT_EQ(terminal.At(row, col).background, cleared)
          << "around the picture, " << row << "," << col;
    }
  }

  for (int picture = 0; picture < 400; ++picture) {
    if (pick(0, 40) == 0)
      model.width = model.width == 80 ? 40 : 80;
    const int changes = pick(0, 10) == 0 ? pick(20, 400) : pick(0, 8);
    for (int i = 0; i < changes; ++i)
      model.at(pick(1, kPictureRows), pick(1, model.width)) = random_cell();
    const ShownPicture next = renderer.Picture(model);
    out.clear();
    if (pick(0, 50) == 0)
      renderer.encoder.Full(next, out);
    else
      renderer.encoder.Change(shown, next, out);
    const bool cursor = pick(0, 3) == 0;
    const Position at{pick(0, rows - 1), pick(0, kPictureColumns - 1)};
    if (cursor)
      renderer.encoder.ShowCursorAt(at, out);
    else
      renderer.encoder.HideCursor(out);
    terminal.Feed(out);
    shown = next;
    ASSERT_TRUE(Shows(terminal, shown, rows, t.shows, origin)) << "picture " << picture;
    ASSERT_TRUE(terminal.faults().empty()) << terminal.faults().front();
    ASSERT_EQ(terminal.cursor_visible(), cursor);
    if (cursor) {
      ASSERT_EQ(terminal.cursor_row(), origin.row + at.row);
      ASSERT_EQ(terminal.cursor_col(), origin.col + at.col);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RandomPictures,
    ::testing::Values(Terminal{"SixteenColours", SixteenColourCodes, 25, 80, AllUnicode},
                      Terminal{"OnlyTheResetEndsAttributes", ResetOnlyCodes, 25, 80, AllUnicode},
                      Terminal{"EightColoursClearTakesBackground", EightColourCodes, 25, 80,
                               AllUnicode},
                      Terminal{"TwentyFourRows", SixteenColourCodes, 24, 80, AllUnicode},
                      Terminal{"Larger", SixteenColourCodes, 30, 100, AllUnicode},
                      Terminal{"LargerClearTakesBackground", EightColourCodes, 30, 100, AllUnicode},
                      Terminal{"OneColumnWider", SixteenColourCodes, 26, 81, AllUnicode},
                      Terminal{"WiderByAnOddCount", SixteenColourCodes, 25, 87, AllUnicode},
                      Terminal{"AsciiStandIns", SixteenColourCodes, 25, 80, NoUnicode}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvand::hosts

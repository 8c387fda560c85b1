#include "tests/soak/screen_checks.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace korvand::soak {

namespace {

constexpr std::uint8_t kBlank = 32;
constexpr std::uint8_t kTorpedo = 186;    // ║
constexpr std::uint8_t kBottom = 220;     // ▄
constexpr std::uint8_t kLeftEdge = 221;   // ▌
constexpr std::uint8_t kCrosshair = 206;  // ╬
constexpr std::uint8_t kRightEdge = 222;  // ▐
// Eleven characters with the crosshair at offset 5: a sight at column 35 covers 35 to 45 and aims
// at column 40. The left + 4, + 5 and + 6 in CheckFrameEnd follow from this layout.
const char* const kSightArmed = "\xDC\xDC\xDC\xDC\xDD\xCE\xDE\xDC\xDC\xDC\xDC";
const char* const kSightEmpty = "\xDC\xDC\xDC\xDC\xDD \xDE\xDC\xDC\xDC\xDC";
// Indexed by kind and form, each less one. Forms 1 and 2 double as the headings; form 3 is as many
// blanks as the ship is long.
const char* const kShips[3][3] = {
    {"<Pt", "Pt>", "   "}, {"<Sub+", "+Sub>", "     "}, {"\\Tanker/", "\\Tanker/", "        "}};

bool IsLane(float row) {
  return row == 4 || row == 6 || row == 8 || row == 10;
}
// NaN fails, being unequal to itself, but an infinity passes; the range or fmod test beside each
// call turns that away.
bool IsWhole(float x) {
  return std::floor(x) == x;
}

// Collects the first problem found; later ones are not looked for.
class Findings {
 public:
  // The arguments are evaluated even when the message is then dropped, so a Cell or RowText among
  // them must name cells that exist.
  template <typename... Parts>
  void Fail(const Parts&... parts) {
    if (!first_.empty())
      return;
    std::ostringstream out;
    (out << ... << parts);
    first_ = out.str();
  }
  bool ok() const { return first_.empty(); }
  std::string take() { return std::move(first_); }

 private:
  std::string first_;
};

std::string Cell(const Screen& screen, int row, int col) {
  const auto& c = screen.at(row, col);
  std::ostringstream out;
  out << "(" << row << "," << col << ")=" << int{c.ch} << " fg " << int{c.fg} << " bg "
      << int{c.bg};
  return out.str();
}

bool ShowsText(const Screen& screen, int row, int col, const std::string& text) {
  // Tested before any cell is read, so a text running off the right edge counts as a mismatch.
  // Sixteen characters from column 3 end at 3 + 16 - 1 = 18.
  if (col < 1 || col + static_cast<int>(text.size()) - 1 > screen.width)
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast matters where char is signed: 0xDC would be -36 there and never equal 220.
    if (screen.at(row, col + static_cast<int>(i)).ch != static_cast<std::uint8_t>(text[i]))
      return false;
  }
  return true;
}

void ExpectText(Findings& f, const Screen& screen, int row, int col, const std::string& text,
                const char* what) {
  if (!ShowsText(screen, row, col, text))
    f.Fail(what, ": row ", row, " from column ", col, " shows [",
           RowText(screen, row, col, col + static_cast<int>(text.size()) - 1), "], not [", text,
           "]");
}

void ExpectBlank(Findings& f, const Screen& screen, int row, int from, int to, const char* what) {
  for (int col = from; col <= to; ++col) {
    if (screen.at(row, col).ch != kBlank) {
      f.Fail(what, ": ", Cell(screen, row, col), " should be blank");
      return;
    }
  }
}

void ExpectForeground(Findings& f, const Screen& screen, int row, int from, int to, int fg,
                      const char* what) {
  for (int col = from; col <= to; ++col) {
    if (screen.at(row, col).fg != fg) {
      f.Fail(what, ": ", Cell(screen, row, col), " should be in colour ", fg);
      return;
    }
  }
}

void ExpectBlackBackground(Findings& f, const Screen& screen) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    const auto& cells = screen.row(row);
    if (std::none_of(cells.begin(), cells.begin() + screen.width,
                     [](const platform::Cell& c) { return c.bg != 0; }))
      continue;
    for (int col = 1; col <= screen.width; ++col) {
      if (screen.at(row, col).bg != 0)
        f.Fail("background: ", Cell(screen, row, col), " is not on black");
    }
  }
}

// A whole number as the console prints it: a blank for the sign, the
// digits, a blank.
std::string AsPrinted(float number) {
  std::string text(1, ' ');
  text += ScoreDigits(number);
  text += ' ';
  return text;
}

// Row 1 from column 10: the score as the game writes it there; then blank
// up to "Time".
void ExpectScore(Findings& f, const Screen& screen, float score) {
  int end = 10;
  // A game opens with a bare 0 in column 10. A later score has its sign blank in that column,
  // which wipes the 0.
  if (score == 0) {
    ExpectText(f, screen, 1, 10, "0", "starting score");
  } else {
    const std::string text = AsPrinted(score);
    ExpectText(f, screen, 1, 10, text, "score");
    // The last column of the text, closing blank included: 700 fills columns 10 to 14, which
    // leaves 15 to 19 to be blank.
    end = 9 + static_cast<int>(text.size());
  }
  ExpectForeground(f, screen, 1, 10, end, 15, "score colour");
  ExpectBlank(f, screen, 1, end + 1, 19, "top line between score and Time");
}

void ExpectTopLineLabels(Findings& f, const Screen& screen) {
  ExpectBlank(f, screen, 1, 1, 2, "top line start");
  ExpectText(f, screen, 1, 3, "score  ", "score label");
  ExpectForeground(f, screen, 1, 3, 9, 7, "score label colour");
  ExpectText(f, screen, 1, 20, "Time", "Time label");
  ExpectForeground(f, screen, 1, 20, 23, 7, "Time label colour");
  ExpectBlank(f, screen, 1, 24, 25, "top line after Time");
}

// CheckFrameEnd takes the ship's text from the SpriteTable it is given, so an altered table could
// still agree with the screen there. Comparing with the literals at a game's start covers that
// case.
void ExpectStartingTexts(Findings& f, const GameState& s, const SpriteTable& sprites) {
  if (s.sight_armed != kSightArmed)
    f.Fail("sight_armed is not the armed sight");
  if (s.sight_empty != kSightEmpty)
    f.Fail("sight_empty is not the empty sight");
  if (s.torpedo_shape != "\xBA")
    f.Fail("torpedo_shape is not character 186");
  for (int kind = 1; kind <= 3; ++kind) {
    for (int form = 1; form <= 3; ++form) {
      if (sprites.at(kind, form) != kShips[kind - 1][form - 1])
        f.Fail("ship text of kind ", kind, " form ", form, " is [", sprites.at(kind, form), "]");
    }
  }
}

}  // namespace

std::string RowText(const Screen& screen, int row, int from, int to) {
  std::string text;
  for (int col = from; col <= to && col <= screen.width; ++col)
    text += static_cast<char>(screen.at(row, col).ch);
  return text;
}

std::string ScoreDigits(float score) {
  // Going through long drops the decimals that to_string writes for a float: 700 gives "700", not
  // "700.000000".
  return std::to_string(static_cast<long>(score));
}

// The clock is compared with shown_time, not time_left, which has already fallen by the frame's
// 0.1 when the soak calls this. The ship's span must be worked out before the playfield pass,
// which skips those columns.
std::string CheckFrameEnd(const Screen& screen, const GameState& s, const SpriteTable& sprites,
                          float shown_time) {
  Findings f;
  if (screen.width != 80)
    f.Fail("play is not on the 80-column screen");
  if (screen.cursor_visible)
    f.Fail("the cursor shows during play");

  // The sight and the bottom line.
  if (!(s.sight_col >= 3 && s.sight_col <= 67 && IsWhole(s.sight_col) &&
        std::fmod(s.sight_col - 35, 4) == 0))
    f.Fail("sight_col ", s.sight_col, " is not 35 plus a multiple of 4 within 3 to 67");
  if (s.sight_step != 0 && s.sight_step != 4 && s.sight_step != -4)
    f.Fail("sight_step ", s.sight_step);
  // The columns below come from sight_col, so a value out of range must not get here. At 35 the
  // left edge is column 39, the crosshair 40 and the right edge 41.
  if (f.ok()) {
    const int left = static_cast<int>(s.sight_col);
    for (int col = 1; col <= 80; ++col) {
      const std::uint8_t ch = screen.at(23, col).ch;
      std::uint8_t want = kBottom;
      if (col == left + 4)
        want = kLeftEdge;
      if (col == left + 6)
        want = kRightEdge;
      // The crosshair's column may hold ╬ or a blank, for the armed and the empty sight; the other
      // columns have one right character each.
      if (col == left + 5 ? (ch != kCrosshair && ch != kBlank) : ch != want) {
        f.Fail("bottom line broken at ", Cell(screen, 23, col), " with the sight at ", left);
        break;
      }
    }
    ExpectForeground(f, screen, 23, 1, 80, 7, "bottom line colour");
  }

  // The top line.
  if (!(s.score >= 0 && IsWhole(s.score) && std::fmod(s.score, 100) == 0))
    f.Fail("score ", s.score, " is not a multiple of 100");
  // Each comparison adds 1 when true: a score of 6200 passes two limits and calls for a
  // bonus_count of 2.
  const float limits_reached = (s.score >= 3000) + (s.score >= 6000) + (s.score >= 9000);
  if (s.bonus_count != limits_reached)
    f.Fail("bonus_count ", s.bonus_count, " with score ", s.score);
  ExpectTopLineLabels(f, screen);
  ExpectScore(f, screen, s.score);
  const std::string clock = AsPrinted(std::floor(shown_time));
  ExpectText(f, screen, 1, 26, clock, "clock");
  // Colour is checked on the digits alone. A time of 59.9 prints as " 59 " in columns 26 to 29,
  // and 24 + 4 = 28 ends the check on the 9.
  ExpectForeground(f, screen, 1, 27, 24 + static_cast<int>(clock.size()), shown_time < 11 ? 27 : 15,
                   "clock colour");
  ExpectBlank(f, screen, 1, 26 + static_cast<int>(clock.size()), 80, "top line after the clock");

  // The torpedo: at most one glyph, and only where the torpedo is.
  if (s.torpedo_live != 0 && s.torpedo_live != 1)
    f.Fail("torpedo_live ", s.torpedo_live);
  // A torpedo starts in the crosshair's column, sight_col + 5, so sights at 3 to 67 give columns 8
  // to 72 in steps of 4. Row and column are not checked here while no torpedo is under way.
  if (s.torpedo_live == 1 &&
      !(s.torpedo_row >= 2 && s.torpedo_row <= 22 && std::fmod(s.torpedo_row, 2) == 0 &&
        s.torpedo_col >= 8 && s.torpedo_col <= 72 && std::fmod(s.torpedo_col - 8, 4) == 0))
    f.Fail("torpedo under way at row ", s.torpedo_row, " column ", s.torpedo_col);
  // The fleet: at most one ship, on its lane, as its text.
  if (s.ship_row != 1 && !IsLane(s.ship_row))
    f.Fail("ship_row ", s.ship_row);
  // An empty span: with no ship on a lane, the playfield pass excuses no column.
  int ship_from = 0, ship_to = -1;
  if (f.ok() && IsLane(s.ship_row)) {
    const bool kind_ok = s.ship_kind == 1 || s.ship_kind == 2 || s.ship_kind == 3;
    const bool heading_ok = s.ship_heading == 1 || s.ship_heading == 2;
    // Kind and heading index the SpriteTable below and ship_col is cast to int, so all three are
    // checked first.
    if (!kind_ok || !heading_ok || !(s.ship_col >= 3 && s.ship_col <= 70) || !IsWhole(s.ship_col)) {
      f.Fail("ship kind ", s.ship_kind, " heading ", s.ship_heading, " at column ", s.ship_col);
    } else {
      // Kinds 1, 2 and 3 move 3, 2 and 1 columns a step; heading 1 is leftward, hence the negative
      // step.
      const float speed = 4 - s.ship_kind;
      if (s.ship_step != (s.ship_heading == 1 ? -speed : speed))
        f.Fail("ship_step ", s.ship_step, " for kind ", s.ship_kind, " heading ", s.ship_heading);
      const std::string& text = sprites.at(s.ship_kind, s.ship_heading);
      ship_from = static_cast<int>(s.ship_col);
      ship_to = ship_from + static_cast<int>(text.size()) - 1;
      ExpectText(f, screen, static_cast<int>(s.ship_row), ship_from, text, "ship");
    }
  }

  // One pass over the playfield: the torpedo's glyphs, and nothing but the
  // ship's text besides them.
  int glyphs = 0;
  for (int row = 2; row <= 22; ++row) {
    const bool ship_here = row == s.ship_row;
    for (int col = 1; col <= 80; ++col) {
      const std::uint8_t ch = screen.at(row, col).ch;
      // The ship's own cells are skipped because ExpectText has already compared them one by one.
      if (ch == kBlank || (ship_here && col >= ship_from && col <= ship_to))
        continue;
      if (ch != kTorpedo) {
        f.Fail("stray character on the playfield: ", Cell(screen, row, col));
        continue;
      }
      ++glyphs;
      if (s.torpedo_live != 1 || row != s.torpedo_row || col != s.torpedo_col)
        f.Fail("torpedo glyph at ", Cell(screen, row, col), " with the torpedo ",
               s.torpedo_live == 1 ? "under way at row " : "ready, row ", s.torpedo_row, " column ",
               s.torpedo_col);
      if (screen.at(row, col).fg != 15)
        f.Fail("torpedo glyph not bright white: ", Cell(screen, row, col));
    }
  }
  if (glyphs > 1)
    f.Fail(glyphs, " torpedo glyphs on rows 2 to 22");
  // A torpedo's glyph is missing only where a ship's eraser wiped it.
  if (f.ok() && s.torpedo_live == 1 && s.torpedo_row <= 20 && glyphs == 0 &&
      s.ship_row != s.torpedo_row && s.ship_row != 1)
    f.Fail("the torpedo at row ", s.torpedo_row, " is not drawn and no ship moved off it");
  // Rows 1 and 23 have their own checks and the pass above ends at 22, so these two rows complete
  // the screen.
  ExpectBlank(f, screen, 24, 1, 80, "row 24");
  ExpectBlank(f, screen, 25, 1, 80, "row 25");
  ExpectBlackBackground(f, screen);
  return f.take();
}

std::string CheckFirstFrameStart(const Screen& screen, const GameState& s,
                                 const SpriteTable& sprites) {
  Findings f;
  ExpectStartingTexts(f, s, sprites);
  if (s.sight_col != 35)
    f.Fail("sight_col ", s.sight_col, " at the start");
  if (s.sight_step != 0 && s.sight_step != 4 && s.sight_step != -4)
    f.Fail("sight_step ", s.sight_step, " at the start");
  if (s.ship_row != 1)
    f.Fail("ship_row ", s.ship_row, " at the start");
  // The soak expects random_arg to be one more than the number of ships entered so far, so 1 means
  // none yet.
  if (s.random_arg != 1)
    f.Fail("random_arg ", s.random_arg, " at the start");
  if (s.time_left != 60)
    f.Fail("time_left ", s.time_left, " at the start");
  if (s.score != 0)
    f.Fail("score ", s.score, " at the start");
  if (s.bonus_count != 0)
    f.Fail("bonus_count ", s.bonus_count, " at the start");
  // Ready with the armed sight, or fired by F10 after the sight was set.
  const bool ready = s.torpedo_live == 0 && s.sight_shape == s.sight_armed;
  // A shot this early has not moved yet: it is still on row 22, in the crosshair's column 35 + 5 =
  // 40, and the sight is already empty.
  const bool fired = s.torpedo_live == 1 && s.torpedo_row == 22 && s.torpedo_col == 40 &&
                     s.sight_shape == s.sight_empty;
  if (!ready && !fired)
    f.Fail("torpedo at the start: live ", s.torpedo_live, " row ", s.torpedo_row, " column ",
           s.torpedo_col, ", sight ", s.sight_shape == s.sight_armed ? "armed" : "not armed");

  if (screen.width != 80)
    f.Fail("a game starts on a screen ", screen.width, " columns wide");
  ExpectTopLineLabels(f, screen);
  ExpectScore(f, screen, 0);
  // No clock has been drawn yet, so its place is blank although time_left is already 60.
  ExpectBlank(f, screen, 1, 26, 80, "top line before the first clock");
  for (int row = 2; row <= 25; ++row) {
    if (row == 23)
      continue;
    ExpectBlank(f, screen, row, 1, 80, "the cleared playfield");
  }
  for (int col = 1; col <= 80; ++col) {
    if (screen.at(23, col).ch != kBottom || screen.at(23, col).fg != 7)
      f.Fail("bottom line before the first frame: ", Cell(screen, 23, col));
  }
  ExpectBlackBackground(f, screen);
  return f.take();
}

std::string CheckGameOverQuestion(const Screen& screen, const GameState& s) {
  Findings f;
  const std::string score = "Your score was  " + ScoreDigits(s.score) + " ";
  ExpectText(f, screen, 1, 1, score, "final score");
  ExpectBlank(f, screen, 1, static_cast<int>(score.size()) + 1, screen.width,
              "row 1 after the score");
  ExpectBlank(f, screen, 2, 1, 2, "row 2 before the question");
  ExpectText(f, screen, 2, 3, "try again? (Y/N)", "question");
  ExpectBlank(f, screen, 2, 19, screen.width, "row 2 after the question");
  for (int row = 3; row <= 25; ++row)
    ExpectBlank(f, screen, row, 1, screen.width, "the game-over screen");
  // The first cell sets the colour that both texts must share. The three accepted values are the
  // ones CheckFrameEnd expects in the top line.
  const int fg = screen.at(1, 1).fg;
  if (fg != 7 && fg != 15 && fg != 27)
    f.Fail("game-over texts in colour ", fg);
  // Stops one column short of the text's end, leaving out the blank after the digits.
  ExpectForeground(f, screen, 1, 1, static_cast<int>(score.size()) - 1, fg, "final score colour");
  ExpectForeground(f, screen, 2, 3, 18, fg, "question colour");
  ExpectBlackBackground(f, screen);
  return f.take();
}

}  // namespace korvand::soak

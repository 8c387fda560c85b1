/*
 * Recognises the game's screens, and what moves on them, by fixed texts and glyphs in a Picture.
 * Rows and columns count from 1, which leaves 0 free to mean that a glyph was not found. The rows
 * tested here are those of the game's own 80 x 25 area, so the capture of a larger pane has to go
 * through GameWindow first.
 */
#include "tests/support/screen_landmarks.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace korvand::test_support {

namespace {

constexpr int kLanes[] = {4, 6, 8, 10};
constexpr int kSightRow = 23;

}  // namespace

GamePlace GamePlaceIn(int columns, int rows) {
  constexpr int kRows = 25, kColumns = 80;
  // A pane of 100 x 40 gives top 40 - 25 = 15, halved to 7, plus 1 = 8, and left 10 + 1 = 11. In
  // one of 80 x 24 the differences come to 0, so the place is 1, 1 with 24 rows.
  return GamePlace{std::max(0, (rows - kRows) / 2) + 1, std::max(0, (columns - kColumns) / 2) + 1,
                   std::min(rows, kRows)};
}

Picture GameWindow(const Picture& pane, int columns) {
  const GamePlace place = GamePlaceIn(columns, pane.rows());
  return pane.Window(place.top, place.left, place.rows, 80);
}

bool ShowsTitle(const Picture& picture) {
  return picture.Contains("K O R V A N D") && picture.Contains("P R E S S");
}

bool ShowsInstructions(const Picture& picture) {
  return picture.RowText(3).find("Welcome to Kor-Vand (Version 1.0)") != std::string::npos &&
         picture.RowText(21).starts_with("           Press RETURN key to begin?");
}

bool ShowsPlayfield(const Picture& picture) {
  return picture.RowText(1).starts_with("  score  ") && picture.ColumnOf(1, "Time") != 0 &&
         SightColumn(picture) != 0;
}

bool ShowsGameOver(const Picture& picture) {
  return picture.RowText(1).starts_with("Your score was ") &&
         picture.RowText(2).starts_with("  try again? (Y/N)?");
}

bool ShowsExplosion(const Picture& picture) {
  for (int lane : kLanes) {
    for (char32_t shade : {U'█', U'▓', U'▒', U'░'}) {
      if (picture.ColumnOf(lane, shade) != 0)
        return true;
    }
  }
  return false;
}

bool ShowsAnyOfTheGame(const Picture& picture) {
  for (const char* text : {"P R E S S", "Press RETURN", "score  ", "try again", "▄▄▄▄"}) {
    if (picture.Contains(text))
      return true;
  }
  return false;
}

bool BottomLineWhole(const Picture& picture) {
  // The row comes as code points, so 80 counts glyphs and not UTF-8 bytes.
  const std::u32string row = picture.Row(kSightRow);
  if (row.size() != 80)
    return false;
  for (char32_t glyph : row) {
    if (glyph != U'▄' && glyph != U'▌' && glyph != U'╬' && glyph != U'▐' && glyph != U' ')
      return false;
  }
  return true;
}

int SightColumn(const Picture& picture) {
  const int left_edge = picture.ColumnOf(kSightRow, U'▌');
  // A ▌ found in column 38 puts the sight's left end at 34. The crosshair that SightArmed looks
  // for is then at 39, just right of the ▌.
  return left_edge == 0 ? 0 : left_edge - 4;
}

bool SightArmed(const Picture& picture) {
  const int sight = SightColumn(picture);
  return sight != 0 && picture.At(kSightRow, sight + 5) == U'╬';
}

int TorpedoColumn(const Picture& picture) {
  // The scan goes from the top down, so of several torpedoes the highest is reported.
  for (int row = 2; row <= 22; ++row) {
    if (const int col = picture.ColumnOf(row, U'║'))
      return col;
  }
  return 0;
}

int ClockValue(const Picture& picture) {
  const std::string top = picture.RowText(1);
  const auto at = top.find("Time");
  // At least three characters must follow "Time" for a value to be read. With "Time 42" atoi
  // starts at the blank, skips it and gives 42.
  if (at == std::string::npos || top.size() < at + 7)
    return -1;
  return std::atoi(top.c_str() + at + 4);
}

std::optional<ShipSeen> ShipOnTheLanes(const Picture& picture) {
  struct Form {
    const char* text;
    int heading, speed;
  };
  static constexpr Form kForms[] = {
      {"<Pt", -1, 3}, {"Pt>", 1, 3}, {"<Sub+", -1, 2}, {"+Sub>", 1, 2}, {"\\Tanker/", 0, 1}};
  // Only one ship is returned: the uppermost lane with a match wins, and within a lane the earlier
  // form in kForms.
  for (int lane : kLanes) {
    for (const Form& form : kForms) {
      if (const int first = picture.ColumnOf(lane, form.text)) {
        const int length = static_cast<int>(std::char_traits<char>::length(form.text));
        // "<Sub+" has five characters, so when found in column 10 it covers 10 to 14.
        return ShipSeen{lane, first, first + length - 1, form.heading, form.speed};
      }
    }
  }
  return std::nullopt;
}

}  // namespace korvand::test_support

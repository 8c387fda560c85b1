// The bytes that take the terminal from one picture to the next: for each
// run of changed cells, the shorter of a cursor move to it (none where the
// cursor stands there already) and writing again the cells between, then
// the colour where it changes and the glyphs. It remembers where the
// cursor and the colour were left. On a terminal larger than the picture
// the picture stands in its middle: picture places become terminal places
// here and nowhere else.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/terminal/attribute_changes.h"
#include "hosts/terminal/cursor_moves.h"
#include "hosts/terminal/glyph_bytes.h"
#include "hosts/terminal/position.h"
#include "hosts/terminal/shown_picture.h"
#include "hosts/terminal/terminal_codes.h"

namespace korvand::hosts {

class PictureEncoder {
 public:
  PictureEncoder(const TerminalCodes& codes, const GlyphBytes& glyphs, ShownCell blank);

  // The terminal's size, and so the picture's place on it; the cursor's
  // place is no longer known.
  void SetSize(int rows, int columns);
  // Nothing about the terminal is known any more (after a suspend).
  void Forget();
  // The terminal place of the picture's top left cell.
  [[nodiscard]] Position Origin() const { return origin_; }

  // Each appends its bytes to `out`. The picture's rows past the
  // terminal's are left out.
  void Change(const ShownPicture& before, const ShownPicture& after, std::string& out);
  // The same for the picture's row `row` (0-based) alone: rows changed one
  // by one from the top draw what Change draws.
  void ChangeRow(int row, const ShownRow& before, const ShownRow& after, std::string& out);
  // `after` on a terminal whose contents are not known, the terminal's
  // cells around it cleared. However large the terminal, no more is sent
  // than the picture needs and one clear: beyond the picture, a terminal
  // whose clear leaves its own background shows that.
  void Full(const ShownPicture& after, std::string& out);
  // The terminal blank: the picture's cells in the blank's colour, the rest
  // cleared.
  void Blank(std::string& out);
  // Plain ASCII `text` from the terminal place `at`, in `colour`.
  void Text(Position at, std::string_view text, const TerminalColour& colour, std::string& out);

  void HideCursor(std::string& out);
  // The cursor shown on the picture's cell `at`.
  void ShowCursorAt(Position at, std::string& out);
  // The cursor to the terminal place `at`.
  void MoveCursorTo(Position at, std::string& out) { MoveTo(at, out); }
  // The terminal's own colours and no attributes.
  void ResetAttributes(std::string& out) { attributes_.Reset(out); }
  // The whole terminal cleared in its own colours (where it has no clear,
  // the picture's cells in the blank's colour).
  void ClearInOwnColours(std::string& out);

 private:
  using RowChanges = std::array<bool, kPictureColumns>;
  // Where the cursor is: a terminal place, and whether it stands past the
  // last column with the wrap waiting for the next glyph (on a terminal
  // that wraps so), which then goes to the start of the next row.
  struct Cursor {
    Position at;
    bool wrap_pending = false;
  };

  [[nodiscard]] Position OnTerminal(int row, int col) const {
    return Position{origin_.row + row, origin_.col + col};
  }
  [[nodiscard]] int PictureRowsShown() const;
  // The runs of the cells of `after` for which `changed(row, col)` holds,
  // asked once for each cell.
  template <typename Changed>
  void Runs(const ShownPicture& after, Changed changed, std::string& out);
  template <typename Changed>
  void RowRuns(int row, const ShownRow& after, Changed changed, std::string& out);
  void Row(int row, const ShownRow& cells, const RowChanges& changed, std::string& out);
  // To the picture's cell `col` of `row` before its run is drawn: by a
  // move, or by writing again the cells between, whichever costs less.
  void Reach(int row, int col, const ShownRow& cells, std::string& out);
  // The picture column from which the cells before `to` can be written
  // again to reach it, or nothing.
  [[nodiscard]] std::optional<int> RewritableFrom(Position to) const;
  void MoveTo(Position to, std::string& out);
  void Put(Position at, const ShownCell& cell, std::string& out);
  void Advance(Position written);
  [[nodiscard]] bool ClearTakesBackground() const;
  [[nodiscard]] bool LargerThanThePicture() const;
  // The cells a picture covers (those of them the terminal has), blank.
  void BlankThePicturesCells(std::string& out);

  const GlyphBytes& glyphs_;
  CursorMoves moves_;
  AttributeChanges attributes_;
  ShownCell blank_;
  std::string clear_screen_, cursor_invisible_, cursor_normal_;
  bool back_colour_erase_, auto_right_margin_, eat_newline_glitch_;
  int rows_ = kPictureRows;
  int columns_ = kPictureColumns;
  Position origin_;

  std::optional<Cursor> cursor_;        // nothing: not known
  std::optional<bool> cursor_visible_;  // nothing: not known
};

}  // namespace korvand::hosts

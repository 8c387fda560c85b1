// The bytes that take the terminal from one picture to the next: for each
// run of changed cells one cursor move (none where the cursor stands there
// already), the colour where it changes, then the glyphs. It remembers
// where the cursor and the colour were left, and a short gap of unchanged
// cells in the same colour is written again where that is shorter than
// the move over it.
#pragma once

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

  // The terminal's size; the cursor's place is no longer known.
  void SetSize(int rows, int columns);
  // Nothing about the terminal is known any more (after a suspend).
  void Forget();

  // Each appends its bytes to `out`. The picture's rows past the
  // terminal's are left out.
  void Change(const ShownPicture& before, const ShownPicture& after, std::string& out);
  // `after` on a terminal whose contents are not known, the terminal's
  // cells beyond it cleared. However large the terminal, no more is sent
  // than the picture needs and one clear: beyond the picture, a terminal
  // whose clear leaves its own background shows that.
  void Full(const ShownPicture& after, std::string& out);
  // The terminal blank: the picture's cells in the blank's colour, the rest
  // cleared.
  void Blank(std::string& out);
  // Plain ASCII `text` from `at`, in `colour`.
  void Text(Position at, std::string_view text, const TerminalColour& colour, std::string& out);

  void HideCursor(std::string& out);
  void ShowCursorAt(Position at, std::string& out);
  void MoveCursorTo(Position at, std::string& out) { MoveTo(at, out); }
  // The terminal's own colours and no attributes.
  void ResetAttributes(std::string& out) { attributes_.Reset(out); }
  // The whole terminal cleared in its own colours (where it has no clear,
  // the picture's cells in the blank's colour).
  void ClearInOwnColours(std::string& out);

 private:
  // The runs of the cells of `after` for which `changed(row, col)` holds.
  template <typename Changed>
  void Runs(const ShownPicture& after, Changed changed, std::string& out);
  void MoveTo(Position to, std::string& out);
  void Put(int row, int col, const ShownCell& cell, std::string& out);
  void Advance(int row, int col);
  bool WorthWritingAgain(const ShownRow& cells, int row, int from, int to);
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

  std::optional<Position> cursor_;      // nothing: not known
  std::optional<bool> cursor_visible_;  // nothing: not known
};

}  // namespace korvand::hosts

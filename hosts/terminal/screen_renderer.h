// The screen model as the bytes that draw it on a terminal: the rows the
// model's change record names are made into the picture's rows and compared
// with those the terminal shows, and only the cells that differ are drawn,
// with the fewest moves and colour changes; a model with no change since
// the last costs nothing. Where the terminal's contents are not known (at first, after a
// resize, a suspend or a redraw) the next picture is drawn in full. On a
// terminal larger than the picture, the picture stands in its middle and
// the rest is cleared. It only appends bytes to a string; writing them is
// the host's affair.
#pragma once

#include <memory>
#include <string>

#include "hosts/terminal/glyph_bytes.h"
#include "hosts/terminal/picture_encoder.h"
#include "hosts/terminal/picture_maker.h"
#include "hosts/terminal/position.h"
#include "hosts/terminal/shown_picture.h"
#include "hosts/terminal/terminal_codes.h"
#include "platform/screen.h"

namespace korvand::hosts {

class ScreenRenderer {
 public:
  static constexpr int kNeededColumns = 80;
  static constexpr int kNeededRows = 24;

  // For a terminal of `rows` by `columns` described by `codes`, which shows
  // a Unicode glyph where `shows(glyph)` (else its ASCII stand-in).
  ScreenRenderer(const TerminalCodes& codes, bool (*shows)(char32_t glyph), int rows, int columns);

  [[nodiscard]] int rows() const { return rows_; }
  [[nodiscard]] bool LargeEnough() const {
    return columns_ >= kNeededColumns && rows_ >= kNeededRows;
  }

  // Each appends its bytes to `out`.
  // What takes the terminal to `model`'s picture and cursor; nothing where
  // it shows them already.
  void Show(const platform::Screen& model, std::string& out);
  // A short centred request for a larger terminal, in place of the picture;
  // nothing where it shows already at this size.
  void ShowSizeRequest(std::string& out);
  // Before the terminal is given back: its own attributes, and the cursor
  // at the start of the last row. What it shows is not known afterwards.
  void GiveBack(std::string& out);
  // The whole terminal cleared in its own colours.
  void ClearInOwnColours(std::string& out);

  // The terminal's size changed: what it shows and where its cursor is are
  // no longer known.
  void Resized(int rows, int columns);
  // What the terminal shows is not known (it is to be drawn again).
  void ForgetPicture() { showing_ = Showing::kUnknown; }
  // Nothing about the terminal is known (after a suspend): its contents,
  // its cursor, its attributes.
  void ForgetAll();

 private:
  enum class Showing { kUnknown, kPicture, kSizeRequest };

  Position CursorPlace(const platform::Screen& model) const;

  GlyphBytes glyphs_;
  PictureMaker maker_;
  PictureEncoder encoder_;
  int rows_, columns_;
  Showing showing_ = Showing::kUnknown;
  std::unique_ptr<ShownPicture> shown_;  // the terminal's picture while showing_ is kPicture
  platform::ScreenMark seen_;            // the model as shown_ was made from it
  int seen_width_ = 0;
  ShownRow row_{};  // where a changed row is made
};

}  // namespace korvand::hosts

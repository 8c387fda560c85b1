/*
 * Keeps the terminal showing the current model or a request for a larger size. Show draws in full
 * unless showing_ is kPicture; otherwise it remakes the rows changed since seen_ and sends their
 * differences from shown_. Resized, ForgetAll, GiveBack and ClearInOwnColours set showing_ to
 * kUnknown, which makes the next Show a full one.
 */
#include "hosts/terminal/screen_renderer.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace korvand::hosts {

using platform::Screen;

// glyphs_ feeds maker_, and both feed encoder_, so the class must declare them in this order:
// members are built in the order of declaration.
ScreenRenderer::ScreenRenderer(const TerminalCodes& codes, bool (*shows)(char32_t glyph), int rows,
                               int columns)
    : glyphs_(MakeGlyphBytes(shows)),
      maker_(glyphs_, codes.HasColours() ? codes.colours : 8,
             PictureMaker::Blanks::kOnlyTheirBackground),
      encoder_(codes, glyphs_, maker_.Blank()),
      rows_(rows),
      columns_(columns),
      shown_(std::make_unique<ShownPicture>()) {
  encoder_.SetSize(rows, columns);
}

Position ScreenRenderer::CursorPlace(const Screen& model) const {
  Position place = CursorPlaceIn(model);
  // On 24 rows a cursor in picture row 24 is held at 23, the last row there is.
  place.row = std::min(place.row, std::max(0, rows_ - 1));
  return place;
}

void ScreenRenderer::Show(const Screen& model, std::string& out) {
  // Hiding comes before the drawing and showing after it, since drawing moves the cursor about.
  if (!model.cursor_visible)
    encoder_.HideCursor(out);
  if (showing_ != Showing::kPicture) {
    maker_.Make(model, *shown_);
    encoder_.Full(*shown_, out);
  } else if (model.ChangedSince(seen_) || model.width != seen_width_) {
    // Only the rows the model's record names are made and compared again.
    const bool every_row = model.width != seen_width_;
    for (int row = 0; row < kPictureRows; ++row) {
      if (!every_row && !model.RowChangedSince(row + 1, seen_))
        continue;
      maker_.MakeRow(model, row, row_);
      // The old row must still be in shown_ here; it is replaced only once the difference is out.
      encoder_.ChangeRow(row, (*shown_)[row], row_, out);
      (*shown_)[row] = row_;
    }
  }
  if (model.cursor_visible)
    encoder_.ShowCursorAt(CursorPlace(model), out);
  seen_ = model.mark();
  seen_width_ = model.width;
  showing_ = Showing::kPicture;
}

void ScreenRenderer::ShowSizeRequest(std::string& out) {
  // Resized sets showing_ to kUnknown, so a new size still gets its new text.
  if (showing_ == Showing::kSizeRequest)
    return;
  const std::array<std::string, 3> lines = {
      "Kor-Vand needs a terminal",
      "of at least " + std::to_string(kNeededColumns) + " x " + std::to_string(kNeededRows),
      "(now " + std::to_string(columns_) + " x " + std::to_string(rows_) + ")",
  };
  encoder_.HideCursor(out);
  encoder_.Blank(out);
  const TerminalColour grey = maker_.Grey();
  const int top = std::max(0, (rows_ - 3) / 2);
  for (int i = 0; i < 3 && top + i < rows_; ++i) {
    // A line of 25 characters on 31 columns starts at column 3; on 15 columns it is cut to 15 and
    // starts at 0.
    const int length = std::min(static_cast<int>(lines[i].size()), columns_);
    encoder_.Text(Position{top + i, std::max(0, (columns_ - length) / 2)},
                  std::string_view(lines[i]).substr(0, static_cast<std::size_t>(length)), grey,
                  out);
  }
  showing_ = Showing::kSizeRequest;
}

void ScreenRenderer::GiveBack(std::string& out) {
  encoder_.ResetAttributes(out);
  encoder_.MoveCursorTo(Position{rows_ - 1, 0}, out);
  ForgetAll();
}

void ScreenRenderer::ClearInOwnColours(std::string& out) {
  encoder_.ClearInOwnColours(out);
  showing_ = Showing::kUnknown;
}

void ScreenRenderer::Resized(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  encoder_.SetSize(rows, columns);
  showing_ = Showing::kUnknown;
}

void ScreenRenderer::ForgetAll() {
  encoder_.Forget();
  showing_ = Showing::kUnknown;
}

}  // namespace korvand::hosts

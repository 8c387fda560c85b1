/*
 * Tells screens apart by width first, then by fixed text at fixed cells; whatever matches no
 * landmark counts as play.
 */
#include "hosts/web/screen_name.h"

#include <string_view>

namespace korvand::hosts {

namespace {

constexpr int kTitleColumns = 40;

bool ShowsAt(const platform::Screen& model, int row, int col, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Colour is ignored; a 16-character text at column 3 is compared through column 18.
    if (model.at(row, col + static_cast<int>(i)).ch != static_cast<unsigned char>(text[i]))
      return false;
  }
  return true;
}

}  // namespace

const char* NameOfScreen(const platform::Screen& model) {
  if (model.width == kTitleColumns)
    return "title";
  if (ShowsAt(model, 3, 10, "Welcome to Kor-Vand"))
    return "instructions";
  if (ShowsAt(model, 2, 3, "try again? (Y/N)"))
    return "game-over";
  return "play";
}

}  // namespace korvand::hosts

#include <string>
#include <vector>

#include "game/operations.h"

namespace korvand::game {

namespace {

// The box is 39 characters wide: two frame characters each side and an
// inside of exactly 35, so the right frame always stands in columns 38, 39.
constexpr int kInside = 35;
const std::string kShade(1, '\xB0');     // ░
const std::string kVertical(1, '\xB3');  // │
const std::string kHorizontal = "\xC4";  // ─

std::string Repeat(const std::string& glyph, int times) {
  std::string text;
  for (int i = 0; i < times; ++i)
    text += glyph;
  return text;
}

std::string BoxRow(const std::string& inside) {
  return kShade + kVertical + inside + kVertical + kShade;
}

std::string Centred(int before, const std::string& words) {
  return std::string(before, ' ') + words + std::string(kInside - before - words.size(), ' ');
}

// The club's initials in block letters: '_' is a lower half block, '#' a
// full block; columns 3 to 37 of rows 9 to 13.
const char* const kLogo[] = {
    "      _____ _____ _____ _____      ", "        #   #     #     #          ",
    "        #   #___  #     #  __      ", "        #   #     #     #   #      ",
    "        #   #____ #____ #___#      ",
};

std::string LogoRow(const char* picture) {
  std::string inside(picture);
  for (char& c : inside) {
    if (c == '_')
      c = '\xDC';  // ▄
    if (c == '#')
      c = '\xDB';  // █
  }
  return BoxRow(inside);
}

std::vector<std::string> TitleRows() {
  const std::string empty = BoxRow(std::string(kInside, ' '));
  std::vector<std::string> rows = {
      Repeat(kShade, 39),
      kShade + "\xDA" + Repeat(kHorizontal, kInside) + "\xBF" + kShade,  // ┌ ┐
      empty,
      BoxRow(Centred(12, "4418-R.GAM")),
      BoxRow(Centred(13, "KORVAND")),
      empty,
      empty,
      BoxRow(Centred(1, "BROUGHT TO YOU BY THE MEMBERS OF")),
  };
  for (const char* picture : kLogo)
    rows.push_back(LogoRow(picture));
  rows.push_back(empty);
  rows.push_back(BoxRow(Centred(6, "Tor Edge Computer Guild")));
  rows.push_back(empty);
  rows.push_back(BoxRow("P.O. Box 4418, Tor Edge, Vandshire."));
  rows.push_back(empty);
  rows.push_back(kShade + "\xC0" + Repeat(kHorizontal, kInside) + "\xD9" + kShade);  // └ ┘
  rows.push_back(Repeat(kShade, 39));
  rows.push_back("");
  rows.push_back("       PRESS ANY KEY TO CONTINUE");
  return rows;
}

}  // namespace

void ShowTitle(Game& game) {
  for (const std::string& row : TitleRows())
    game.ConsolePrint(row, LineEnd::kYes);
  // Any key ends the wait, unseen; between passes the wait blocks.
  for (;;) {
    if (!game.KeyPoll().empty())
      return;
    game.KeyAwait();
  }
}

}  // namespace korvand::game

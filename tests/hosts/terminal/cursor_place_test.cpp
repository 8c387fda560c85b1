// Where the model's cursor stands in the picture, as every host places it:
// on the left half of a doubled cell, and on the last column after a write
// in it, on either width.
#include <gtest/gtest.h>

#include "hosts/terminal/picture_maker.h"

namespace korvand::hosts {
namespace {

TEST(CursorPlace, StandsOnItsCellInThePictureOfEitherWidth) {
  const struct {
    int width, row, col;
    Position place;
  } cases[] = {
      {80, 1, 1, {0, 0}},   {80, 25, 80, {24, 79}}, {80, 3, 81, {2, 79}},
      {40, 1, 1, {0, 0}},   {40, 12, 2, {11, 2}},   {40, 5, 40, {4, 78}},
      {40, 5, 41, {4, 78}}, {40, 0, 0, {0, 0}},     {80, 26, 1, {24, 0}},
  };
  for (const auto& c : cases) {
    platform::Screen model;
    model.width = c.width;
    model.cursor_row = c.row;
    model.cursor_col = c.col;
    const Position place = CursorPlaceIn(model);
    EXPECT_EQ(place, c.place) << c.width << " columns, cursor at " << c.row << "," << c.col << ": "
                              << place.row << "," << place.col;
  }
}

}  // namespace
}  // namespace korvand::hosts

#include "hosts/terminal/cursor_moves.h"

#include <cstddef>

#include "hosts/terminal/expand_capability.h"

namespace korvand::hosts {

namespace {

// A single step repeated is shortest for a few steps (two backspaces
// against "ESC [ 2 D"), never for many.
constexpr int kMostRepeats = 4;

// Only the moves within a picture come again and again; the rest (the
// last row of a huge terminal, a size request's place) are made afresh,
// so no size of terminal makes the caches grow.
constexpr int kCachedCounts = 128;

bool WithinThePicture(Position at) {
  return at.row >= 0 && at.row < kPictureRows && at.col >= 0 && at.col < kPictureColumns;
}

std::string Repeated(const std::string& step, int times) {
  std::string bytes;
  for (int i = 0; i < times; ++i)
    bytes += step;
  return bytes;
}

void Consider(std::vector<std::string>& options, std::string option) {
  if (!option.empty())
    options.push_back(std::move(option));
}

}  // namespace

std::string CursorMoves::Cached::operator()(int n) {
  if (n < 0 || n >= kCachedCounts)
    return ExpandCapability(code, {n});
  if (values.empty())
    values.resize(kCachedCounts);
  std::optional<std::string>& value = values[static_cast<std::size_t>(n)];
  if (!value)
    value = ExpandCapability(code, {n});
  return *value;
}

CursorMoves::CursorMoves(const TerminalCodes& codes)
    : cursor_home_(ExpandCapability(codes.cursor_home)),
      carriage_return_(ExpandCapability(codes.carriage_return)),
      cursor_right_(ExpandCapability(codes.cursor_right)),
      cursor_left_(ExpandCapability(codes.cursor_left)),
      cursor_up_(ExpandCapability(codes.cursor_up)),
      cursor_address_(codes.cursor_address),
      column_(codes.column_address),
      row_(codes.row_address),
      right_(codes.parm_right_cursor),
      left_(codes.parm_left_cursor),
      up_(codes.parm_up_cursor),
      down_(codes.parm_down_cursor) {}

std::string CursorMoves::Absolute(Position to) {
  if (to.row == 0 && to.col == 0 && !cursor_home_.empty())
    return cursor_home_;
  if (!WithinThePicture(to))
    return ExpandCapability(cursor_address_, {to.row, to.col});
  auto [at, made] = addresses_.try_emplace(to.row * kPictureColumns + to.col);
  if (made)
    at->second = ExpandCapability(cursor_address_, {to.row, to.col});
  return at->second;
}

std::string CursorMoves::Shortest(std::optional<Position> from, Position to) {
  std::string best = Absolute(to);
  if (!from)
    return best;
  if (*from == to)
    return {};
  const int down = to.row - from->row;
  const int right = to.col - from->col;

  // One vertical part and one horizontal part, each its own axis, so
  // either order gives the same place. A newline is left out as a move
  // down (the terminal's driver may add a carriage return to it), except
  // after a carriage return, where that changes nothing.
  std::vector<std::string> vertical, horizontal;
  if (down == 0) {
    vertical.emplace_back();
  } else if (down < 0) {
    if (-down <= kMostRepeats)
      Consider(vertical, Repeated(cursor_up_, -down));
    Consider(vertical, up_(-down));
    Consider(vertical, row_(to.row));
  } else {
    Consider(vertical, down_(down));
    Consider(vertical, row_(to.row));
  }
  if (right == 0) {
    horizontal.emplace_back();
  } else {
    if (to.col == 0)
      Consider(horizontal, carriage_return_);
    if (right > 0) {
      if (right <= kMostRepeats)
        Consider(horizontal, Repeated(cursor_right_, right));
      Consider(horizontal, right_(right));
    } else {
      if (-right <= kMostRepeats)
        Consider(horizontal, Repeated(cursor_left_, -right));
      Consider(horizontal, left_(-right));
    }
    Consider(horizontal, column_(to.col));
    if (to.col > 0 && !carriage_return_.empty()) {
      if (to.col <= kMostRepeats && !cursor_right_.empty())
        horizontal.push_back(carriage_return_ + Repeated(cursor_right_, to.col));
      if (!right_(to.col).empty())
        horizontal.push_back(carriage_return_ + right_(to.col));
    }
  }
  for (const std::string& v : vertical) {
    for (const std::string& h : horizontal) {
      if (v.size() + h.size() < best.size())
        best = v + h;
    }
  }
  if (down > 0 && down <= kMostRepeats && to.col == 0 && carriage_return_ == "\r") {
    std::string lines = "\r" + std::string(static_cast<std::size_t>(down), '\n');
    if (lines.size() < best.size())
      best = std::move(lines);
  }
  return best;
}

}  // namespace korvand::hosts

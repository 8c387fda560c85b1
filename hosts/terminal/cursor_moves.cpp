/*
 * Weighs the ways to move the cursor by their byte counts and writes out the shortest. A move
 * between known places pairs the ways down or up with the ways across and measures the pairs
 * against the absolute address; a move out of a pending wrap fixes the column first and weighs
 * only the rows. Ways hold views into the object's own strings, kept moves and scratch, so they
 * are good only within the call that made them, and the result is copied out.
 */
#include "hosts/terminal/cursor_moves.h"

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

}  // namespace

void CursorMoves::KeptMove::Keep(std::string_view bytes) {
  // The copy stops at kLongest but the size does not, so the caller checks the length first, as
  // Kept does.
  bytes.copy(bytes_.data(), kLongest);
  size_ = static_cast<std::uint8_t>(bytes.size());
}

void CursorMoves::Way::Add(std::string_view code, int times) {
  // Nothing checks the four-piece limit here; the longest way built, a return, tabs and then
  // steps, takes three.
  pieces[static_cast<std::size_t>(count++)] = Piece{code, times};
  size += code.size() * static_cast<std::size_t>(times);
}

void CursorMoves::Way::Add(const Way& way) {
  for (int i = 0; i < way.count; ++i)
    Add(way.pieces[static_cast<std::size_t>(i)].code,
        way.pieces[static_cast<std::size_t>(i)].times);
  // The flags stick: steps after a carriage return still end in a column that does not depend on
  // the start.
  sets_column = sets_column || way.sets_column;
  newline = newline || way.newline;
}

void CursorMoves::Way::AppendTo(std::string& out) const {
  for (int i = 0; i < count; ++i) {
    for (int time = 0; time < pieces[static_cast<std::size_t>(i)].times; ++time)
      out += pieces[static_cast<std::size_t>(i)].code;
  }
}

// Codes without parameters are expanded once here; those with parameters stay raw until a count or
// place is known.
CursorMoves::CursorMoves(const TerminalCodes& codes)
    : cursor_home_(ExpandCapability(codes.cursor_home)),
      carriage_return_(ExpandCapability(codes.carriage_return)),
      cursor_right_(ExpandCapability(codes.cursor_right)),
      cursor_left_(ExpandCapability(codes.cursor_left)),
      cursor_up_(ExpandCapability(codes.cursor_up)),
      cursor_down_(ExpandCapability(codes.cursor_down)),
      scroll_reverse_(ExpandCapability(codes.scroll_reverse)),
      tab_(ExpandCapability(codes.tab)),
      back_tab_(ExpandCapability(codes.back_tab)),
      tab_width_(codes.tab_width),
      cursor_address_(codes.cursor_address),
      column_(codes.column_address),
      row_(codes.row_address),
      right_(codes.parm_right_cursor),
      left_(codes.parm_left_cursor),
      up_(codes.parm_up_cursor),
      down_(codes.parm_down_cursor),
      addresses_(static_cast<std::size_t>(kPictureRows * kPictureColumns)) {}

void CursorMoves::SetSize(int columns, Position picture_origin) {
  columns_ = columns;
  // Addresses are indexed from the origin but hold the terminal's own places, so a new origin
  // makes them wrong. Kept counts do not depend on it and stay.
  if (picture_origin == origin_)
    return;
  origin_ = picture_origin;
  for (KeptMove& address : addresses_)
    address.Forget();
}

std::string_view CursorMoves::Afresh(const std::string& capability,
                                     std::initializer_list<CapabilityParameter> params) {
  // The scratch strings are used in turn, so a view lasts until 32 more expansions. One call of
  // Shortest makes at most ten: the address, two vertical, three horizontal and four for tabs.
  std::string& value = scratch_[scratch_used_++ % scratch_.size()];
  value = ExpandCapability(capability, params);
  return value;
}

std::string_view CursorMoves::Kept(KeptMove& kept, const std::string& capability,
                                   std::initializer_list<CapabilityParameter> params) {
  if (kept.empty()) {
    const std::string_view bytes = Afresh(capability, params);
    if (bytes.size() > KeptMove::kLongest)
      return bytes;
    kept.Keep(bytes);
  }
  return kept.bytes();
}

std::string_view CursorMoves::Expanded(Cached& cached, int n) {
  if (n < 0 || n >= kCachedCounts)
    return Afresh(cached.code, {n});
  // Sized once, on first use, and not grown again: the kept bytes lie inside the elements, so
  // growing would leave earlier views dangling.
  if (cached.values.empty())
    cached.values.resize(kCachedCounts);
  return Kept(cached.values[static_cast<std::size_t>(n)], cached.code, {n});
}

std::string_view CursorMoves::Absolute(Position to) {
  if (to.row == 0 && to.col == 0 && !cursor_home_.empty())
    return cursor_home_;
  // With the origin at row 2, column 10, the place at row 3, column 15 is row 1, column 5 of the
  // picture: entry 85.
  const int row = to.row - origin_.row, col = to.col - origin_.col;
  if (row < 0 || row >= kPictureRows || col < 0 || col >= kPictureColumns)
    return Afresh(cursor_address_, {to.row, to.col});
  return Kept(addresses_[static_cast<std::size_t>(row * kPictureColumns + col)], cursor_address_,
              {to.row, to.col});
}

void CursorMoves::Vertical(int from, int to, std::vector<Way>& ways) {
  const int down = to - from;
  const auto add = [&](std::string_view code, int times, bool newline = false) {
    if (code.empty())
      return;
    Way way;
    way.Add(code, times);
    way.newline = newline;
    ways.push_back(way);
  };
  if (down == 0) {
    // An empty way of no bytes, so that the horizontal ways still have something to pair with.
    ways.emplace_back();
  } else if (down > 0) {
    if (down <= kMostRepeats)
      add(cursor_down_, down, cursor_down_ == "\n");
    if (!down_.empty())
      add(Expanded(down_, down), 1);
  } else {
    if (-down <= kMostRepeats) {
      add(cursor_up_, -down);
      add(scroll_reverse_, -down);
    }
    if (!up_.empty())
      add(Expanded(up_, -down), 1);
  }
  // The row address takes the target itself, not a distance, so it serves both directions.
  if (down != 0 && !row_.empty())
    add(Expanded(row_, to), 1);
}

// The callers pass two different columns; a distance of 0 would be taken as a move left by 0.
std::optional<CursorMoves::Way> CursorMoves::Steps(int from, int to) {
  const int right = to - from;
  const std::string& one = right > 0 ? cursor_right_ : cursor_left_;
  Cached& many = right > 0 ? right_ : left_;
  const int steps = right > 0 ? right : -right;
  std::optional<Way> best;
  if (steps <= kMostRepeats && !one.empty()) {
    best.emplace();
    best->Add(one, steps);
  }
  if (!many.empty()) {
    const std::string_view count = Expanded(many, steps);
    // On a tie the single steps stay. Two steps of "ESC [ C" take six bytes, so "ESC [ 2 C" with
    // four wins; two backspaces beat any count of three or more.
    if (!best || count.size() < best->size) {
      best.emplace();
      best->Add(count);
    }
  }
  return best;
}

void CursorMoves::ByTabs(int from, int to, const Way& before, std::vector<Way>& ways) {
  if (tab_width_ <= 0)
    return;
  const int width = tab_width_;
  // The stops on either side of the target, reached by tabs forward or
  // back, and the rest in steps.
  for (const int stop : {to / width * width, to / width * width + width}) {
    if (stop >= columns_)
      continue;
    Way way = before;
    if (stop > from && !tab_.empty()) {
      // From column 5 to the stop at 32 with width 8: (32 - 0) / 8 = 4 tabs, by way of 8, 16 and
      // 24.
      way.Add(tab_, (stop - from / width * width) / width);
    } else if (stop < from && !back_tab_.empty()) {
      // The - 1 is for a start on a stop, where the first back tab already goes to the one before:
      // from 48 to 32 it is (40 - 32) / 8 + 1 = 2.
      way.Add(back_tab_, ((from - 1) / width * width - stop) / width + 1);
    } else {
      // Also taken when the stop is the start itself, which the plain steps cover.
      continue;
    }
    if (stop != to) {
      const std::optional<Way> rest = Steps(stop, to);
      if (!rest)
        continue;
      way.Add(*rest);
    }
    ways.push_back(way);
  }
}

void CursorMoves::Horizontal(int from, int to, std::vector<Way>& ways) {
  if (from == to) {
    ways.emplace_back();
    return;
  }
  if (std::optional<Way> steps = Steps(from, to))
    ways.push_back(*steps);
  if (!column_.empty()) {
    Way way;
    way.Add(Expanded(column_, to));
    way.sets_column = true;
    ways.push_back(way);
  }
  if (!carriage_return_.empty()) {
    Way back;
    back.Add(carriage_return_);
    back.sets_column = true;
    if (to == 0) {
      ways.push_back(back);
    } else {
      if (std::optional<Way> steps = Steps(0, to)) {
        Way way = back;
        way.Add(*steps);
        ways.push_back(way);
      }
      // Tabs counted from column 0, with the return already in the way; the call below counts them
      // from where the cursor is.
      ByTabs(0, to, back, ways);
    }
  }
  ByTabs(from, to, Way{}, ways);
}

std::string CursorMoves::Shortest(std::optional<Position> from, Position to) {
  // Views from the call before are dead by now, so the scratch can start over.
  scratch_used_ = 0;
  const std::string_view address = Absolute(to);
  if (!from)
    return std::string(address);
  if (*from == to)
    return {};
  vertical_.clear();
  horizontal_.clear();
  Vertical(from->row, to.row, vertical_);
  Horizontal(from->col, to.col, horizontal_);
  // One vertical part and one horizontal part, each its own axis, so
  // either order gives the same place; but a newline may bring a return
  // with it, so after one the column must be set, or have been 0.
  const Way* best_vertical = nullptr;
  const Way* best_horizontal = nullptr;
  std::size_t best = address.size();
  for (const Way& v : vertical_) {
    for (const Way& h : horizontal_) {
      if (v.newline && !h.sets_column && from->col != 0)
        continue;
      // Only a strictly shorter pair replaces the address, so a tie goes to the address, which
      // does not depend on the start.
      if (v.size + h.size < best) {
        best = v.size + h.size;
        best_vertical = &v;
        best_horizontal = &h;
      }
    }
  }
  if (best_vertical == nullptr)
    return std::string(address);
  std::string bytes;
  // A lone return goes first: "\r\n" reads as the line end it is.
  const bool return_first = best_horizontal->count == 1 &&
                            best_horizontal->pieces[0].code.data() == carriage_return_.data() &&
                            best_vertical->newline;
  // The return is known by where its view points, into carriage_return_, not by its text.
  if (return_first)
    best_horizontal->AppendTo(bytes);
  // Otherwise the row goes first: a newline that brings a return would undo a column already set.
  best_vertical->AppendTo(bytes);
  if (!return_first)
    best_horizontal->AppendTo(bytes);
  return bytes;
}

std::string CursorMoves::ShortestAfterWrap(int row, Position to) {
  scratch_used_ = 0;
  const std::string_view address = Absolute(to);
  if (column_.empty())
    return std::string(address);
  // The column set first, which ends the wait; then the row.
  const std::string_view column = Expanded(column_, to.col);
  vertical_.clear();
  Vertical(row, to.row, vertical_);
  const Way* best_vertical = nullptr;
  std::size_t best = address.size();
  for (const Way& v : vertical_) {
    // The column is already set when the newline comes, and a return with it would lose any column
    // but 0.
    if (v.newline && to.col != 0)
      continue;
    // On the same row the vertical way is empty and the column stands alone: "ESC [ 1 G" is four
    // bytes against six for "ESC [ 4 ; 1 H".
    if (column.size() + v.size < best) {
      best = column.size() + v.size;
      best_vertical = &v;
    }
  }
  if (best_vertical == nullptr)
    return std::string(address);
  std::string bytes(column);
  best_vertical->AppendTo(bytes);
  return bytes;
}

}  // namespace korvand::hosts

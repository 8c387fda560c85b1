// The shortest bytes that take the terminal's cursor from one place to
// another: the absolute address, or the relative and single-axis forms
// that the terminal has (a carriage return, a backspace, "up 2", "to
// column 40", tab stops forward and back, a newline), one vertical part
// with one horizontal part. Places are the terminal's own, from its top
// left corner.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/terminal/expand_capability.h"
#include "hosts/terminal/position.h"
#include "hosts/terminal/shown_picture.h"
#include "hosts/terminal/terminal_codes.h"

namespace korvand::hosts {

class CursorMoves {
 public:
  explicit CursorMoves(const TerminalCodes& codes);

  // The terminal's width (tab stops end before it) and where the picture
  // stands on it (the moves within it are kept once made).
  void SetSize(int columns, Position picture_origin);

  // The bytes from `from` (nothing: where the cursor is, is not known) to
  // `to`; empty when it is there already.
  [[nodiscard]] std::string Shortest(std::optional<Position> from, Position to);
  // The bytes to `to` from the last column of `row`, where the wrap waits
  // for the next glyph: only a move that sets the column is sure there.
  [[nodiscard]] std::string ShortestAfterWrap(int row, Position to);

 private:
  // A move's bytes kept in place of a string: sixteen bytes where a kept
  // string takes forty, for the two thousand places of a picture. Every
  // terminal's moves are this short; a longer one is made afresh each time.
  class KeptMove {
   public:
    static constexpr std::size_t kLongest = 15;
    [[nodiscard]] bool empty() const { return size_ == 0; }
    [[nodiscard]] std::string_view bytes() const { return {bytes_.data(), size_}; }
    void Keep(std::string_view bytes);  // bytes no longer than kLongest
    void Forget() { size_ = 0; }

   private:
    std::uint8_t size_ = 0;
    std::array<char, kLongest> bytes_;
  };
  // An expanded capability, kept for the small counts: the same few moves
  // come every picture.
  struct Cached {
    explicit Cached(std::string capability) : code(std::move(capability)) {}
    [[nodiscard]] bool empty() const { return code.empty(); }
    std::string code;
    std::vector<KeptMove> values;
  };
  // Up to four pieces, each a code written some times: a way being weighed.
  // The codes are the kept moves', the scratch's or the single codes'.
  struct Way {
    struct Piece {
      std::string_view code;
      int times;
    };
    std::array<Piece, 4> pieces{};
    int count = 0;
    std::size_t size = 0;
    bool sets_column = false;  // its column does not hang on the one it starts from
    bool newline = false;      // a newline, after which a driver may add a return
    void Add(std::string_view code, int times = 1);
    void Add(const Way& way);
    void AppendTo(std::string& out) const;
  };

  std::string_view Expanded(Cached& cached, int n);
  std::string_view Absolute(Position to);
  // The capability expanded with `params` into the next scratch string.
  std::string_view Afresh(const std::string& capability,
                          std::initializer_list<CapabilityParameter> params);
  // `kept`, made first from the capability where it is not yet; a move too
  // long to keep comes afresh from the scratch every time.
  std::string_view Kept(KeptMove& kept, const std::string& capability,
                        std::initializer_list<CapabilityParameter> params);
  // The ways along one axis, each appended to `ways`.
  void Vertical(int from, int to, std::vector<Way>& ways);
  void Horizontal(int from, int to, std::vector<Way>& ways);
  // From column `from` to `to` by single steps or one count, or nothing.
  std::optional<Way> Steps(int from, int to);
  void ByTabs(int from, int to, const Way& before, std::vector<Way>& ways);
  std::string Best(const Way& start, const std::vector<Way>& vertical,
                   const std::vector<Way>& horizontal, bool column_known_zero);

  std::string cursor_home_, carriage_return_, cursor_right_, cursor_left_, cursor_up_;
  std::string cursor_down_, scroll_reverse_, tab_, back_tab_;
  int tab_width_;
  std::string cursor_address_;
  Cached column_, row_, right_, left_, up_, down_;
  int columns_ = kPictureColumns;
  Position origin_;
  // The addresses within the picture, by row * 80 + col from its origin.
  std::vector<KeptMove> addresses_;
  // Expansions beyond the kept ones, alive for the one move being weighed.
  std::array<std::string, 32> scratch_;
  std::size_t scratch_used_ = 0;
  std::vector<Way> vertical_, horizontal_;
};

}  // namespace korvand::hosts

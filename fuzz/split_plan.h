// Where a byte stream is cut into pieces, and after which pieces the escape
// delay runs out, drawn from one byte of the input: its low four bits give
// the longest piece (1 to 16 bytes), its high four bits the chance, in
// sixteenths, that a piece is followed by an expiry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvand::fuzz {

class SplitPlan {
 public:
  struct Piece {
    std::size_t length = 0;
    bool expire_after = false;
  };

  SplitPlan(std::uint8_t choice, std::size_t total) {
    const unsigned longest = 1 + (choice & 0x0f);
    const unsigned expiry_sixteenths = choice >> 4;
    state_ = 0x9e3779b9u ^ choice;
    for (std::size_t done = 0; done < total;) {
      Piece piece;
      piece.length = 1 + Next() % longest;
      if (piece.length > total - done) {
        piece.length = total - done;
      }
      piece.expire_after = Next() % 16 < expiry_sixteenths;
      pieces_.push_back(piece);
      done += piece.length;
    }
  }

  [[nodiscard]] const std::vector<Piece>& pieces() const { return pieces_; }

 private:
  // xorshift32: the same plan for the same byte, every run.
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }

  std::uint32_t state_;
  std::vector<Piece> pieces_;
};

}  // namespace korvand::fuzz

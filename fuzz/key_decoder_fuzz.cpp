// The key decoder under arbitrary terminal bytes. The input's first byte
// chooses the pieces and the expiries of the escape delay (SplitPlan); the
// rest is the byte stream, so a seed is the bytes a key sends after one plan
// byte. The stream is decoded twice, in those pieces and a byte at a time
// with the same expiries: the keys must not depend on the cut, and each byte
// is checked for what it may give.
#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz/require.h"
#include "fuzz/split_plan.h"
#include "hosts/terminal/key_decoder.h"
#include "platform/key.h"

namespace korvand::fuzz {
namespace {

using hosts::KeyDecoder;
using platform::Key;
namespace keys = platform::keys;

// Printable bytes that may lead to a key after an Escape: "[", sixteen
// parameters and the final byte, with room to spare.
constexpr std::size_t kLongestKeySequence = 32;
// Heap bytes both decoders may hold together beyond what they started with.
constexpr std::size_t kMemoryBound = 2048;

bool IsPrintable(std::uint8_t byte) {
  return byte >= 0x20 && byte < 0x7f;
}

// Characters are text, the keypad's digits and signs, the four control keys
// and the code-page-437 glyphs that UTF-8 text gives; extended keys are the
// scan codes of the keys a terminal has.
bool IsKnownKey(Key key) {
  if (!key.extended) {
    return key.code >= 128 || IsPrintable(key.code) || key == keys::kEnter ||
           key == keys::kBackspace || key == keys::kTab || key == keys::kEscape;
  }
  static constexpr Key kScanKeys[] = {
      keys::kHome,   keys::kUp,     keys::kPageUp,  keys::kLeft,
      keys::kRight,  keys::kEnd,    keys::kDown,    keys::kPageDown,
      keys::kInsert, keys::kDelete, Key::Scan(133), Key::Scan(134),  // F11, F12
  };
  for (Key known : kScanKeys) {
    if (key == known) {
      return true;
    }
  }
  return key.code >= Key::F(1).code && key.code <= Key::F(10).code;
}

// The bytes that are their key wherever they come, cutting short any
// sequence under way, so Enter always ends a line.
std::optional<Key> KeyOfControlByte(std::uint8_t byte) {
  switch (byte) {
    case '\r':
    case '\n':
      return keys::kEnter;
    case 8:
    case 127:
      return keys::kBackspace;
    case '\t':
      return keys::kTab;
    default:
      return std::nullopt;
  }
}

void TakeAll(KeyDecoder& decoder, std::vector<Key>& taken) {
  while (decoder.HasKey()) {
    const std::optional<Key> key = decoder.Take();
    Require(key.has_value(), "HasKey promises a key to Take");
    Require(IsKnownKey(*key), "every key is a character or a scan code the keyboard has");
    taken.push_back(*key);
  }
  Require(!decoder.Take().has_value(), "Take gives nothing once HasKey is false");
}

void ExpireAndTake(KeyDecoder& decoder, std::vector<Key>& taken) {
  const std::size_t before = taken.size();
  decoder.Expire();
  Require(!decoder.Incomplete(), "nothing is left incomplete after the escape delay");
  TakeAll(decoder, taken);
  Require(taken.size() == before || (taken.size() == before + 1 && taken.back() == keys::kEscape),
          "the escape delay gives the Escape key or nothing");
}

std::vector<Key> DecodeInPieces(std::string_view stream, const SplitPlan& plan) {
  KeyDecoder decoder;
  std::vector<Key> taken;
  std::size_t at = 0;
  for (const SplitPlan::Piece& piece : plan.pieces()) {
    decoder.Feed(stream.substr(at, piece.length));
    at += piece.length;
    TakeAll(decoder, taken);
    if (piece.expire_after) {
      ExpireAndTake(decoder, taken);
    }
  }
  return taken;
}

std::vector<Key> DecodeByteByByte(std::string_view stream, const SplitPlan& plan) {
  std::vector<Key> taken;
  // At most one key a byte and one an expiry: no growth of its own to count.
  taken.reserve(stream.size() + plan.pieces().size());
  KeyDecoder decoder;
  const std::size_t memory_at_start = __sanitizer_get_current_allocated_bytes();
  // Printable bytes fed in a row while the decoder was incomplete.
  std::size_t printable_run = 0;
  std::size_t at = 0;
  for (const SplitPlan::Piece& piece : plan.pieces()) {
    for (const std::size_t end = at + piece.length; at < end; ++at) {
      const auto byte = static_cast<std::uint8_t>(stream[at]);
      const bool was_incomplete = decoder.Incomplete();
      printable_run = !IsPrintable(byte) ? 0 : was_incomplete ? printable_run + 1 : 1;
      const std::size_t before = taken.size();
      decoder.Feed(stream.substr(at, 1));
      TakeAll(decoder, taken);
      const std::size_t given = taken.size() - before;
      // Enter, Tab or a line feed right after a lone Escape are two keys
      // pressed one after the other (the window keeps Alt with them), so
      // that byte gives the waiting Escape and itself.
      const bool ends_a_lone_escape =
          was_incomplete && (byte == '\r' || byte == '\n' || byte == '\t');
      Require(given <= 1 || (given == 2 && ends_a_lone_escape && taken[before] == keys::kEscape),
              "a byte gives at most one key, or the Escape before it and itself");
      if (IsPrintable(byte) && !was_incomplete) {
        Require(given == 1 && taken.back() == Key::Char(byte) && !decoder.Incomplete(),
                "a printable byte outside a sequence is that character and nothing else");
      }
      if (const std::optional<Key> key = KeyOfControlByte(byte)) {
        Require(given >= 1 && taken.back() == *key && !decoder.Incomplete(),
                "Enter, Backspace and Tab bytes are their keys wherever they come");
      }
      if (byte == 0x1b) {
        Require(given == 0 && decoder.Incomplete(), "an Escape byte waits for what follows it");
      }
      Require(given == 0 || printable_run <= kLongestKeySequence,
              "a sequence too long to be a key gives none");
      Require(__sanitizer_get_current_allocated_bytes() <= memory_at_start + kMemoryBound,
              "the decoder's memory stays bounded however long a sequence runs");
    }
    if (piece.expire_after) {
      ExpireAndTake(decoder, taken);
    }
  }
  return taken;
}

}  // namespace
}  // namespace korvand::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvand::fuzz;
  if (size == 0) {
    return 0;
  }
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  const SplitPlan plan(data[0], stream.size());
  const auto in_pieces = DecodeInPieces(stream, plan);
  const auto byte_by_byte = DecodeByteByByte(stream, plan);
  Require(in_pieces == byte_by_byte, "the keys do not depend on how the bytes are cut into pieces");
  return 0;
}

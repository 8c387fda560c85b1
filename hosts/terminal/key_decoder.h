// Turns the bytes a terminal sends into the keyboard's keys: UTF-8 text as
// code-page-437 characters, and the escape sequences of the terminals
// people use (xterm and its kin, tmux, screen, rxvt, the Linux console) as
// the extended keys. Modifiers are ignored; a sequence it does not know is
// dropped whole, so no stray escape bytes reach the line input.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key.h"

namespace korvand::hosts {

class KeyDecoder {
 public:
  // Bytes as read from the terminal, in any pieces.
  void Feed(std::string_view bytes);

  // True while the bytes seen last may still grow into a longer key: a
  // lone Escape, a sequence or a UTF-8 character not yet complete.
  [[nodiscard]] bool Incomplete() const { return state_ != State::kGround; }

  // The escape delay ran out with nothing more: a lone Escape is the Escape
  // key, anything else unfinished is dropped.
  void Expire();

  [[nodiscard]] bool HasKey() const { return !keys_.empty(); }
  std::optional<platform::Key> Take();

 private:
  enum class State {
    kGround,
    kEscape,
    kCsi,
    kSs3,
    kLinuxFunction,
    kUtf8,
    kAltCharacter,  // the rest of a UTF-8 character after ESC, dropped
    kDiscard
  };

  void Byte(unsigned char byte);
  void Ground(unsigned char byte);
  void Sequence(unsigned char byte);
  void Utf8(unsigned char byte);
  void AltCharacter(unsigned char byte);
  void Finish(unsigned char final_byte);
  // Keeps a sequence's parameter byte; a sequence too long to be a key is
  // discarded whole.
  void AddParameter(unsigned char byte);
  void Emit(platform::Key key) { keys_.push_back(key); }
  void Reset();

  State state_ = State::kGround;
  std::string parameters_;      // parameter and intermediate bytes of a sequence
  char32_t code_point_ = 0;     // of a UTF-8 character under way
  int continuation_bytes_ = 0;  // still to come
  char32_t minimum_ = 0;        // smallest code point of that length, to refuse overlong forms
  std::deque<platform::Key> keys_;
};

}  // namespace korvand::hosts

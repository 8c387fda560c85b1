/*
 * Turns a music string into notes, each with a pitch in Hz and its sound and silence in sound
 * units. ParseMusic takes the string command by command through a MusicReader, which skips blanks
 * and ignores case. Mode, octave and length commands change the caller's state in place, and later
 * notes read it, so commands ahead of a failing one have already taken effect.
 */
#include "platform/music_string.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "platform/failure.h"

namespace korvand::platform {

namespace {

constexpr int kTopOctave = 6;
// C to B of the top octave, equal temperament.
constexpr std::array<int, 7> kTopOctavePitches = {4186, 4699, 5274, 5588, 6272, 7040, 7902};
// Quarter notes per minute, and the sound units in a minute.
constexpr int kTempo = 120;
constexpr int kUnitsPerMinute = 400 * 60;

[[noreturn]] void Fail() {
  FailIllegalFunctionCall(FailingOperation::kMusicPlay);
}

class MusicReader {
 public:
  explicit MusicReader(std::string_view music) : music_(music) {}

  // The next character that is not a blank, upper case; 0 at the end.
  char Peek() {
    SkipBlanks();
    return at_ < music_.size()
               ? static_cast<char>(std::toupper(static_cast<unsigned char>(music_[at_])))
               : '\0';
  }
  char Take() {
    const char c = Peek();
    if (c != '\0') {
      ++at_;
    }
    return c;
  }
  bool NumberFollows() { return std::isdigit(static_cast<unsigned char>(Peek())) != 0; }
  // A decimal number; large ones saturate so that they stay out of range.
  int Number() {
    if (!NumberFollows()) {
      Fail();
    }
    int value = 0;
    while (at_ < music_.size() && std::isdigit(static_cast<unsigned char>(music_[at_]))) {
      // Capping at every digit keeps the product far inside int, however many digits follow.
      value = std::min(value * 10 + (music_[at_] - '0'), 100000);
      ++at_;
    }
    return value;
  }

 private:
  void SkipBlanks() {
    while (at_ < music_.size() && music_[at_] == ' ') {
      ++at_;
    }
  }

  std::string_view music_;
  std::size_t at_ = 0;
};

int CheckedLength(int length) {
  if (length < 1 || length > 64) {
    Fail();
  }
  return length;
}

}  // namespace

int NotePitch(int octave, int note) {
  // Each octave down halves the pitch. C of octave 4 is 4186 / 4 = 1046.5, which rounds half up to
  // 1047.
  const double halved = kTopOctavePitches[note] / std::ldexp(1.0, kTopOctave - octave);
  return static_cast<int>(std::floor(halved + 0.5));
}

MusicNote NoteOfLength(int frequency, int length) {
  // A quarter is 24000 * 4 / (120 * 4) = 200 units, split into 175 of sound and 25 of silence.
  // Integer division drops fractions: length 64 gives 12 units, split into 10 and 1.
  const int units = kUnitsPerMinute * 4 / (kTempo * length);
  return MusicNote{frequency, units * 7 / 8, units / 8};
}

std::vector<MusicNote> ParseMusic(std::string_view music, MusicState& state) {
  static constexpr std::string_view kNoteLetters = "CDEFGAB";
  std::vector<MusicNote> notes;
  MusicReader reader(music);
  for (char c = reader.Take(); c != '\0'; c = reader.Take()) {
    if (c == ';') {
      continue;
    }
    if (c == 'M') {
      const char mode = reader.Take();
      if (mode == 'F') {
        state.foreground = true;
      } else if (mode == 'B') {
        state.foreground = false;
      } else {
        Fail();
      }
    } else if (c == 'O') {
      const int octave = reader.Number();
      // Number reads no sign, so only the upper bound needs a check.
      if (octave > kTopOctave) {
        Fail();
      }
      state.octave = octave;
    } else if (c == 'L') {
      state.length = CheckedLength(reader.Number());
    } else if (const auto note = kNoteLetters.find(c); note != std::string_view::npos) {
      // A number after the letter sets the length of this note alone; state.length stays as it
      // was.
      const int length = reader.NumberFollows() ? CheckedLength(reader.Number()) : state.length;
      notes.push_back(NoteOfLength(NotePitch(state.octave, static_cast<int>(note)), length));
    } else {
      Fail();
    }
  }
  return notes;
}

}  // namespace korvand::platform

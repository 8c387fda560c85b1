// The music-string language: modes, octave and length commands and notes,
// with the pitch and length rules that turn a note into sound units.
#pragma once

#include <string_view>
#include <vector>

namespace korvand::platform {

// What persists from one music string to the next.
struct MusicState {
  bool foreground = true;
  int octave = 4;
  int length = 4;
  friend bool operator==(const MusicState&, const MusicState&) = default;
};

// One note: it sounds `sound_units` of 1/400 s at `frequency`, then is
// silent for `silence_units`.
struct MusicNote {
  int frequency = 0;
  int sound_units = 0;
  int silence_units = 0;
};

// The pitch of note 0 (C) to 6 (B) in octave 0 to 6, in Hz.
[[nodiscard]] int NotePitch(int octave, int note);
// A note of length n (1 to 64, 4 a quarter) at the fixed tempo.
[[nodiscard]] MusicNote NoteOfLength(int frequency, int length);

// Reads a music string from `state`, which it leaves as the string leaves
// it. A letter that is no command or a value out of range fails as
// MusicPlay.
[[nodiscard]] std::vector<MusicNote> ParseMusic(std::string_view music, MusicState& state);

}  // namespace korvand::platform

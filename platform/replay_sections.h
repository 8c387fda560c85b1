// What the replay's two forms share (replay_file.cpp): the version line,
// each game's lines and their reader. The full form keeps every frame's
// digest and a checksum a game; the compact form (replay_compact.*) keeps
// the number of frames and one checksum over the whole text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/replay_file.h"

namespace korvand::platform {

enum class ReplayForm { kFull, kCompact };

// One game's lines from "game" to "score", in the given form.
[[nodiscard]] std::string GameSection(const RecordedGame& game, ReplayForm form);

// FNV-1a 64 over the text's bytes.
[[nodiscard]] std::uint64_t Checksum(std::string_view text);

// The first line, "MAGIC VERSION": no problem, `rest` set to the text after
// it and `format` to the version (1 to kReplayVersion), or what is wrong.
[[nodiscard]] ReplayReading ReadVersionLine(std::string_view text, std::string_view magic,
                                            std::string_view& rest, int& format);

// The games of `text`, whose first line is line `first_line + 1` of the
// file: to its end in the full form, to the "check" line in the compact one,
// whose offset `end` is then set to; each game of `format`.
[[nodiscard]] ReplayReading ReadGames(std::string_view text, ReplayForm form, int first_line,
                                      std::size_t* end, int format);

// The format of the replay's games, which share one (kReplayVersion where
// there are none).
[[nodiscard]] int FormatOf(const Replay& replay);

}  // namespace korvand::platform

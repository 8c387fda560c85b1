// A replay from its text and a name for it: the games, or the line that
// tells why the text is none.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/replay_file.h"

namespace korvand::run {

struct ReplayText {
  std::optional<platform::Replay> replay;
  std::string problem;  // when there is no replay, e.g. "x.replay is damaged: ..."
};

// `name` is how the player knows the text: a file's name, "the replay of rank 2".
[[nodiscard]] ReplayText ReadReplayText(std::string_view text, std::string_view name);

}  // namespace korvand::run

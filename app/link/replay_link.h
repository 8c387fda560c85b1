// A replay shared as a link (docs/replay-format.md): its compact form,
// compressed with DEFLATE (zlib's raw format) and written in base64url in
// the address's fragment, "#replay=", so that no server sees it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/replay_compact.h"
#include "platform/replay_file.h"

namespace korvand::link {

inline constexpr std::string_view kFragment = "#replay=";
// The most the compact text a link holds may inflate to, and the longest
// link read.
inline constexpr std::size_t kMostInflatedBytes = platform::kMostSharedBytes;
inline constexpr std::size_t kMostLinkBytes = std::size_t{2} << 20;

// `address` is the page's, without a fragment; it may be empty.
[[nodiscard]] std::string MakeReplayLink(const platform::Replay& replay, std::string_view address);
// Any text so: what MakeReplayLink does with the replay's compact form.
[[nodiscard]] std::string LinkOfText(std::string_view text, std::string_view address);

// Whether --replay's argument is a link rather than a file or a rank.
[[nodiscard]] bool IsReplayLink(std::string_view text);

struct LinkReading {
  std::optional<platform::Replay> replay;
  std::string text;     // what it inflated to, if it did
  std::string problem;  // when there is no replay: "the link is damaged: ..."
};

[[nodiscard]] LinkReading ReadReplayLink(std::string_view link);

}  // namespace korvand::link

// The board page at /board/: the best ten of each period for one pace, each
// with a link that watches its game on the game's page. Plain HTML, no
// script, its style from /board/board.css, as the page's policy allows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "board/store.h"

namespace korvand::board {

// `watchable`: the game's page is served here (--site), so each entry links to it.
[[nodiscard]] std::string RenderBoardPage(
    const std::vector<std::pair<std::string, BoardAnswer>>& periods, int fps, bool watchable);

[[nodiscard]] std::string BoardStyle();

// Text made safe inside HTML.
[[nodiscard]] std::string EscapeHtml(const std::string& text);

}  // namespace korvand::board

// The scores file's text: one JSON document that names its format and
// version and lists the kept games best first, each with its replay.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/scores/score_table.h"

namespace korvand::scores {

inline constexpr int kScoresVersion = 1;

std::string DocumentText(const ScoreTable& table);

// The table the text holds, or nothing with `problem` saying what is wrong
// with it ("it is not JSON", "it was written by a newer version", ...).
std::optional<ScoreTable> ParseDocument(std::string_view text, std::string& problem);

// Whether the game's texts can go into the document: JSON holds only UTF-8.
bool IsStorable(const KeptGame& game);

// The forms the program writes, and so the only ones it reads back: a time
// as "YYYY-MM-DD hh:mm:ss", options as "", "--alt-keys", "--fps N" or
// "--alt-keys --fps N" (N from 0 to 1000 and not the default 10).
bool IsEndedAtText(std::string_view text);
bool IsOptionsText(std::string_view text);

}  // namespace korvand::scores

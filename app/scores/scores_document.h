// The scores file's text: one JSON document that names its format and
// version and lists the kept games best first, each with its replay.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/scores/score_table.h"

namespace korvand::scores {

inline constexpr int kScoresVersion = 1;

// A kept game's replay is at most what a replay of one game may be (the
// program checks that the two agree), and the table at most ten of them,
// each line's end written as two characters, with room for the rest.
inline constexpr std::size_t kLargestKeptReplay = std::size_t{4} << 20;
inline constexpr std::size_t kLargestTable = kKeptGames * (2 * kLargestKeptReplay + 4096);

// The table is an object of a list of objects: anything nested deeper is
// no table, and is refused before it is built.
inline constexpr int kDeepestNesting = 3;

std::string DocumentText(const ScoreTable& table);

// The table the text holds, or nothing with `problem` saying what is wrong
// with it ("it is not JSON", "it was written by a newer version", ...).
std::optional<ScoreTable> ParseDocument(std::string_view text, std::string& problem);

// Whether the game's texts can go into the document: JSON holds only UTF-8,
// and a replay only up to kLargestKeptReplay.
bool IsStorable(const KeptGame& game);

// The forms the program writes, and so the only ones it reads back: a time
// as "YYYY-MM-DD hh:mm:ss", options as "", "--alt-keys", "--fps N" or
// "--alt-keys --fps N" (N from 0 to 1000 and not the default 10).
bool IsEndedAtText(std::string_view text);
bool IsOptionsText(std::string_view text);

}  // namespace korvand::scores

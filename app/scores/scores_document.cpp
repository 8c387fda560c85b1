/*
 * Converts between the table in memory and the JSON text of the scores file. DocumentText writes
 * what ParseDocument accepts, so a key renamed on one side must be renamed on the other. Parsing
 * checks from the outside in: JSON, format name, version, list, then each game, and the first
 * fault rejects the whole text with a phrase that callers put into their messages. IsStorable
 * tells beforehand whether a game can be written at all.
 */
#include "app/scores/scores_document.h"

#include <climits>
#include <nlohmann/json.hpp>

namespace korvand::scores {

namespace {

using nlohmann::json;

constexpr const char* kFormatName = "korvand scores";

json GameObject(const KeptGame& game) {
  return json{{"score", game.score},
              {"ended_at", game.ended_at},
              {"frames", game.frames},
              {"options", game.options},
              {"replay", game.replay}};
}

bool TakeString(const json& object, const char* key, std::string& into) {
  auto field = object.find(key);
  if (field == object.end() || !field->is_string())
    return false;
  into = field->get<std::string>();
  return true;
}

// `into` is set even when the number is out of range, so it may be used only after a true result.
bool TakeWhole(const json& object, const char* key, long long low, long long high,
               long long& into) {
  auto field = object.find(key);
  // A number written with a fraction, such as 12.0, is a float to the parser and is refused.
  if (field == object.end() || !field->is_number_integer())
    return false;
  // An unsigned number beyond the signed range is out of range too.
  if (field->is_number_unsigned() && field->get<unsigned long long>() > LLONG_MAX)
    return false;
  into = field->get<long long>();
  return into >= low && into <= high;
}

std::optional<KeptGame> GameOf(const json& object) {
  KeptGame game;
  long long score = 0;
  long long frames = 0;
  // The limits are those of the KeptGame fields, so the casts below lose nothing. A negative score
  // passes, a negative frame count does not.
  if (!object.is_object() || !TakeWhole(object, "score", INT_MIN, INT_MAX, score) ||
      !TakeWhole(object, "frames", 0, LONG_MAX, frames) ||
      !TakeString(object, "ended_at", game.ended_at) ||
      !TakeString(object, "options", game.options) || !TakeString(object, "replay", game.replay))
    return std::nullopt;
  game.score = static_cast<int>(score);
  game.frames = static_cast<long>(frames);
  return game;
}

}  // namespace

std::string DocumentText(const ScoreTable& table) {
  json games = json::array();
  for (const KeptGame& game : table)
    games.push_back(GameObject(game));
  json document{{"format", kFormatName}, {"version", kScoresVersion}, {"games", games}};
  return document.dump(2) + "\n";
}

std::optional<ScoreTable> ParseDocument(std::string_view text, std::string& problem) {
  // With exceptions off, a syntax error gives a discarded value instead of a throw.
  json document = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) {
    problem = "it is not JSON, or is cut short";
    return std::nullopt;
  }
  auto format = document.is_object() ? document.find("format") : document.end();
  if (!document.is_object() || format == document.end() || *format != kFormatName) {
    problem = "it is not a table of Kor-Vand scores";
    return std::nullopt;
  }
  auto version = document.find("version");
  if (version == document.end() || !version->is_number_integer() || *version < 1) {
    problem = "it names no version";
    return std::nullopt;
  }
  // Tested before the games are looked at, so a version 2 file with another layout is called
  // newer, not broken.
  if (*version > kScoresVersion) {
    problem = "it was written by a newer version of korvand";
    return std::nullopt;
  }
  auto games = document.find("games");
  if (games == document.end() || !games->is_array()) {
    problem = "it has no list of games";
    return std::nullopt;
  }
  ScoreTable table;
  for (std::size_t i = 0; i < games->size(); ++i) {
    std::optional<KeptGame> game = GameOf((*games)[i]);
    if (!game) {
      // Counted from 1 for the player: a fault at index 0 is reported as game 1. One bad game
      // rejects the table, since a table without it would be written back and lose it.
      problem = "its game " + std::to_string(i + 1) + " lacks a score, a time, frames or a replay";
      return std::nullopt;
    }
    // Merged rather than taken in order, so a table edited by hand still
    // ranks and holds ten.
    MergeGame(table, *game);
  }
  return table;
}

// Tries the real conversion: dump() throws on a string that is not valid UTF-8, and the text it
// makes is thrown away.
bool IsStorable(const KeptGame& game) {
  try {
    (void)GameObject(game).dump();
    return true;
  } catch (const json::exception&) {
    return false;
  }
}

}  // namespace korvand::scores

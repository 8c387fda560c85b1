#include "app/scores/scores_document.h"

#include <charconv>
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

// Reads the text's structure only, stopping at the first container deeper
// than a table has; a text that is no JSON is left for the parser to name.
class DepthCheck final : public nlohmann::json_sax<json> {
 public:
  bool too_deep = false;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override { return Enter(); }
  bool end_array() override { return Leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool Enter() {
    too_deep = ++depth_ > kDeepestNesting;
    return !too_deep;
  }
  bool Leave() {
    --depth_;
    return true;
  }
  int depth_ = 0;
};

bool TooDeep(std::string_view text) {
  DepthCheck check;
  (void)json::sax_parse(text, &check);
  return check.too_deep;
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
  // The brackets are counted in a first pass that builds nothing, so that a
  // file of millions of them is refused at the fourth instead of built into
  // gigabytes. (A parse callback would do it in one pass, but nlohmann's
  // callback parser searches each list for discarded values at every
  // element's end: quadratic in a table of many games.)
  if (TooDeep(text)) {
    problem = "it is nested deeper than a table of scores";
    return std::nullopt;
  }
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
      problem = "its game " + std::to_string(i + 1) + " lacks a score, a time, frames or a replay";
      return std::nullopt;
    }
    // Anything else came from an editor, and may be a terminal's control
    // sequence waiting for --scores to print it.
    if (!IsEndedAtText(game->ended_at) || !IsOptionsText(game->options)) {
      problem = "its game " + std::to_string(i + 1) + " has a time or options korvand never writes";
      return std::nullopt;
    }
    // Merged rather than taken in order, so a table edited by hand still
    // ranks and holds ten.
    MergeGame(table, *game);
  }
  return table;
}

namespace {

// `text` is digits only and reads as a number from `least` to `most`.
bool Within(std::string_view text, int least, int most) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && text[0] != '-' && text[0] != '+' && error == std::errc() &&
         end == text.data() + text.size() && value >= least && value <= most;
}

}  // namespace

bool IsEndedAtText(std::string_view text) {
  // "YYYY-MM-DD hh:mm:ss": the separators where strftime puts them.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return false;
  return Within(text.substr(0, 4), 0, 9999) && Within(text.substr(5, 2), 1, 12) &&
         Within(text.substr(8, 2), 1, 31) && Within(text.substr(11, 2), 0, 23) &&
         Within(text.substr(14, 2), 0, 59) && Within(text.substr(17, 2), 0, 60);
}

bool IsOptionsText(std::string_view text) {
  constexpr std::string_view kAltKeys = "--alt-keys";
  constexpr std::string_view kFps = "--fps ";
  if (text.empty() || text == kAltKeys)
    return true;
  if (text.starts_with(std::string(kAltKeys) + " "))
    text.remove_prefix(kAltKeys.size() + 1);
  if (!text.starts_with(kFps))
    return false;
  const std::string_view number = text.substr(kFps.size());
  // Written as std::to_string writes it: no leading zero, and never the default.
  return Within(number, 0, 1000) && (number == "0" || number[0] != '0') && number != "10";
}

bool IsStorable(const KeptGame& game) {
  if (game.replay.size() > kLargestKeptReplay)
    return false;
  try {
    (void)GameObject(game).dump();
    return true;
  } catch (const json::exception&) {
    return false;
  }
}

}  // namespace korvand::scores

// The scores table reader under arbitrary files. A file it refuses must
// say why; a table it reads holds at most the ten kept games, each in the
// form the program writes, and writes back as a file that reads as the
// same table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/scores/scores_document.h"
#include "fuzz/require.h"

namespace korvand::fuzz {
namespace {

bool SameGame(const scores::KeptGame& a, const scores::KeptGame& b) {
  return a.score == b.score && a.frames == b.frames && a.ended_at == b.ended_at &&
         a.options == b.options && a.replay == b.replay;
}

void CheckTable(std::string_view text) {
  std::string problem;
  const auto table = scores::ParseDocument(text, problem);
  if (!table) {
    Require(!problem.empty(), "a refused table says why");
    return;
  }
  Require(table->size() <= scores::kKeptGames, "a table holds at most the ten best");
  for (const scores::KeptGame& game : *table) {
    Require(scores::IsEndedAtText(game.ended_at), "a kept game's time is in its one form");
    Require(scores::IsOptionsText(game.options), "a kept game's options are known ones");
  }
  std::string again_problem;
  const auto again = scores::ParseDocument(scores::DocumentText(*table), again_problem);
  Require(again.has_value() && again->size() == table->size(),
          "what was read writes back as a table");
  for (std::size_t i = 0; i < table->size(); ++i)
    Require(SameGame((*again)[i], (*table)[i]), "what was read writes back as the same games");
}

}  // namespace
}  // namespace korvand::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvand::fuzz::CheckTable(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

// What the page asks of the module for a game shared as a link; the page
// itself deflates, inflates and writes the address (docs/replay-format.md,
// "The link"). It writes a text into the module's buffer, then asks for the
// text's compact form (to deflate into a link from a kept replay) or for
// the check of a link's inflated text; each answer stays until the next.
// The functions are exported by name (app/web/CMakeLists.txt).
#include <string>
#include <vector>

#include "app/run/shared_check.h"

namespace {

std::string g_given;
std::string g_answer;
bool g_verified = false;

}  // namespace

extern "C" {

// Where the page writes a text of `size` bytes before it asks.
char* korvand_shared_text(int size) {
  g_given.assign(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  return g_given.data();
}

// The given replay's compact form, NUL-ended; with korvand_shared_ok() 0
// the line that says why the text is no replay.
const char* korvand_compact_replay() {
  std::string problem;
  g_answer = korvand::run::CompactReplayOf(g_given, problem);
  g_verified = problem.empty();
  if (!g_verified)
    g_answer = problem;
  return g_answer.c_str();
}

// The given link text checked: its lines joined by line feeds, the last
// "verified" or "not verified", or the one line that says why it is none;
// korvand_shared_ok() 1 only when verified. Plays every game on a virtual
// clock at full speed.
const char* korvand_check_shared() {
  const std::vector<std::string> lines = korvand::run::CheckSharedText(g_given, g_verified);
  g_answer.clear();
  for (const std::string& line : lines)
    g_answer += (g_answer.empty() ? "" : "\n") + line;
  return g_answer.c_str();
}

int korvand_shared_ok() {
  return g_verified ? 1 : 0;
}

}  // extern "C"

#include "tests/e2e/korvand_in_tmux.h"

#include <signal.h>

#include <cstdlib>

namespace korvand::e2e {

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The game runs as a child of this shell (exec keeps its pid for the
// signals); the shell notes the modes around it and the status after. Ctrl-C
// and Ctrl-\ reach the whole foreground group, so the shell must outlive
// them to tell the status. The pane then stays as the game left it, until
// the test is over.
constexpr char kScript[] = R"(cd @DIR@ || exit 1
echo $$ > shell
@BEFORE@
trap : INT QUIT
printf '%s\n' @MARKER@
stty -g > before
sh -c 'echo $$ > pid; exec "$@"' korvand @RUN@
status=$?
stty -g > after
echo $status > status.new && mv status.new status
trap - HUP
exec sleep 600
)";

std::string Script(const std::string& dir, const std::vector<std::string>& arguments,
                   const std::string& before) {
  std::string run = Quoted(KorvandBinary());
  for (const std::string& argument : arguments)
    run += " " + Quoted(argument);
  std::string script = kScript;
  ReplaceAll(script, "@DIR@", Quoted(dir));
  ReplaceAll(script, "@BEFORE@", before);
  ReplaceAll(script, "@MARKER@", Quoted(kShellMarker));
  ReplaceAll(script, "@RUN@", run);
  return script;
}

}  // namespace

KorvandRun::KorvandRun(const std::vector<std::string>& arguments, int columns, int rows,
                       const std::string& term, const std::string& before)
    : pane_(columns, rows, Script(dir_.path().string(), arguments, before), term) {}

KorvandRun::~KorvandRun() {
  // The shell's last sleep, should the terminal have gone before it.
  if (const auto shell = static_cast<pid_t>(std::atoi(dir_.Read("shell").c_str())); shell > 0)
    kill(shell, SIGKILL);
}

bool KorvandRun::Ended() {
  return Eventually([&] { return dir_.Has("status"); });
}

int KorvandRun::status() const {
  const std::string text = dir_.Read("status");
  return text.empty() ? -1 : std::atoi(text.c_str());
}

pid_t KorvandRun::pid() const {
  pid_t pid = 0;
  Eventually([&] {
    pid = static_cast<pid_t>(std::atoi(dir_.Read("pid").c_str()));
    return pid > 0;
  });
  return pid;
}

bool ShowsTitle(const Picture& picture) {
  return picture.Contains("K O R V A N D") && picture.Contains("P R E S S");
}

bool ShowsInstructions(const Picture& picture) {
  return picture.RowText(3).find("Welcome to Kor-Vand (Version 1.0)") != std::string::npos &&
         picture.RowText(21).starts_with("           Press RETURN key to begin?");
}

bool ShowsPlayfield(const Picture& picture) {
  return picture.RowText(1).starts_with("  score  ") && SightColumn(picture) != 0;
}

bool ShowsGameOver(const Picture& picture) {
  return picture.RowText(1).starts_with("Your score was ") &&
         picture.RowText(2).starts_with("  try again? (Y/N)?");
}

int SightColumn(const Picture& picture) {
  const int left_edge = picture.ColumnOf(23, U'▌');
  return left_edge == 0 ? 0 : left_edge - 4;
}

bool SightArmed(const Picture& picture) {
  const int sight = SightColumn(picture);
  return sight != 0 && picture.At(23, sight + 5) == U'╬';
}

int TorpedoColumn(const Picture& picture) {
  for (int row = 2; row <= 22; ++row) {
    if (const int col = picture.ColumnOf(row, U'║'))
      return col;
  }
  return 0;
}

int ClockValue(const Picture& picture) {
  const std::string top = picture.RowText(1);
  const auto at = top.find("Time");
  if (at == std::string::npos || top.size() < at + 7)
    return -1;
  return std::atoi(top.c_str() + at + 4);
}

bool GoToPlayfield(TmuxPane& pane) {
  if (!Eventually([&] { return ShowsTitle(pane.Capture()); }))
    return false;
  pane.Keys({"x"});
  if (!Eventually([&] { return ShowsInstructions(pane.Capture()); }))
    return false;
  pane.Keys({"Enter"});
  return Eventually([&] { return ShowsPlayfield(pane.Capture()); });
}

}  // namespace korvand::e2e

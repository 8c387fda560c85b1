#include "tests/support/game_launch.h"

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/program_under_test.h"
#include "tests/support/shell_command.h"

namespace korvand::test_support {

namespace {

constexpr char kScript[] = "launch.sh";

// Ctrl-C and Ctrl-\ reach the whole foreground job: the script outlives
// them, to note what the game left. The game's pid is that of the sh that
// execs it, so that signals sent to it reach the game itself.
constexpr char kScriptText[] = R"(echo $$ > script
@BEFORE@
trap : INT QUIT
printf '%s\n' @MARKER@
stty -g > before
@OWN_JOB@
sh -c 'echo $$ > pid; exec "$@"' korvand @RUN@ 2> stderr
status=$?
@STOPPED@
stty -g > after
echo $status > status.new && mv status.new status
)";

// A job of its own (set -m) has the terminal to itself, as from the user's
// shell. When it stops (128 + SIGTSTP) the script stops too, so that the
// pane's shell sees its job stopped, and brings the game back once continued.
constexpr char kOwnJob[] = "set -m";
constexpr char kFollowStops[] = R"(while [ $status -eq 148 ]; do
  kill -STOP $$
  fg > /dev/null
  status=$?
done)";

void Replace(std::string& text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
}

std::string Script(const LaunchOptions& options) {
  std::string run;
  if (!options.environment.empty())
    run += "env";
  for (const std::string& variable : options.environment)
    run += " " + Quoted(variable);
  for (const std::string& word : options.wrapper)
    run += " " + Quoted(word);
  run += " " + Quoted(KorvandBinary());
  for (const std::string& argument : options.arguments)
    run += " " + Quoted(argument);
  std::string script = kScriptText;
  Replace(script, "@BEFORE@", options.before);
  Replace(script, "@OWN_JOB@", options.own_job ? kOwnJob : "");
  Replace(script, "@STOPPED@", options.own_job ? kFollowStops : "");
  Replace(script, "@MARKER@", Quoted(GameLaunch::kMarker));
  Replace(script, "@RUN@", run);
  return script;
}

pid_t NotedPid(const ScratchDir& files, const std::string& name) {
  return static_cast<pid_t>(std::atoi(files.Read(name).c_str()));
}

}  // namespace

GameLaunch::GameLaunch(TmuxPane& pane, const LaunchOptions& options) : files_(pane.files()) {
  std::ofstream(files_.path() / kScript) << Script(options);
  pane.Type(std::string("sh ") + kScript);
  pane.Keys({"Enter"});
}

GameLaunch::~GameLaunch() {
  // Once the status is noted both are gone, and their pids may be another's.
  if (files_.Has("status"))
    return;
  for (const char* noted : {"pid", "script"}) {
    if (const pid_t pid = NotedPid(files_, noted); pid > 0)
      kill(pid, SIGKILL);
  }
}

pid_t GameLaunch::pid() const {
  pid_t pid = 0;
  Eventually([&] {
    pid = NotedPid(files_, "pid");
    return pid > 0;
  });
  return pid;
}

bool GameLaunch::Ended(std::chrono::milliseconds limit) const {
  return Eventually([&] { return files_.Has("status"); }, limit);
}

int GameLaunch::status() const {
  const std::string text = files_.Read("status");
  return text.empty() ? -1 : std::atoi(text.c_str());
}

std::vector<std::string> GameLaunch::StandardErrorLines() const {
  std::vector<std::string> lines;
  std::istringstream text(files_.Read("stderr"));
  for (std::string line; std::getline(text, line);)
    lines.push_back(line);
  return lines;
}

}  // namespace korvand::test_support

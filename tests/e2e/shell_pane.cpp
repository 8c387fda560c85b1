/*
 * Runs the game in a shell on a private tmux server and reports on it from two sources: the
 * captured screen, and the files pid, before, after and status that a generated script leaves in a
 * scratch directory. Every tmux action is a command line passed to popen, so free text is quoted
 * first. StartGame writes the script and types its name at the prompt; GamePid and GameEnded then
 * poll for its files. GameStatus reads without waiting, so it means something only after GameEnded
 * returns true.
 */
#include "tests/e2e/shell_pane.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace korvand::faults {

namespace fs = std::filesystem;

namespace {

// Inside single quotes the shell expands nothing, so only the quote itself needs care: it's
// becomes 'it'\''s'. Empty text becomes '', which still counts as an argument.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Returns standard output alone. The exit status is dropped and a failed popen gives an empty
// string, so callers can judge only by what came back.
std::string Shell(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
      output.append(buffer.data(), n);
    pclose(pipe);
  }
  return output;
}

// The fields of /proc/<pid>/stat after the command's name: state first.
std::vector<std::string> StatFields(pid_t pid) {
  // Read with stdio: a process that ends between the open and the read makes
  // the read fail, which must mean "gone", not an exception.
  std::string text;
  if (FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
    std::array<char, 1024> buffer{};
    text.assign(buffer.data(), std::fread(buffer.data(), 1, buffer.size(), file));
    std::fclose(file);
  }
  // The name stands in parentheses and may itself hold blanks or a ')', so the split is after the
  // last one: "7 (a) b) S 1" gives S, 1.
  const auto name_end = text.rfind(')');
  std::vector<std::string> fields;
  if (name_end == std::string::npos)
    return fields;
  std::istringstream rest(text.substr(name_end + 1));
  for (std::string field; rest >> field;)
    fields.push_back(field);
  return fields;
}

// Rows count from 1 as on the screen. A row outside the capture is simply a miss, so an empty or
// short capture is never indexed.
bool RowHas(const std::vector<std::string>& rows, int row, const std::string& text) {
  return row >= 1 && row <= static_cast<int>(rows.size()) &&
         rows[row - 1].find(text) != std::string::npos;
}

bool AnyRowHas(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& row : rows) {
    if (row.find(text) != std::string::npos)
      return true;
  }
  return false;
}

}  // namespace

// A zombie keeps its /proc entry until its parent waits for it, so the entry's existence alone
// would not prove life.
bool ProcessAlive(pid_t pid) {
  const auto fields = StatFields(pid);
  return !fields.empty() && fields[0] != "Z" && fields[0] != "X";
}

long ProcessCpuTicks(pid_t pid) {
  const auto fields = StatFields(pid);
  // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
  if (fields.size() < 14)
    return -1;
  return std::atol(fields[11].c_str()) + std::atol(fields[12].c_str());
}

ShellPane::ShellPane(int columns, int rows) {
  std::string pattern = (fs::temp_directory_path() / "korvand-faults-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr)
    dir_ = pattern;
  // Process id plus counter gives each pane its own server, even when several test programs run at
  // once.
  static std::atomic<int> count{0};
  socket_ = "korvand-faults-" + std::to_string(getpid()) + "-" + std::to_string(count++);
  // With LC_ALL and LC_CTYPE gone, LANG decides the encoding; without ENV, sh reads no startup
  // file that could change the prompt.
  const std::string shell =
      "env -u LC_ALL -u LC_CTYPE -u ENV LANG=C.UTF-8 TERM=tmux-256color PS1=" + Quoted(kPrompt) +
      " sh -i";
  Shell(Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
             " -s faults " + Quoted(shell)));
  // Keys sent before the shell is ready could be lost or echoed out of place. Capture trims
  // trailing blanks, so the prompt is matched without its own.
  Eventually([&] {
    const auto rows_now = Capture();
    return !rows_now.empty() && rows_now[0].starts_with("faults$");
  });
}

ShellPane::~ShellPane() {
  // Read before the directory is removed below. A missing file gives 0 from atoi, and the pid > 0
  // test matters because kill with 0 would signal the test's own process group.
  const std::string game = Read("pid");
  if (!server_gone_)
    Shell(Tmux("kill-server") + " 2>/dev/null");
  // A game that outlived its terminal (a failed test) must not outlive the test.
  if (const pid_t pid = std::atoi(game.c_str()); pid > 0 && ProcessAlive(pid))
    kill(pid, SIGKILL);
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

// Unsetting TMUX lets the tests run from inside a tmux session, and /dev/null as configuration
// keeps the user's own settings out.
std::string ShellPane::Tmux(const std::string& arguments) const {
  return "env -u TMUX tmux -L " + Quoted(socket_) + " -f /dev/null " + arguments;
}

std::string ShellPane::Read(const std::string& name) const {
  std::ifstream file(dir_ / name);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void ShellPane::StartGame(const std::vector<std::string>& arguments, const std::string& before,
                          const std::string& wrapper) {
  // The wrapper goes in unquoted so that it can be several words; the program and its arguments
  // are quoted one by one.
  std::string run = wrapper;
  run.append(" ").append(Quoted(KorvandBinary()));
  for (const std::string& argument : arguments)
    run.append(" ").append(Quoted(argument));
  std::ofstream script(dir_ / "run.sh");
  // The inner sh writes its own pid and then execs, so the number stays that of the command that
  // replaces it. The trap runs a no-op instead of ignoring the signals, because ignored signals
  // would be inherited by the game. The status is written last and renamed into place: once it
  // exists it is complete, and so is "after".
  script << "cd " << Quoted(dir_.string()) << " || exit 1\n"
         << "stty -g > before\n"
         // Ctrl-C and Ctrl-\ reach the whole foreground group: the script
         // must outlive them to note what the game left.
         << "trap : INT QUIT\n"
         << before << "\n"
         << "sh -c 'echo $$ > pid; exec \"$@\"' game " << run << "\n"
         << "status=$?\n"
         << "stty -g > after\n"
         << "echo $status > status.new && mv status.new status\n";
  script.close();
  Type("sh " + Quoted((dir_ / "run.sh").string()));
  Keys({"Enter"});
}

pid_t ShellPane::GamePid() {
  pid_t pid = 0;
  Eventually([&] {
    pid = std::atoi(Read("pid").c_str());
    return pid > 0;
  });
  return pid;
}

bool ShellPane::GameEnded() {
  return Eventually([&] { return fs::exists(dir_ / "status"); });
}

int ShellPane::GameStatus() const {
  const std::string text = Read("status");
  return text.empty() ? -1 : std::atoi(text.c_str());
}

void ShellPane::Keys(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names)
    list.append(" ").append(Quoted(name));
  Shell(Tmux("send-keys -t faults" + list));
}

// With -l tmux looks up no key names: "Enter" arrives as five letters.
void ShellPane::Type(const std::string& text) {
  Shell(Tmux("send-keys -t faults -l " + Quoted(text)));
}

void ShellPane::Bytes(const std::vector<unsigned char>& bytes) {
  std::string hex;
  char byte[4];
  for (unsigned char b : bytes) {
    // Two hex digits and the terminator fit the buffer: 0x1b becomes "1b".
    std::snprintf(byte, sizeof byte, "%02x", b);
    hex.append(" ").append(byte);
  }
  Shell(Tmux("send-keys -t faults -H" + hex));
}

void ShellPane::Resize(int columns, int rows) {
  Shell(Tmux("resize-window -t faults -x " + std::to_string(columns) + " -y " +
             std::to_string(rows)));
}

void ShellPane::KillServer() {
  Shell(Tmux("kill-server"));
  server_gone_ = true;
}

std::vector<std::string> ShellPane::Capture() const {
  std::vector<std::string> rows;
  std::istringstream lines(Shell(Tmux("capture-pane -p -t faults")));
  for (std::string line; std::getline(lines, line);) {
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    rows.push_back(line);
  }
  return rows;
}

int ShellPane::CursorRow() const {
  // tmux counts rows from 0.
  return std::atoi(Shell(Tmux("display-message -p -t faults '#{cursor_y}'")).c_str()) + 1;
}

bool ShellPane::BackAtPrompt() const {
  const auto rows = Capture();
  const int cursor = CursorRow();
  // RowHas also serves as the bounds check for the exact comparison after it.
  return RowHas(rows, cursor, "faults$") && rows[cursor - 1] == "faults$" &&
         !AnyRowHas(rows, "score  ") && !AnyRowHas(rows, "try again") &&
         !AnyRowHas(rows, "Press RETURN") && !AnyRowHas(rows, "▄▄▄▄");
}

bool ShowsTitle(const std::vector<std::string>& rows) {
  return AnyRowHas(rows, "P R E S S") || AnyRowHas(rows, "PRESS ANY KEY");
}

bool ShowsInstructions(const std::vector<std::string>& rows) {
  return RowHas(rows, 3, "Welcome to Kor-Vand (Version 1.0)") &&
         RowHas(rows, 21, "Press RETURN key to begin?");
}

bool ShowsPlay(const std::vector<std::string>& rows) {
  return RowHas(rows, 1, "score  ") && RowHas(rows, 1, "Time") && RowHas(rows, 23, "▌");
}

bool ShowsGameOver(const std::vector<std::string>& rows) {
  return RowHas(rows, 1, "Your score was") && RowHas(rows, 2, "try again? (Y/N)?");
}

bool ShowsExplosion(const std::vector<std::string>& rows) {
  // One shade on any of these rows is enough, so an explosion counts at whatever stage it is
  // caught.
  for (int lane : {4, 6, 8, 10}) {
    for (const char* shade : {"█", "▓", "▒", "░"}) {
      if (RowHas(rows, lane, shade))
        return true;
    }
  }
  return false;
}

int ClockShown(const std::vector<std::string>& rows) {
  if (rows.empty())
    return -1;
  const auto at = rows[0].find("Time");
  // Four letters and three more characters must be there: "Time 58" just passes and gives 58,
  // since atoi skips the blank.
  if (at == std::string::npos || rows[0].size() < at + 7)
    return -1;
  return std::atoi(rows[0].c_str() + at + 4);
}

}  // namespace korvand::faults

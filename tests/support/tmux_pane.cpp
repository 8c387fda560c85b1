/*
 * Drives a private tmux server with one tmux command line for each action, run through RunShell.
 * The constructor puts the options that select the server into tmux_, starts the session and waits
 * for its prompt; later calls go through Tmux, which adds their arguments to that prefix. Input
 * goes in as send-keys in three forms, and the state is read back by parsing what tmux prints.
 */
#include "tests/support/tmux_pane.h"

#include <cstdio>
#include <sstream>

#include "tests/support/program_under_test.h"
#include "tests/support/shell_command.h"

namespace korvand::test_support {

namespace {

constexpr char kSession[] = "e2e";

std::string Trimmed(std::string text) {
  // For a text that is empty or all blanks the search gives npos, and npos + 1 is 0, so everything
  // is erased.
  return text.erase(text.find_last_not_of(' ') + 1);
}

}  // namespace

// The socket's path comes from files_, so files_ must stay declared before tmux_. With /dev/null
// as its configuration, the server ignores the user's settings.
TmuxPane::TmuxPane(int columns, int rows, const std::string& term)
    : tmux_("env -u TMUX tmux -u -f /dev/null -S " +
            Quoted((files_.path() / "tmux.socket").string()) + " ") {
  // ENV is unset because an interactive sh runs the file it names, which could change the prompt.
  // This line is quoted again as a whole below, since one sh parses the tmux command and another
  // the shell's.
  const std::string shell =
      "env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u ENV LANG=C.UTF-8 TERM=" + Quoted(term) +
      " PS1=" + Quoted(kPrompt) + " sh -i";
  RunShell(Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
                " -s " + kSession + " -c " + Quoted(files_.path().string()) + " " + Quoted(shell)));
  Eventually([&] { return Capture().RowText(1) == Trimmed(kPrompt); });
}

TmuxPane::~TmuxPane() {
  // After Close the server may already have ended with its last pane, so the complaint of
  // kill-server is discarded.
  if (!server_gone_)
    RunShell(Tmux("kill-server") + " 2>/dev/null");
}

std::string TmuxPane::Tmux(const std::string& arguments) const {
  return tmux_ + arguments;
}

std::vector<std::string> TmuxPane::Lines(const std::string& arguments) const {
  std::vector<std::string> lines;
  std::istringstream text(RunShell(Tmux(arguments)).output);
  for (std::string line; std::getline(text, line);)
    lines.push_back(line);
  return lines;
}

void TmuxPane::Keys(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names)
    list += " " + Quoted(name);
  RunShell(Tmux("send-keys -t " + std::string(kSession) + list));
}

void TmuxPane::Type(const std::string& text) {
  // With -l tmux takes the text literally: "Enter" is typed as five letters, not pressed as a key.
  RunShell(Tmux("send-keys -t " + std::string(kSession) + " -l " + Quoted(text)));
}

void TmuxPane::Bytes(const std::vector<unsigned char>& bytes) {
  std::string hex;
  char byte[4];
  for (unsigned char b : bytes) {
    // A blank, two hex digits and the final null fill the four bytes exactly; 27 becomes " 1b".
    std::snprintf(byte, sizeof byte, " %02x", b);
    hex += byte;
  }
  RunShell(Tmux("send-keys -t " + std::string(kSession) + " -H" + hex));
}

void TmuxPane::Resize(int columns, int rows) {
  RunShell(Tmux("resize-window -t " + std::string(kSession) + " -x " + std::to_string(columns) +
                " -y " + std::to_string(rows)));
}

void TmuxPane::Close() {
  RunShell(Tmux("kill-pane -t " + std::string(kSession)));
}

void TmuxPane::KillServer() {
  RunShell(Tmux("kill-server"));
  server_gone_ = true;
}

Picture TmuxPane::Capture() const {
  return Picture(Lines("capture-pane -p -t " + std::string(kSession)));
}

std::vector<std::string> TmuxPane::CaptureWithAttributes() const {
  return Lines("capture-pane -p -e -t " + std::string(kSession));
}

Cursor TmuxPane::CursorNow() const {
  std::istringstream fields(RunShell(Tmux("display-message -p -t " + std::string(kSession) +
                                          " '#{cursor_x} #{cursor_y} #{cursor_flag}'"))
                                .output);
  Cursor cursor;
  int visible = 0;
  fields >> cursor.col >> cursor.row >> visible;
  // tmux counts cells from 0, while Cursor and Picture count from 1.
  cursor.col += 1;
  cursor.row += 1;
  cursor.visible = visible != 0;
  return cursor;
}

bool TmuxPane::AtPrompt() const {
  return Capture().RowText(CursorNow().row) == Trimmed(kPrompt);
}

}  // namespace korvand::test_support

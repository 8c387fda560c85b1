/*
 * Wraps sh and tmux command lines in C++ calls. Each pane operation builds one command line with
 * Tmux(), which names the pane's private server, and hands it to RunShell(), which waits for the
 * command and returns its output; the capture methods then parse that text. The TmuxPane
 * constructor has to start the server first, because later calls find it through the socket name
 * alone. The UTF-8 converters link tmux's bytes to Picture, whose lookups need one element per
 * character.
 */
#include "tests/e2e/tmux_pane.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace korvand::e2e {

namespace fs = std::filesystem;

bool TmuxAvailable() {
  return RunShell("command -v tmux >/dev/null 2>&1").status == 0;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

// Blocks until the command closes its output and ends. The status stays -1 when popen fails or
// when a signal ended the shell.
CommandResult RunShell(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return result;
  std::array<char, 4096> buffer{};
  std::size_t count = 0;
  // Reads to the end before pclose, so the command never loses its reader while still writing.
  // Appending by count keeps zero bytes.
  while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.output.append(buffer.data(), count);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::u32string Utf8ToCodePoints(const std::string& text) {
  std::u32string points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes follow and how many of its own bits count. For e2 95 91,
    // two follow and the mask 0x0f leaves 2; then 2, 0x15 and 0x11 join six bits at a time into
    // U+2551.
    const int extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;
    char32_t point = extra == 0 ? lead : lead & (0x3f >> extra);
    // The size test stops a sequence cut off at the end of the text from being read past it.
    for (int k = 1; k <= extra && i + k < text.size(); ++k)
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    points += point;
    i += 1 + extra;
  }
  return points;
}

std::string CodePointsToUtf8(const std::u32string& text) {
  std::string bytes;
  for (char32_t c : text) {
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes carry 5 and 6 bits: U+00E9 gives c3 a9.
      bytes += static_cast<char>(0xc0 | (c >> 6));
      bytes += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
      bytes += static_cast<char>(0xe0 | (c >> 12));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      bytes += static_cast<char>(0x80 | (c & 0x3f));
    } else {
      bytes += static_cast<char>(0xf0 | (c >> 18));
      bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
      bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
      bytes += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return bytes;
}

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "korvand-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, hence the writable string. On failure path_ stays empty,
  // and the destructor then removes nothing.
  if (mkdtemp(pattern.data()) != nullptr)
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // With an error_code, remove_all reports a failure there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  if (!path_.empty())
    fs::remove_all(path_, ignored);
}

std::string ScratchDir::Read(const std::string& name) const {
  std::ifstream file(path_ / name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool ScratchDir::Has(const std::string& name) const {
  return fs::exists(path_ / name);
}

char32_t Picture::At(int row, int col) const {
  if (row < 1 || row > rows() || col < 1)
    return U' ';
  const std::u32string& text = rows_[row - 1];
  return col <= static_cast<int>(text.size()) ? text[col - 1] : U' ';
}

std::u32string Picture::Row(int row) const {
  if (row < 1 || row > rows())
    return {};
  std::u32string text = rows_[row - 1];
  while (!text.empty() && text.back() == U' ')
    text.pop_back();
  return text;
}

int Picture::ColumnOf(int row, char32_t glyph) const {
  const std::u32string text = Row(row);
  const auto at = text.find(glyph);
  return at == std::u32string::npos ? 0 : static_cast<int>(at) + 1;
}

bool Picture::Contains(const std::string& text) const {
  for (int row = 1; row <= rows(); ++row) {
    // Searches row by row, so text that wraps onto a second row is not found, nor are blanks at
    // the end of a row, which Row() trims.
    if (RowText(row).find(text) != std::string::npos)
      return true;
  }
  return false;
}

TmuxPane::TmuxPane(int columns, int rows, const std::string& command, const std::string& term) {
  // The process id separates test programs running at once; the counter separates panes within one
  // program.
  static std::atomic<int> panes{0};
  socket_ = "korvand-terminal-" + std::to_string(getpid()) + "-" + std::to_string(panes++);
  // LC_ALL and LC_CTYPE would override LANG, so they are unset. The command is quoted here for the
  // inner sh and again below, because the outer shell strips one layer.
  const std::string inside =
      "env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES LANG=C.UTF-8 TERM=" + Quoted(term) + " sh -c " +
      Quoted(command);
  RunShell(Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
                " -s e2e " + Quoted(inside)));
  // Asked while the server runs, since the destructor needs the path after killing it. The newline
  // tmux prints is cut off, or the path would name another file.
  socket_path_ = RunShell(Tmux("display-message -p '#{socket_path}'")).output;
  if (!socket_path_.empty() && socket_path_.back() == '\n')
    socket_path_.pop_back();
}

TmuxPane::~TmuxPane() {
  // The server may have ended already, so its complaint is discarded.
  RunShell(Tmux("kill-server") + " 2>/dev/null");
  // The server may leave its socket behind.
  std::error_code ignored;
  if (!socket_path_.empty())
    fs::remove(socket_path_, ignored);
}

std::string TmuxPane::Tmux(const std::string& arguments) const {
  return "env -u TMUX tmux -L " + Quoted(socket_) + " -f /dev/null " + arguments;
}

void TmuxPane::Keys(const std::vector<std::string>& keys) {
  std::string names;
  for (const std::string& key : keys)
    names += " " + Quoted(key);
  RunShell(Tmux("send-keys -t e2e" + names));
}

void TmuxPane::Type(const std::string& text) {
  // With -l tmux takes the text literally: "Enter" types five letters, whereas Keys() would press
  // the key.
  RunShell(Tmux("send-keys -t e2e -l " + Quoted(text)));
}

void TmuxPane::Close() {
  RunShell(Tmux("kill-pane -t e2e"));
}

void TmuxPane::Resize(int columns, int rows) {
  RunShell(
      Tmux("resize-window -t e2e -x " + std::to_string(columns) + " -y " + std::to_string(rows)));
}

Picture TmuxPane::Capture() const {
  std::vector<std::u32string> rows;
  std::istringstream lines(RunShell(Tmux("capture-pane -p -t e2e")).output);
  for (std::string line; std::getline(lines, line);)
    rows.push_back(Utf8ToCodePoints(line));
  return Picture(std::move(rows));
}

Cursor TmuxPane::CursorNow() const {
  std::istringstream fields(
      RunShell(Tmux("display-message -p -t e2e '#{cursor_x} #{cursor_y} #{cursor_flag}'")).output);
  Cursor cursor;
  int visible = 0;
  fields >> cursor.col >> cursor.row >> visible;
  // tmux counts the cursor position from 0, Cursor from 1.
  cursor.col += 1;
  cursor.row += 1;
  cursor.visible = visible != 0;
  return cursor;
}

// Rows stay as raw bytes: escape sequences take up no column, so a Picture's column lookups would
// not fit them.
std::vector<std::string> TmuxPane::CaptureWithAttributes() const {
  std::vector<std::string> rows;
  std::istringstream lines(RunShell(Tmux("capture-pane -p -e -t e2e")).output);
  for (std::string line; std::getline(lines, line);)
    rows.push_back(line);
  return rows;
}

}  // namespace korvand::e2e

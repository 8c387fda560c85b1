// Drives the real program in a detached tmux pane: keys go in with
// send-keys, the picture comes out with capture-pane. Each pane has a tmux
// server of its own (its own socket), so tests run side by side and never
// touch the user's tmux.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/program_under_test.h"

namespace korvand::e2e {

using test_support::Eventually;
using test_support::KorvandBinary;
bool TmuxAvailable();

// Quotes `text` for sh.
std::string Quoted(const std::string& text);

struct CommandResult {
  int status = -1;
  std::string output;  // standard output
};
CommandResult RunShell(const std::string& command);

std::u32string Utf8ToCodePoints(const std::string& text);
std::string CodePointsToUtf8(const std::u32string& text);

// A directory of its own for one test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }
  std::string Read(const std::string& name) const;  // empty when missing
  bool Has(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// The pane's text, row by row, as code points (one per terminal column).
class Picture {
 public:
  explicit Picture(std::vector<std::u32string> rows) : rows_(std::move(rows)) {}
  int rows() const { return static_cast<int>(rows_.size()); }
  // 1-based; blank past the end of a row.
  char32_t At(int row, int col) const;
  std::u32string Row(int row) const;  // trailing blanks removed, as tmux gives it
  std::string RowText(int row) const { return CodePointsToUtf8(Row(row)); }
  // The 1-based column of the first `glyph` in `row`, or 0.
  int ColumnOf(int row, char32_t glyph) const;
  bool Contains(const std::string& text) const;

 private:
  std::vector<std::u32string> rows_;
};

// Where the terminal's cursor is, 1-based, and whether it shows.
struct Cursor {
  int col = 0;
  int row = 0;
  bool visible = false;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

class TmuxPane {
 public:
  // Runs `command` with sh in a new pane of `columns` x `rows`, in a UTF-8
  // locale, with TERM set to `term` inside.
  TmuxPane(int columns, int rows, const std::string& command,
           const std::string& term = "tmux-256color");
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Keys by tmux's names ("Enter", "F10", "C-c", "Space", "x").
  void Keys(const std::vector<std::string>& keys);
  // Text typed as it stands.
  void Type(const std::string& text);
  void Resize(int columns, int rows);
  // The terminal goes away under whatever runs in it.
  void Close();

  Picture Capture() const;
  Cursor CursorNow() const;
  // The picture with its colours and attributes as escape sequences.
  std::vector<std::string> CaptureWithAttributes() const;

 private:
  std::string Tmux(const std::string& arguments) const;  // the command line for this server
  std::string socket_;
  std::string socket_path_;
};

}  // namespace korvand::e2e

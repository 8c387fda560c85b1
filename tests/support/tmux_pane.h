// A detached tmux pane with an interactive sh in it, on a tmux server of
// its own whose socket lives in the pane's private directory, so tests run
// side by side and never touch the user's tmux. Keys go in with send-keys,
// the picture comes out with capture-pane. The destructor ends the server
// and removes the directory, socket and all, whatever the test did.
#pragma once

#include <string>
#include <vector>

#include "tests/support/picture.h"
#include "tests/support/scratch_dir.h"

namespace korvand::test_support {

// Where the terminal's cursor is, 1-based, and whether it shows.
struct Cursor {
  int col = 0;
  int row = 0;
  bool visible = false;
  friend bool operator==(const Cursor&, const Cursor&) = default;
};

class TmuxPane {
 public:
  static constexpr char kPrompt[] = "korvand-e2e$ ";

  // A pane of `columns` x `rows` whose shell works in the private directory,
  // in a UTF-8 locale, with TERM set to `term`; ready once its prompt shows.
  explicit TmuxPane(int columns = 80, int rows = 25, const std::string& term = "tmux-256color");
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // The pane's private directory, also its shell's working directory.
  const ScratchDir& files() const { return files_; }

  // Keys by tmux's names ("Enter", "F10", "C-c", "Space", "x").
  void Keys(const std::vector<std::string>& names);
  void Type(const std::string& text);  // as it stands
  void Bytes(const std::vector<unsigned char>& bytes);
  void Resize(int columns, int rows);
  void Close();       // the pane goes, and with it the terminal of all in it
  void KillServer();  // the same, by the end of the whole server

  Picture Capture() const;
  // The picture with its colours and attributes as escape sequences.
  std::vector<std::string> CaptureWithAttributes() const;
  Cursor CursorNow() const;
  // The shell's prompt stands alone on the cursor's row.
  bool AtPrompt() const;

 private:
  std::string Tmux(const std::string& arguments) const;  // a command line for this server
  std::vector<std::string> Lines(const std::string& arguments) const;

  ScratchDir files_;
  std::string tmux_;
  bool server_gone_ = false;
};

}  // namespace korvand::test_support

/*
 * Walks /proc from a program up its chain of parents to the tmux server, stops that server by
 * signal and polls the pane's terminal device to see it fill. The constructor sends the stop last,
 * so a failed lookup leaves nothing stopped, and the destructor thaws before it closes the device.
 */
#include "tests/support/frozen_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/shell_command.h"

namespace korvand::test_support {

namespace {

std::string CommandName(pid_t pid) {
  std::string name;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
  return name;
}

pid_t ParentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself hold spaces or a ')', so parsing starts
  // after the last one: "42 (a) b) S 7" gives state S and parent 7.
  const auto name_end = text.rfind(')');
  if (name_end == std::string::npos)
    return 0;
  char state = 0;
  pid_t parent = 0;
  std::istringstream(text.substr(name_end + 1)) >> state >> parent;
  return parent;
}

// The tmux server is the first of the program's forebears named for tmux.
pid_t TmuxServerOf(pid_t pid) {
  // Ends at pid 1, or at the 0 that ParentOf gives when a stat file cannot be read.
  for (pid_t at = ParentOf(pid); at > 1; at = ParentOf(at)) {
    if (CommandName(at).starts_with("tmux"))
      return at;
  }
  return 0;
}

}  // namespace

FrozenTerminal::FrozenTerminal(pid_t program) : server_(TmuxServerOf(program)) {
  std::error_code error;
  device_ = std::filesystem::read_symlink("/proc/" + std::to_string(program) + "/fd/1", error);
  if (server_ <= 0 || error || !device_.starts_with("/dev/pts/"))
    return;
  fd_ = open(device_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0)
    return;
  frozen_ = kill(server_, SIGSTOP) == 0;
}

FrozenTerminal::~FrozenTerminal() {
  Thaw();
  if (fd_ >= 0)
    close(fd_);
}

void FrozenTerminal::Thaw() {
  if (frozen_)
    kill(server_, SIGCONT);
  // Cleared so that the destructor sends no second SIGCONT after an explicit thaw.
  frozen_ = false;
}

bool FrozenTerminal::TakesOutput() const {
  pollfd room{fd_, POLLOUT, 0};
  return poll(&room, 1, 0) == 1 && (room.revents & POLLOUT) != 0;
}

bool FrozenTerminal::FillWith(pid_t program) const {
  // With a 5 ms pause after each picture, a terminal that never fills is given up after about five
  // seconds.
  constexpr int kMostPictures = 1000;
  for (int i = 0; i < kMostPictures; ++i) {
    if (!TakesOutput()) {
      // And one picture more, so that a write waits for room.
      kill(program, SIGWINCH);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return !TakesOutput();
    }
    kill(program, SIGWINCH);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

std::string FrozenTerminal::Modes() const {
  return RunShell("stty -g < " + Quoted(device_)).output;
}

}  // namespace korvand::test_support

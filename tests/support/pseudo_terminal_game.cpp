/*
 * Runs the program as a child on a pseudo-terminal and plays its user from the master side. The
 * constructor forks and starts it; after that ReadUntil, Pump and End all take its output through
 * ReadSome, which keeps the tail in recent_. Nothing reads in the background, so a program that
 * writes a lot blocks on a full terminal until one of them is called. End records the exit in
 * status_, which tells the destructor whether a child is left to kill and reap.
 */
#include "tests/support/pseudo_terminal_game.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/support/program_under_test.h"

extern char** environ;

namespace korvand::test_support {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kRecentBytes = 64 * 1024;

// The test's environment without what would choose the size or the
// terminal, and with those the program is to see.
std::vector<std::string> EnvironmentFor(const std::string& term) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    const std::string name = entry.substr(0, entry.find('='));
    // LC_ variables take precedence over LANG, so they must go for C.UTF-8 to take effect. The old
    // TERM and LANG go because new ones are added below, and a name must not stand twice.
    if (name != "LINES" && name != "COLUMNS" && name != "TERM" && !name.starts_with("LC_") &&
        name != "LANG")
      environment.push_back(entry);
  }
  environment.push_back("TERM=" + term);
  environment.push_back("LANG=C.UTF-8");
  return environment;
}

// The pointers lead into the strings' own buffers, so `strings` must outlive them and stay
// unchanged. The null at the end is how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

int ShellStatus(int wait_status) {
  if (WIFEXITED(wait_status))
    return WEXITSTATUS(wait_status);
  // waitpid is called without WUNTRACED and so reports only ended children: one that did not exit
  // was killed by a signal. SIGKILL, 9, gives 137.
  return 128 + WTERMSIG(wait_status);
}

}  // namespace

PseudoTerminalGame::PseudoTerminalGame(const std::vector<std::string>& arguments, int columns,
                                       int rows, const std::string& term) {
  // All strings and pointer lists are built before the fork, so the child has nothing to allocate
  // before execve.
  std::vector<std::string> argv = {KorvandBinary()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = EnvironmentFor(term);
  std::vector<char*> argv_pointers = Pointers(argv);
  std::vector<char*> environment_pointers = Pointers(environment);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0)
    throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) {
    execve(argv_pointers[0], argv_pointers.data(), environment_pointers.data());
    // Reached only when execve fails. 127 is the shell's status for a command not found, and _exit
    // keeps the child from running the test's exit handlers or flushing its copied buffers.
    _exit(127);
  }
  // Without blocking, neither a read nor a write on the master can hang the test.
  fcntl(master_, F_SETFL, O_NONBLOCK);
}

PseudoTerminalGame::~PseudoTerminalGame() {
  // Once End has reaped the child its pid may belong to another process, so it must not be
  // signalled again.
  if (!status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
}

void PseudoTerminalGame::ReadSome(std::chrono::milliseconds wait) {
  pollfd input{master_, POLLIN, 0};
  if (poll(&input, 1, static_cast<int>(wait.count())) <= 0)
    return;
  char bytes[64 * 1024];
  const ssize_t count = read(master_, bytes, sizeof bytes);
  if (count <= 0) {
    // poll returns at once on a terminal that has hung up, so without this sleep the callers'
    // loops would spin until their time limit.
    std::this_thread::sleep_for(wait);  // the program has gone: its terminal hangs up
    return;
  }
  recent_.append(bytes, static_cast<std::size_t>(count));
  if (recent_.size() > kRecentBytes)
    recent_.erase(0, recent_.size() - kRecentBytes);
}

bool PseudoTerminalGame::ReadUntil(const std::string& text, std::chrono::milliseconds limit) {
  // Output taken by an earlier call does not count, but output still waiting unread in the
  // terminal does.
  recent_.clear();
  const Clock::time_point give_up = Clock::now() + limit;
  while (recent_.find(text) == std::string::npos) {
    if (Clock::now() > give_up)
      return false;
    ReadSome(std::chrono::milliseconds(10));
  }
  return true;
}

void PseudoTerminalGame::Pump(std::chrono::milliseconds duration) {
  const Clock::time_point until = Clock::now() + duration;
  while (Clock::now() < until)
    ReadSome(std::chrono::milliseconds(10));
}

void PseudoTerminalGame::Type(const std::string& bytes) {
  [[maybe_unused]] const ssize_t written = write(master_, bytes.data(), bytes.size());
}

void PseudoTerminalGame::Resize(int columns, int rows) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // Setting the size makes the kernel send SIGWINCH to the terminal's foreground process group.
  ioctl(master_, TIOCSWINSZ, &size);
}

long PseudoTerminalGame::PeakResidentKiB() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);) {
    // A reaped process has no status file and a zombie's has no such line, so both give -1.
    if (line.starts_with("VmHWM:"))
      return std::stol(line.substr(6));
  }
  return -1;
}

std::optional<int> PseudoTerminalGame::End(std::chrono::milliseconds limit) {
  const Clock::time_point give_up = Clock::now() + limit;
  while (!status_ && Clock::now() <= give_up) {
    int wait_status = 0;
    if (waitpid(pid_, &wait_status, WNOHANG) == pid_)
      status_ = ShellStatus(wait_status);
    else
      ReadSome(std::chrono::milliseconds(10));
  }
  return status_;
}

}  // namespace korvand::test_support

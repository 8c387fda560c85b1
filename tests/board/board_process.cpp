/*
 * Runs the board as a child process, its standard output on a pipe, and learns the port from what
 * it prints first. Start has to succeed before port() means anything. Kill and Stop both wait for
 * the child and set pid_ back to -1, so a second call does nothing, and the destructor kills
 * whatever still runs.
 */
#include "tests/board/board_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "tests/board/board_helpers.h"

namespace korvand::board_test {

std::string BoardBinary() {
  return KORVAND_BOARD_BINARY;
}

BoardProcess::BoardProcess(std::string database, std::vector<std::string> arguments)
    : database_(std::move(database)), arguments_(std::move(arguments)) {}

BoardProcess::~BoardProcess() {
  Kill();
}

bool BoardProcess::Start() {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    error_ = std::strerror(errno);
    return false;
  }
  // A file's path, or a PostgreSQL database's URI as it is.
  const bool uri = database_.find("://") != std::string::npos;
  std::vector<std::string> args = under_;
  args.insert(args.end(), {BoardBinary(), "--listen", "127.0.0.1:0", "--db",
                           uri ? database_ : "sqlite:" + database_});
  args.insert(args.end(), arguments_.begin(), arguments_.end());
  // argv points into the strings of args, so args must stay unchanged from here to execv.
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // Ends with the test, however the test ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The copy made by dup2 is not close-on-exec, so it outlives execv while the pipe's own two
    // ends close.
    dup2(out[1], STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // While the parent held this write end, ReadFor would see no end of output from a child that
  // died early.
  close(out[1]);
  // The first line names the port; a loaded machine may take a while.
  const std::string said = ReadFor(out[0], std::chrono::seconds(30), [](const std::string& so_far) {
    return so_far.find('\n') != std::string::npos;
  });
  close(out[0]);
  const auto colon = said.rfind(':');
  if (said.find("listening on http://127.0.0.1:") == std::string::npos ||
      colon == std::string::npos) {
    error_ = "the board did not say where it listens within 30 s; it said: " + said;
    Kill();
    return false;
  }
  // stoi stops at the first character that is no digit: "...127.0.0.1:40123\n" gives 40123.
  port_ = static_cast<std::uint16_t>(std::stoi(said.substr(colon + 1)));
  return true;
}

void BoardProcess::Kill() {
  if (pid_ <= 0)
    return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void BoardProcess::Stop() {
  if (pid_ <= 0)
    return;
  ::kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace korvand::board_test

// The real korvand-board, started on loopback on a port of its own choice,
// on a real SQLite file; stopped (or killed) when the test says or ends.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korvand::board_test {

class BoardProcess {
 public:
  // `arguments` after --listen and --db.
  BoardProcess(std::string database, std::vector<std::string> arguments = {});
  ~BoardProcess();
  BoardProcess(const BoardProcess&) = delete;
  BoardProcess& operator=(const BoardProcess&) = delete;

  // Runs it under a command put before it (faketime, say): its full path first.
  void RunUnder(std::vector<std::string> command) { under_ = std::move(command); }

  // Starts it and waits for it to say where it listens; false with the reason in error().
  bool Start();
  void Kill();  // SIGKILL, then reaped
  void Stop();  // SIGTERM, then reaped
  [[nodiscard]] std::uint16_t port() const { return port_; }
  [[nodiscard]] pid_t pid() const { return pid_; }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  std::string database_;
  std::vector<std::string> arguments_;
  std::vector<std::string> under_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  std::string error_;
};

// The program's own path, from the build.
[[nodiscard]] std::string BoardBinary();

}  // namespace korvand::board_test

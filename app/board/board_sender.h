// The run of a terminal program with a board: announced, and the run so far
// sent after each game-over, by a thread of its own, so no screen waits for
// a board. Each game's run so far is saved first, and stays saved until the
// board has it.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/board/board_address.h"
#include "app/board/board_http.h"
#include "app/board/board_store.h"

namespace korvand::board_client {

class BoardSender {
 public:
  // Starts the thread: the run announced, then the runs earlier programs
  // left waiting sent.
  BoardSender(std::shared_ptr<BoardHttp> http, BoardStore store, BoardAddress board,
              std::string name);
  // Joins the thread if Finish saw it idle; otherwise it is left to the exit.
  ~BoardSender();
  BoardSender(const BoardSender&) = delete;
  BoardSender& operator=(const BoardSender&) = delete;

  // The run so far, saved now and sent when the thread is free.
  void Send(const std::string& replay);

  // Waits at most `limit` for the sends still to do (Ctrl-C ends the wait
  // and the program); the lines to tell the player, made safe to print.
  [[nodiscard]] std::vector<std::string> Finish(std::chrono::milliseconds limit);
  // Still in a request after Finish: the program must not wait to unload it.
  [[nodiscard]] bool busy() const { return busy_; }

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  bool busy_ = false;
};

}  // namespace korvand::board_client

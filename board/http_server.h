// The board's HTTP server: event-driven on Asio, so any number of slow
// connections wait without a thread each; every request read whole within
// its limits, then answered on a worker: the re-simulations on a bounded
// pool of their own, everything else on a small one beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "board/service.h"
#include "board/settings.h"

namespace korvand::board {

class HttpServer {
 public:
  // Binds at once; throws std::runtime_error with the reason when it cannot.
  HttpServer(Service& service, const Settings& settings, const std::string& address,
             std::uint16_t port);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  [[nodiscard]] std::string address() const;
  [[nodiscard]] std::uint16_t port() const;

  // Serves until SIGINT or SIGTERM.
  void Run();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvand::board

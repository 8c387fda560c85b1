// A plain HTTP/1.1 client for the tests: one request a connection, on loopback.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace korvand::board_test {

struct Reply {
  int status = 0;  // 0: no answer (the connection failed or closed)
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string failure;

  [[nodiscard]] nlohmann::json Json() const;
};

[[nodiscard]] Reply Call(std::uint16_t port, const std::string& method, const std::string& target,
                         const std::string& body = "",
                         const std::map<std::string, std::string>& headers = {});

// POST /api/games with the body {"run", "name", "token", "replay"}.
[[nodiscard]] Reply Submit(std::uint16_t port, const std::string& replay, const std::string& name,
                           const std::string& token = "", const std::string& run = "");

}  // namespace korvand::board_test

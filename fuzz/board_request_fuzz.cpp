// The board's request handler under arbitrary requests: the first byte picks
// the method and the address, the rest is the body, so the JSON reading and
// the whole submission path (the name, the replay, its re-simulation, the
// store) see anything. Every answer must be one the interface names, in
// JSON, with an error code where it refuses; nothing half-kept.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "board/service.h"
#include "board/sqlite_store.h"
#include "fuzz/require.h"

namespace korvand::fuzz {
namespace {

struct Target {
  const char* method;
  const char* address;
};
constexpr Target kTargets[] = {
    {"POST", "/api/games"},
    {"POST", "/api/games"},
    {"POST", "/api/games"},
    {"POST", "/api/runs"},
    {"GET", "/api/board?period=day&fps=10&limit=5&name=a"},
    {"DELETE", "/api/names/a"},
    {"GET", "/board/"},
    {"GET", "/api/health"},
};

board::Service& TheService() {
  static const std::string path =
      "/tmp/korvand-board-fuzz-" + std::to_string(::getpid()) + ".sqlite";
  static std::unique_ptr<board::Store> store = [] {
    ::unlink(path.c_str());
    std::atexit([] {
      for (const char* end : {"", "-wal", "-shm"})
        ::unlink((path + end).c_str());
    });
    return board::OpenSqliteStore(path, 1000);
  }();
  static board::Settings settings = [] {
    board::Settings s;
    s.submissions_per_minute = s.runs_per_minute = std::int64_t{1} << 40;
    s.max_resimulation_ms = 2000;
    return s;
  }();
  static board::Service service(*store, settings, {});
  return service;
}

void CheckRequest(std::string_view input) {
  if (input.empty())
    return;
  const Target& target = kTargets[static_cast<unsigned char>(input[0]) % std::size(kTargets)];
  board::Request request{.method = target.method,
                         .target = target.address,
                         .body = std::string(input.substr(1)),
                         .peer = "127.0.0.1",
                         .forwarded_for = "",
                         .origin = ""};
  const board::Response response = TheService().Handle(request);
  static constexpr int kStatuses[] = {200, 201, 400, 403, 404, 409, 413, 422, 429, 503};
  bool named = false;
  for (const int status : kStatuses)
    named = named || status == response.status;
  Require(named, "the status is one the interface names");
  if (response.content_type != "application/json")
    return;
  const auto answer = nlohmann::json::parse(response.body, nullptr, false);
  Require(answer.is_object(), "a JSON answer is an object");
  if (response.status >= 400)
    Require(answer.contains("error") && answer.contains("detail"),
            "a refusal has its code and detail");
  if (response.status == 201 && std::string(target.address) == "/api/games")
    Require(answer.contains("kept") && !answer["kept"].empty() && answer.contains("token"),
            "a submission kept says what it kept and the name's token");
}

}  // namespace
}  // namespace korvand::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvand::fuzz::CheckRequest(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

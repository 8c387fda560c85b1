// What the board's tests share: runs made side by side, a wait for a state,
// a client from a loopback address of its choice, the server run to its exit
// with what it said, and many clients' submissions tallied.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/replay_file.h"
#include "tests/board/http_client.h"

namespace korvand::board_test {

// `count` runs of `games` games each, from seeds first_seed, first_seed + 1...
[[nodiscard]] std::vector<platform::Replay> MakeRuns(int count, int games,
                                                     std::uint64_t first_seed);
// The first `games` games of a run, as a player's program sends it after each.
[[nodiscard]] std::string RunSoFar(const platform::Replay& run, int games);

// Polls until `state` holds, at most `seconds`; false when it never did.
bool WaitFor(const std::function<bool()>& state, int seconds);

// One request from the address `from` (127.0.0.2, ...), as a client behind
// a proxy would send it.
[[nodiscard]] Reply CallFrom(const std::string& from, std::uint16_t port, const std::string& method,
                             const std::string& target, const std::string& body = "");

struct Exit {
  int status = -1;   // -1: killed, or still running after its time
  std::string said;  // its standard output and error
};
// The board with these arguments, to its end (at most 60 s).
[[nodiscard]] Exit RunBoard(const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& environment = {});

// A port nothing listens on now, on 127.0.0.1.
[[nodiscard]] std::uint16_t FreePort();

// What `fd` says until it ends, `enough` holds of all read so far, or
// `within` has passed.
[[nodiscard]] std::string ReadFor(int fd, std::chrono::seconds within,
                                  const std::function<bool(const std::string&)>& enough);

// `count` clients started at once, client(c) on a thread of its own for
// c = 0, 1, ...; the caller joins them.
[[nodiscard]] std::vector<std::thread> StartClients(int count,
                                                    const std::function<void(int)>& client);

// The run id of client `client` of a test: 32 characters, `letter` its mark.
[[nodiscard]] std::string ClientRun(char letter, int client);

// Many clients' submissions, gathered under one lock.
struct Tally {
  std::mutex mutex;
  std::vector<nlohmann::json> kept;
  std::vector<std::string> failures;
  // Under the lock: a 201 keeping one game is kept and its token taken;
  // anything else is a failure.
  void TakeOne(const Reply& reply, std::string& token);
};

}  // namespace korvand::board_test

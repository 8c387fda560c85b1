/*
 * Gives the board tests their tools: runs of random games made on several threads, a board process
 * run to its end, HTTP calls from a chosen local address, and waits with a deadline. Failures
 * mostly come back as values in Reply or Exit, or as false or 0, so that the test can assert on
 * them. StartClients and Tally belong together: clients on many threads hand their replies to one
 * Tally, which locks itself.
 */
#include "tests/board/board_helpers.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <thread>

#include "tests/board/board_process.h"
#include "tests/board/game_maker.h"

namespace korvand::board_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Thread t makes runs t, t + 6, t + 12 and so on; with a count of 8, thread 0 makes 0 and 6, and
// thread 2 only 2. The vector has its full size beforehand and no two threads share an element, so
// no lock is needed. Seeding by index keeps the result independent of thread timing.
std::vector<platform::Replay> MakeRuns(int count, int games, std::uint64_t first_seed) {
  std::vector<platform::Replay> runs(static_cast<std::size_t>(count));
  std::vector<std::thread> makers;
  for (int t = 0; t < 6; ++t)
    makers.emplace_back([&, t] {
      for (int i = t; i < count; i += 6)
        runs[static_cast<std::size_t>(i)] =
            PlayRandomRun({.seed = first_seed + static_cast<std::uint64_t>(i), .games = games});
    });
  for (std::thread& maker : makers)
    maker.join();
  return runs;
}

std::string RunSoFar(const platform::Replay& run, int games) {
  platform::Replay so_far = run;
  // Expects no more games than the run has, as resize would otherwise append empty ones.
  so_far.games.resize(static_cast<std::size_t>(games));
  return ReplayText(so_far);
}

bool WaitFor(const std::function<bool()>& state, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // The state is asked before the clock, so one that already holds succeeds even with 0 seconds.
  while (!state()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

Reply CallFrom(const std::string& from, std::uint16_t port, const std::string& method,
               const std::string& target, const std::string& body) {
  Reply reply;
  try {
    asio::io_context io;
    tcp::socket socket(io);
    socket.open(tcp::v4());
    // Binding first fixes the source address the server sees; port 0 leaves the port to the
    // kernel.
    socket.bind(tcp::endpoint(asio::ip::make_address(from), 0));
    beast::tcp_stream stream(std::move(socket));
    stream.expires_after(std::chrono::seconds(120));
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> request(http::string_to_verb(method), target, 11);
    request.set(http::field::host, "127.0.0.1");
    request.set(http::field::content_type, "application/json");
    request.body() = body;
    // Sets the Content-Length from the body, so it has to follow the line that fills it.
    request.prepare_payload();
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response);
    reply.status = static_cast<int>(response.result_int());
    reply.body = response.body();
  } catch (const std::exception& failure) {
    reply.failure = failure.what();
  }
  return reply;
}

Exit RunBoard(const std::vector<std::string>& arguments,
              const std::map<std::string, std::string>& environment) {
  Exit exit;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0)
    return exit;
  std::vector<std::string> args = {BoardBinary()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  const pid_t child = fork();
  if (child == 0) {
    // Has the kernel kill the board if the thread that forked it ends first, so a crashed test
    // leaves no board running.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (const auto& [name, value] : environment)
      setenv(name.c_str(), value.c_str(), 1);
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (std::string& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffers copied from the
    // test process.
    _exit(127);
  }
  // While this end stays open here, the read below would not see the end of the output.
  close(out[1]);
  exit.said = ReadFor(out[0], std::chrono::seconds(60), [](const std::string&) { return false; });
  close(out[0]);
  // Stops a board still running after the 60 seconds, so that waitpid cannot hang; status then
  // keeps its initial value. One that has already exited is unaffected, and its pid stays reserved
  // until waitpid.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status))
    exit.status = WEXITSTATUS(status);
  return exit;
}

// Port 0 makes the kernel pick a port, which getsockname then reads back. The result is 0 if
// either call fails.
std::uint16_t FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  std::uint16_t port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(s);
  return port;
}

std::string ReadFor(int fd, std::chrono::seconds within,
                    const std::function<bool(const std::string&)>& enough) {
  std::string said;
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (!enough(said) && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // The short wait brings the loop back to the deadline at least every 200 ms when nothing
    // arrives.
    if (poll(&p, 1, 200) <= 0)
      continue;
    char chunk[512];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0)
      break;
    said.append(chunk, static_cast<std::size_t>(n));
  }
  return said;
}

// The threads come back running, and the caller must join them before the vector goes away.
std::vector<std::thread> StartClients(int count, const std::function<void(int)>& client) {
  std::vector<std::thread> clients;
  for (int c = 0; c < count; ++c)
    clients.emplace_back(client, c);
  return clients;
}

// Gives 32 characters for clients 0 to 89: 30 letters and two digits, so client 3 ends in 13.
std::string ClientRun(char letter, int client) {
  return std::string(30, letter) + std::to_string(10 + client);
}

void Tally::TakeOne(const Reply& reply, std::string& token) {
  std::lock_guard lock(mutex);
  // The status is tested first, so the body of a refused call is not parsed as JSON. On failure
  // the caller's token stays as it was.
  if (reply.status != 201 || reply.Json()["kept"].size() != 1) {
    failures.push_back(std::to_string(reply.status) + " " + reply.body + reply.failure);
    return;
  }
  token = reply.Json()["token"];
  kept.push_back(reply.Json()["kept"][0]);
}

}  // namespace korvand::board_test

// A connection lost after PostgreSQL kept a transaction and before its
// answer reached the server: made exactly by a relay between the two that
// drops the connection on the first "COMMIT" the database confirms.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "tests/board/board_helpers.h"
#include "tests/postgres/pg_board_fixture.h"

namespace korvand::board_test {
namespace {

using nlohmann::json;

// Relays 127.0.0.1:port() to the cluster; once armed, the first connection
// on which the database confirms a COMMIT is closed before the confirmation
// is passed on.
class CommitCutter {
 public:
  explicit CommitCutter(std::uint16_t target) : target_(target) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~CommitCutter() {
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    if (acceptor_.joinable())
      acceptor_.join();
    for (std::thread& relay : relays_)
      relay.join();
  }
  CommitCutter(const CommitCutter&) = delete;
  CommitCutter& operator=(const CommitCutter&) = delete;

  std::uint16_t port() const { return port_; }
  void Arm() { armed_ = true; }
  int cuts() const { return cuts_; }

 private:
  static sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  void Accept() {
    for (;;) {
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0)
        return;
      const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_in address = Loopback(target_);
      if (connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(client);
        close(server);
        continue;
      }
      relays_.emplace_back([this, client, server] { Relay(client, server); });
    }
  }

  void Relay(int client, int server) {
    // The database's CommandComplete for COMMIT: 'C', its length (11), the tag.
    constexpr std::string_view kCommitDone(
        "C\0\0\0\x0b"
        "COMMIT\0",
        12);
    char buffer[64 * 1024];
    while (!stopping_) {
      pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      if (poll(ends, 2, 200) <= 0)
        continue;
      const bool from_client = (ends[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
      const int from = from_client ? client : server;
      const ssize_t got = read(from, buffer, sizeof buffer);
      if (got <= 0)
        break;
      if (!from_client &&
          TakeCut(std::string_view(buffer, static_cast<std::size_t>(got)), kCommitDone))
        break;  // the confirmation never passed on
      if (write(from_client ? server : client, buffer, static_cast<std::size_t>(got)) != got)
        break;
    }
    close(client);
    close(server);
  }

  // Whether this is the cut: the first confirmation of a COMMIT once armed.
  bool TakeCut(std::string_view data, std::string_view commit_done) {
    if (data.find(commit_done) == std::string_view::npos)
      return false;
    bool expected = true;
    if (!armed_.compare_exchange_strong(expected, false))
      return false;
    ++cuts_;
    return true;
  }

  std::uint16_t target_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> armed_{false};
  std::atomic<int> cuts_{0};
  std::thread acceptor_;
  std::vector<std::thread> relays_;
};

// The cluster's password for the board's role, given for the relay's port too.
bool PasswordForPort(std::uint16_t port) {
  std::ifstream in(SharedCluster().passfile());
  std::string line;
  if (!std::getline(in, line))
    return false;
  // host:port:database:user:password
  std::istringstream fields(line);
  std::string host, original_port, rest;
  std::getline(fields, host, ':');
  std::getline(fields, original_port, ':');
  std::getline(fields, rest);
  std::ofstream out(SharedCluster().passfile(), std::ios::app);
  out << host << ':' << port << ':' << rest << '\n';
  return static_cast<bool>(out);
}

TEST(CommitLost, AKeptSubmissionWhoseAnswerWasLostGets201AndItsToken) {
  const auto runs = MakeRuns(1, 2, 4'000);
  FreshBoard fresh;  // its database; the server below reaches it through the relay
  ASSERT_TRUE(SharedCluster().ok()) << SharedCluster().error();
  ASSERT_FALSE(fresh.name().empty()) << SharedCluster().error();
  CommitCutter cutter(SharedCluster().port());
  ASSERT_NE(cutter.port(), 0);
  ASSERT_TRUE(PasswordForPort(cutter.port()));
  BoardProcess board("postgresql://board@127.0.0.1:" + std::to_string(cutter.port()) + "/" +
                     fresh.name());
  ASSERT_TRUE(board.Start()) << board.error();

  cutter.Arm();
  const Reply first = Submit(board.port(), RunSoFar(runs[0], 1), "In Doubt", "", "");
  ASSERT_EQ(cutter.cuts(), 1) << "the relay never cut a COMMIT";
  ASSERT_EQ(first.status, 201) << first.body << first.failure;
  const json answer = first.Json();
  ASSERT_EQ(answer["kept"].size(), 1u) << first.body;
  const std::string token = answer["token"];
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(fresh.Count("SELECT COUNT(*) FROM games"), 1);

  // The token it got is the name's: the next game of the run goes in with it.
  const Reply second = Submit(board.port(), RunSoFar(runs[0], 2), "In Doubt", token, "");
  EXPECT_EQ(second.status, 201) << second.body << second.failure;
  EXPECT_EQ(fresh.Count("SELECT COUNT(*) FROM games"), 2);
}

}  // namespace
}  // namespace korvand::board_test

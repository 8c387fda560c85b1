// A hundred clients sending their requests a byte a second, more than any
// fixed pool of threads would hold: a normal client is answered while every
// one of them is still sending.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/board/board_fixture.h"
#include "tests/board/game_maker.h"

namespace korvand::board_test {
namespace {

int Connect(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Open, and nothing answered: the server still waits for the rest of the request.
bool StillSending(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 0;
}

TEST(SlowClients, AHundredTricklingRequestsHoldUpNoNormalOne) {
  constexpr int kSlow = 100;
  FreshBoard board({"--set", "workers=2", "--set", "submissions_per_minute=1000"});
  ASSERT_TRUE(board.Start());
  const std::string request =
      "POST /api/games HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
      "Content-Length: 100000\r\n\r\n{\"name\": \"slow\", \"replay\": \"";
  std::vector<int> slow;
  for (int i = 0; i < kSlow; ++i) {
    const int fd = Connect(board.port());
    ASSERT_GE(fd, 0) << "slow client " << i << " could not connect";
    slow.push_back(fd);
  }
  // A byte a second from each, until the normal client is done.
  std::atomic<bool> done{false};
  std::atomic<std::size_t> sent{0};
  std::thread trickle([&] {
    for (std::size_t at = 0; at < request.size() && !done; ++at) {
      for (const int fd : slow)
        send(fd, &request[at], 1, MSG_NOSIGNAL);
      sent = at + 1;
      for (int tenth = 0; tenth < 10 && !done; ++tenth)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  const auto waited = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (sent < 3 && std::chrono::steady_clock::now() < waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_GE(sent.load(), 3u) << "the slow clients did not begin their requests";

  const std::string replay = GoldenReplay("golden_two_games");
  std::chrono::steady_clock::duration longest{};
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const Reply listed = Call(board.port(), "GET", "/api/board");
    EXPECT_EQ(listed.status, 200) << listed.failure;
    const Reply health = Call(board.port(), "GET", "/api/health");
    EXPECT_EQ(health.status, 200) << health.failure;
    longest = std::max(longest, std::chrono::steady_clock::now() - start);
  }
  const Reply submitted = Submit(board.port(), replay, "normal");
  EXPECT_EQ(submitted.status, 201) << submitted.body << submitted.failure;
  std::size_t still = 0;
  for (const int fd : slow)
    still += StillSending(fd);
  done = true;
  trickle.join();
  EXPECT_EQ(still, slow.size()) << "the normal requests were answered only after slow ones ended";
  // The goal (a second at most) is measured by bench/board_bench; shown here.
  std::printf("longest normal pair of requests beside %d slow clients: %lld ms\n", kSlow,
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()));
  for (const int fd : slow)
    close(fd);
}

}  // namespace
}  // namespace korvand::board_test

// A sound server that takes the connection and never answers: the device's
// thread is left waiting inside SDL for the whole run. Play goes on, and the
// program ends as promptly as ever, by its own way out or by a signal, with
// the terminal's modes given back.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/end_to_end.h"

namespace korvand::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Listens on a Unix socket, accepts every connection and keeps it open
// without a word, until destroyed.
class SilentServer {
 public:
  explicit SilentServer(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    if (name.size() >= sizeof(address.sun_path) || pipe(stop_) != 0)
      return;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0)
      return;
    thread_ = std::thread([this] { Serve(); });
  }
  ~SilentServer() {
    if (thread_.joinable()) {
      (void)!write(stop_[1], "x", 1);
      thread_.join();
    }
    for (const int fd : {listener_, stop_[0], stop_[1]}) {
      if (fd >= 0)
        close(fd);
    }
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  bool Listening() const { return thread_.joinable(); }
  int Connections() const { return connections_.load(); }

 private:
  void Serve() {
    std::vector<int> clients;
    for (;;) {
      pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0)
        break;
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) {
        clients.push_back(client);
        ++connections_;
      }
    }
    for (const int client : clients)
      close(client);
  }

  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// How the run is ended once play has gone on for a second.
struct Ending {
  const char* name;
  bool quit_first;  // F1 and n first, on to the game-over's last key
  const char* key;  // typed into the pane, or nullptr
  int signal;       // sent by kill() when no key is typed, or 0
  int status;
  milliseconds limit;  // from the key or the signal to the end
};

void PrintTo(const Ending& ending, std::ostream* out) {
  *out << ending.name;
}

class SoundServerSilent : public EndToEnd, public ::testing::WithParamInterface<Ending> {};

TEST_P(SoundServerSilent, ExitDoesNotWaitForIt) {
  const Ending& ending = GetParam();
  OpenPane();
  const SilentServer server(pane().files().path() / "pulse");
  ASSERT_TRUE(server.Listening());
  StartGame({.environment = {"SDL_AUDIODRIVER=pulseaudio",
                             "PULSE_SERVER=unix:" + (pane().files().path() / "pulse").string()}});
  ASSERT_TRUE(GoToPlayfield()) << PaneText();
  const auto play_began = Clock::now();
  const int clock = ClockValue(pane().Capture());
  // Without its library SDL's pulseaudio driver fails at once, and never
  // comes to the server.
  if (!Eventually([&] { return server.Connections() > 0; }, milliseconds(5'000)))
    GTEST_SKIP() << "SDL's pulseaudio driver did not come to the server: it is not available here";
  std::this_thread::sleep_until(play_began + milliseconds(1'000));
  // Play went on while the device waited for its answer.
  ASSERT_TRUE(Eventually([&] { return ClockValue(pane().Capture()) < clock; }, milliseconds(2'000)))
      << PaneText();

  Clock::time_point asked;
  if (ending.key != nullptr) {
    if (ending.quit_first) {
      pane().Keys({"F1"});
      ASSERT_TRUE(Shows(ShowsGameOver)) << PaneText();
      pane().Keys({"n"});
    }
    asked = Clock::now();
    pane().Keys({ending.key});
  } else {
    asked = Clock::now();
    ASSERT_EQ(kill(game().pid(), ending.signal), 0);
  }
  // Measured to the end, however late, so that a failure tells how late.
  ASSERT_TRUE(game().Ended(std::chrono::seconds(40))) << PaneText();
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - asked);
  EXPECT_LT(took, ending.limit) << "the program ended " << took.count() << " ms after "
                                << ending.name;
  EXPECT_EQ(game().status(), ending.status);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  EXPECT_TRUE(BackAtPrompt()) << PaneText();
  const std::vector<std::string> said = game().StandardErrorLines();
  if (ending.status == 0) {
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(
        said[0],
        "korvand: sound unavailable: the sound system did not answer; --mute plays without sound");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SoundServerSilent,
    ::testing::Values(Ending{"QuitAndNo", true, "Enter", 0, 0, milliseconds(2'000)},
                      Ending{"CtrlC", false, "C-c", 0, 128 + SIGINT, milliseconds(1'000)},
                      Ending{"SIGTERM", false, nullptr, SIGTERM, 128 + SIGTERM,
                             milliseconds(1'000)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvand::e2e

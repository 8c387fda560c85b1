// nginx from Debian in front of two servers on one PostgreSQL, with the
// deployment's own proxy files: each client's address reaches the board,
// so each reaches the per-address limit on its own, and games go through.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "tests/board/board_helpers.h"
#include "tests/board/game_maker.h"
#include "tests/postgres/pg_board_fixture.h"
#include "tests/support/scratch_dir.h"

namespace korvand::board_test {
namespace {

// nginx in the foreground on a port of its own, its files in a scratch folder.
class Nginx {
 public:
  Nginx(std::uint16_t first, std::uint16_t second) : port_(FreePort()) {
    const std::filesystem::path root = dir_.path();
    const std::string data = std::string(KORVAND_SOURCE_DIR) + "/data/nginx/";
    std::filesystem::permissions(root, std::filesystem::perms::all);
    std::ofstream conf(root / "nginx.conf");
    conf << "daemon off;\npid " << (root / "nginx.pid").string() << ";\n"
         << "error_log " << (root / "error.log").string() << ";\n"
         << "events {}\nhttp {\n  access_log off;\n"
         << "  client_body_temp_path " << root.string() << ";\n"
         << "  proxy_temp_path " << root.string() << ";\n"
         << "  include " << data << "korvand-board-limits.conf;\n"
         << "  upstream korvand_board {\n    hash $binary_remote_addr consistent;\n"
         << "    server 127.0.0.1:" << first << ";\n    server 127.0.0.1:" << second << ";\n  }\n"
         << "  server {\n    listen 127.0.0.1:" << port_ << ";\n"
         << "    include " << data << "korvand-board-proxy.conf;\n  }\n}\n";
  }
  ~Nginx() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Nginx(const Nginx&) = delete;
  Nginx& operator=(const Nginx&) = delete;

  bool Start() {
    const std::string conf = (dir_.path() / "nginx.conf").string();
    const std::string prefix = dir_.path().string();
    pid_ = fork();
    if (pid_ == 0) {
      execl(KORVAND_NGINX, "nginx", "-p", prefix.c_str(), "-c", conf.c_str(), "-e",
            (prefix + "/error.log").c_str(), nullptr);
      _exit(127);
    }
    return WaitFor([&] { return Call(port_, "GET", "/api/health").status == 200; }, 60);
  }
  std::uint16_t port() const { return port_; }
  std::string log() const { return dir_.Read("error.log"); }

 private:
  test_support::ScratchDir dir_;
  std::uint16_t port_;
  pid_t pid_ = -1;
};

TEST(Nginx, InFrontOfTwoServersEachAddressHasItsOwnLimit) {
  if (access(KORVAND_NGINX, X_OK) != 0)
    GTEST_SKIP() << "no nginx: scripts/ensure-packages.sh --for test installs it";
  const std::vector<std::string> behind = {"--trust-proxy", "127.0.0.1"};
  FreshBoard first(behind);
  ASSERT_TRUE(first.Start());
  BoardProcess second(first.database(), behind);
  ASSERT_TRUE(second.Start()) << second.error();
  Nginx nginx(first.port(), second.port());
  ASSERT_TRUE(nginx.Start()) << "nginx never answered /api/health: " << nginx.log();

  // Ten a minute an address, whichever server each request reaches.
  for (const char* address : {"127.0.0.2", "127.0.0.3"}) {
    SCOPED_TRACE(address);
    for (int i = 0; i < 10; ++i)
      ASSERT_EQ(CallFrom(address, nginx.port(), "POST", "/api/games", "junk").status, 400);
    const Reply eleventh = CallFrom(address, nginx.port(), "POST", "/api/games", "junk");
    EXPECT_EQ(eleventh.status, 429) << eleventh.body;
    EXPECT_EQ(eleventh.Json().value("error", ""), "too_many") << "not the board's answer";
  }
  // An address that sent nothing yet is not held up by the others, and its game is kept.
  const std::string replay = ReplayText(PlayRandomRun({.seed = 8'100, .games = 2}));
  const nlohmann::json body = {
      {"run", nullptr}, {"name", "Behind"}, {"token", nullptr}, {"replay", replay}};
  const Reply kept = CallFrom("127.0.0.4", nginx.port(), "POST", "/api/games", body.dump());
  ASSERT_EQ(kept.status, 201) << kept.body << kept.failure;
  const Reply entry = CallFrom("127.0.0.4", nginx.port(), "GET",
                               "/api/games/" + kept.Json()["kept"][0]["id"].get<std::string>());
  EXPECT_EQ(entry.status, 200) << entry.body;
  EXPECT_EQ(first.Count("SELECT COUNT(*) FROM games"), 2);
}

}  // namespace
}  // namespace korvand::board_test

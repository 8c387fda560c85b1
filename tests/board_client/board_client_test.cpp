// The terminal program with a board: the real korvand-board on loopback on
// a real SQLite file, the real program in tmux. A run is announced and sent
// after each game-over; a board that never answers costs the game nothing
// and leaves the run waiting, for --send-pending; mistakes end at start.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/board/board_process.h"
#include "tests/board/http_client.h"
#include "tests/e2e/end_to_end.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell_command.h"

namespace korvand::e2e {
namespace {

namespace fs = std::filesystem;
using board_test::BoardProcess;
using board_test::Call;
using test_support::CommandResult;
using test_support::Quoted;
using test_support::RunShell;
using test_support::ScratchDir;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A port that takes connections (the kernel completes them) and never
// reads or answers a byte.
class SilentBoard {
 public:
  SilentBoard() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(fd_, 16) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~SilentBoard() { Close(); }
  SilentBoard(const SilentBoard&) = delete;
  SilentBoard& operator=(const SilentBoard&) = delete;
  void Close() {
    if (fd_ >= 0)
      close(fd_);
    fd_ = -1;
  }
  [[nodiscard]] std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

class BoardClient : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    fs::create_directories(config());
  }
  fs::path state() const { return scratch_.path() / "state"; }
  fs::path config() const { return scratch_.path() / "config"; }
  fs::path boards() const { return state() / "korvand-boards"; }
  std::vector<std::string> Environment() const {
    return {"XDG_STATE_HOME=" + state().string(), "XDG_CONFIG_HOME=" + config().string()};
  }
  std::string EnvironmentText() const {
    std::string text;
    for (const std::string& variable : Environment())
      text += Quoted(variable) + " ";
    return text;
  }
  // The runs waiting to be sent.
  std::vector<fs::path> Pending() const {
    std::vector<fs::path> files;
    if (fs::is_directory(boards()))
      for (const auto& entry : fs::directory_iterator(boards()))
        if (entry.path().filename().string().starts_with("run-"))
          files.push_back(entry.path());
    return files;
  }
  void Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"--mute", "--no-scores"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    Launch({.arguments = all, .environment = Environment()});
  }
  // A game played for two seconds of its clock, as no person plays faster:
  // a board refuses a run sent sooner than its games take to play.
  void EndTheGame() {
    ASSERT_TRUE(Eventually([&] {
      const int clock = ClockValue(pane().Capture());
      return clock >= 0 && clock <= 57;
    })) << "the clock at 57: "
        << PaneText();
    pane().Keys({"F1"});
    ASSERT_TRUE(Shows(ShowsGameOver)) << "the game-over question: " << PaneText();
  }
  void Answer(const std::string& answer) {
    pane().Type(answer);
    pane().Keys({"Enter"});
  }
  void PlayAgain() {
    Answer("y");
    ASSERT_TRUE(Shows(ShowsInstructions)) << "another game: " << PaneText();
    pane().Keys({"Enter"});
    ASSERT_TRUE(Shows(ShowsPlayfield)) << PaneText();
  }
  // Ends the game in play and answers no: the program ends with status 0,
  // the terminal as it was, and gives the lines it said after the restore.
  std::vector<std::string> EndAndLeave() {
    EndTheGame();
    Answer("n");
    if (!game().Ended()) {
      ADD_FAILURE() << "the program ended: " << PaneText();
      return {};
    }
    EXPECT_EQ(game().status(), 0);
    EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
    return game().StandardErrorLines();
  }
  // The entries of the all-time board at 10 frames a second.
  static nlohmann::json Entries(std::uint16_t port) {
    const board_test::Reply reply = Call(port, "GET", "/api/board?period=all&fps=10&limit=100");
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.status == 200 ? reply.Json()["entries"] : nlohmann::json::array();
  }
  static int EntriesOf(std::uint16_t port, const std::string& name) {
    int count = 0;
    for (const nlohmann::json& entry : Entries(port))
      count += entry["name"] == name ? 1 : 0;
    return count;
  }
  CommandResult SendPending() const {
    return RunShell("env " + EnvironmentText() + Quoted(KorvandBinary()) +
                    " --send-pending </dev/null 2>&1");
  }

  ScratchDir scratch_;
};

TEST_F(BoardClient, EachGameOverSendsTheRunSoFarAndTheTokenIsKeptPrivately) {
  BoardProcess board((scratch_.path() / "board.sqlite").string());
  ASSERT_TRUE(board.Start()) << board.error();
  const std::string url = "http://127.0.0.1:" + std::to_string(board.port());
  Start({"--board", url, "--name", "Tester"});
  ASSERT_TRUE(GoToPlayfield()) << PaneText();
  EndTheGame();
  ASSERT_TRUE(Eventually([&] { return EntriesOf(board.port(), "Tester") == 1; }))
      << "game 1 on the board while its question is shown";
  PlayAgain();
  const std::vector<std::string> lines = EndAndLeave();
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0].rfind(
                "korvand: the board at " + url + " kept 1 game for Tester, the best at rank ", 0),
            0u)
      << lines[0];
  EXPECT_EQ(EntriesOf(board.port(), "Tester"), 2);
  EXPECT_TRUE(Pending().empty());

  // The token: the state directory's alone, readable by the player only.
  const fs::path tokens = boards() / "tokens.json";
  struct stat status {};
  ASSERT_EQ(stat(tokens.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  const nlohmann::json kept = nlohmann::json::parse(Contents(tokens));
  ASSERT_TRUE(kept[url]["tester"].is_string()) << kept.dump();
  EXPECT_EQ(kept[url]["tester"].get<std::string>().size(), 32u);

  // The next run, its board and name from the settings file: only a token
  // kept and sent lets the same name in again.
  fs::create_directories(config() / "korvand");
  std::ofstream(config() / "korvand" / "korvand.conf")
      << "# the shared board\nboard = " << url << "\nname = Tester\n";
  Start({});
  ASSERT_TRUE(GoToPlayfield()) << PaneText();
  const std::vector<std::string> again = EndAndLeave();
  ASSERT_EQ(again.size(), 1u) << ::testing::PrintToString(again);
  EXPECT_NE(again[0].find(" kept 1 game for Tester"), std::string::npos) << again[0];
  EXPECT_EQ(Contents(config() / "korvand" / "korvand.conf").find("token"), std::string::npos);
  EXPECT_EQ(EntriesOf(board.port(), "Tester"), 3);

  // --no-board outweighs the settings file.
  Start({"--no-board"});
  ASSERT_TRUE(GoToPlayfield()) << PaneText();
  EXPECT_TRUE(EndAndLeave().empty());
  EXPECT_EQ(EntriesOf(board.port(), "Tester"), 3);
  EXPECT_TRUE(Pending().empty());
}

TEST_F(BoardClient, ABoardThatNeverAnswersCostsNothingAndTheRunWaitsForSendPending) {
  auto silent = std::make_unique<SilentBoard>();
  ASSERT_NE(silent->port(), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(silent->port());
  Start({"--board", url, "--name", "Quiet"});
  ASSERT_TRUE(GoToPlayfield()) << PaneText();
  EndTheGame();
  // The board holds the first request the whole time; the game goes on.
  PlayAgain();
  const std::vector<std::string> lines = EndAndLeave();
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "korvand: the board at " + url +
                          " did not answer within 2 s; the run waits to be sent "
                          "(korvand --send-pending)");
  const std::vector<fs::path> pending = Pending();
  ASSERT_EQ(pending.size(), 1u);
  struct stat status {};
  ASSERT_EQ(stat(pending[0].c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // The board comes up where the silent one was: the run goes there.
  const std::uint16_t port = silent->port();
  silent.reset();
  BoardProcess board((scratch_.path() / "board.sqlite").string(),
                     {"--listen", "127.0.0.1:" + std::to_string(port)});
  ASSERT_TRUE(board.Start()) << board.error();
  ASSERT_EQ(board.port(), port);
  const CommandResult sent = SendPending();
  EXPECT_EQ(sent.status, 0) << sent.output;
  EXPECT_EQ(sent.output.rfind("korvand: the board at " + url + " kept 2 games for Quiet", 0), 0u)
      << sent.output;
  EXPECT_EQ(EntriesOf(board.port(), "Quiet"), 2);
  EXPECT_TRUE(Pending().empty());
  const CommandResult nothing = SendPending();
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.output, "korvand: no run waits to be sent\n");
}

TEST_F(BoardClient, AtMostAHundredRunsWaitTheOldestDroppedAndTold) {
  SilentBoard silent;
  ASSERT_NE(silent.port(), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(silent.port());
  // A hundred runs left by earlier programs, named as their times order them.
  fs::create_directories(boards());
  fs::permissions(boards(), fs::perms::owner_all);
  fs::permissions(state(), fs::perms::owner_all);
  for (int i = 0; i < 100; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "run-%017d-%08x.json", i + 1, i);
    const nlohmann::json run = {
        {"board", url}, {"name", "Early"}, {"run", nullptr}, {"replay", "korvand-replay 2\n"}};
    std::ofstream(boards() / name) << run.dump();
    fs::permissions(boards() / name, fs::perms::owner_read | fs::perms::owner_write);
  }
  Start({"--board", url, "--name", "Late"});
  ASSERT_TRUE(GoToPlayfield()) << PaneText();
  const std::vector<std::string> lines = EndAndLeave();
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0],
            "korvand: the oldest run waiting to be sent to a board was dropped: at most 100 runs "
            "or 10 MiB wait");
  EXPECT_TRUE(lines[1].ends_with("the run waits to be sent (korvand --send-pending)")) << lines[1];
  const std::vector<fs::path> pending = Pending();
  EXPECT_EQ(pending.size(), 100u);
  EXPECT_FALSE(fs::exists(boards() / "run-00000000000000001-00000000.json"));
  EXPECT_TRUE(fs::exists(boards() / "run-00000000000000002-00000001.json"));
}

// Mistakes end at start, before the terminal is taken: status 2, one line.
TEST(BoardClientStart, ABadNameOrAddressIsRefusedWithStatus2) {
  if (test_support::KorvandBinary().empty())
    GTEST_SKIP() << "KORVAND_BINARY does not name the built program";
  ScratchDir scratch;
  struct Case {
    std::string arguments;
    std::string said;
  };
  const std::string bad_name =
      "korvand: a board's name is 1 to 16 ASCII letters, digits, spaces, '-', '_' or '.'\n";
  const std::vector<Case> cases = {
      {"--board http://127.0.0.1:1 --name '<b>x</b>'", bad_name},
      {"--board http://127.0.0.1:1 --name \"Ann'; DROP TABLE games;--\"", bad_name},
      {"--board http://127.0.0.1:1 --name '   '", bad_name},
      {"--board http://127.0.0.1:1 --name abcdefghijklmnopq", bad_name},
      {"--board http://127.0.0.1:1 --name \"$(printf 'A\\tB')\"", bad_name},
      {"--board http://board.example --name Ann",
       "korvand: a board that is not on this machine is reached only over https://, not "
       "http://\n"},
      {"--board http://10.0.0.1:8461 --name Ann",
       "korvand: a board that is not on this machine is reached only over https://, not "
       "http://\n"},
      {"--board http://127.0.0.1.example --name Ann",
       "korvand: a board that is not on this machine is reached only over https://, not "
       "http://\n"},
      {"--board ftp://127.0.0.1 --name Ann",
       "korvand: the board's address must start with https:// (or http:// on this machine)\n"},
      {"--board 'https://ann@board.example' --name Ann",
       "korvand: the board's address is a server and a path, with no user, query or "
       "fragment\n"},
      {"--board 'https://board.example/?x=1' --name Ann",
       "korvand: the board's address is a server and a path, with no user, query or "
       "fragment\n"},
      {"--board https://board.example:x --name Ann",
       "korvand: the board's address names no server, or a port that is not a number\n"},
      {"--board https://board.example",
       "korvand: a board needs the name to play as: --name NAME\n"},
      {"--name Ann", "korvand: --name is for a board: give it with --board URL\n"},
  };
  for (const Case& c : cases) {
    const CommandResult result =
        RunShell("env XDG_CONFIG_HOME=" + Quoted(scratch.path().string()) +
                 " XDG_STATE_HOME=" + Quoted(scratch.path().string()) + " " +
                 Quoted(test_support::KorvandBinary()) + " " + c.arguments + " </dev/null 2>&1");
    EXPECT_EQ(result.status, 2) << c.arguments;
    EXPECT_EQ(result.output, c.said) << c.arguments;
  }
  // Nothing was made for a board that was never used.
  EXPECT_FALSE(fs::exists(scratch.path() / "korvand-boards"));
}

// A settings file that is wrong ends at start too, naming its line; a token
// is never taken from it.
TEST(BoardClientStart, AWrongSettingsFileIsRefusedWithStatus2) {
  if (test_support::KorvandBinary().empty())
    GTEST_SKIP() << "KORVAND_BINARY does not name the built program";
  ScratchDir scratch;
  const fs::path file = scratch.path() / "korvand" / "korvand.conf";
  fs::create_directories(file.parent_path());
  struct Case {
    std::string text;
    std::string said;  // after "korvand: FILE line "
  };
  const std::vector<Case> cases = {
      {"board = https://board.example\ntoken = 0123\n",
       "2: a token is never kept here: korvand keeps it in its state directory"},
      {"# mine\n\nboards = https://board.example\n",
       "3: no setting is called 'boards' (there are board and name)"},
      {"name\n", "1: a setting is 'board = URL' or 'name = NAME'"},
      {"name =\n", "1: a setting is 'board = URL' or 'name = NAME'"},
  };
  for (const Case& c : cases) {
    std::ofstream(file) << c.text;
    const CommandResult result =
        RunShell("env XDG_CONFIG_HOME=" + Quoted(scratch.path().string()) +
                 " XDG_STATE_HOME=" + Quoted(scratch.path().string()) + " " +
                 Quoted(test_support::KorvandBinary()) + " </dev/null 2>&1");
    EXPECT_EQ(result.status, 2) << c.text;
    EXPECT_EQ(result.output, "korvand: " + file.string() + " line " + c.said + "\n") << c.text;
  }
  // Good settings with a bad name in them: the name's own message.
  std::ofstream(file) << "board = http://127.0.0.1:1\nname = <script>\n";
  const CommandResult bad_name =
      RunShell("env XDG_CONFIG_HOME=" + Quoted(scratch.path().string()) + " " +
               Quoted(test_support::KorvandBinary()) + " </dev/null 2>&1");
  EXPECT_EQ(bad_name.status, 2);
  EXPECT_EQ(bad_name.output,
            "korvand: a board's name is 1 to 16 ASCII letters, digits, spaces, '-', '_' or '.'\n");
}

}  // namespace
}  // namespace korvand::e2e

// The board's goals, measured (docs/board.md has the figures): accepted games
// a second beside two `korvand --replay FILE --check` processes on the same
// games; a board query's 99th percentile with 100 000 games kept; resident
// memory grown over 10 000 submissions; normal requests beside 100 slow
// clients. It measures and prints; it neither passes nor fails. Pin it to
// the cores to measure on, e.g. `taskset -c 2,3 build-bench/board_bench`:
// the processes it starts inherit the pinning.
//
//   board_bench [throughput|query|memory|slow]...
#include <fcntl.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "board/queries.h"
#include "board/secrets.h"
#include "board/sqlite_store.h"
#include "tests/board/board_process.h"
#include "tests/board/game_maker.h"
#include "tests/board/http_client.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Clock = std::chrono::steady_clock;
using korvand::board_test::BoardProcess;
using korvand::board_test::Call;
using korvand::board_test::Submit;

const std::string korvand_binary = KORVAND_BINARY;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Takes a copy, so the caller's order stays. The list must not be empty; of five rounds it picks
// the third smallest, and of an even count the upper of the middle two.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Plays the runs on four threads: thread 1 makes runs 1, 5, 9 and so on. A run's seed hangs on its
// index alone, not on which thread is faster, and the vector has its full size before the threads
// start, so each writes its own slots without a lock.
std::vector<std::string> Runs(int count, int games, std::uint64_t seed, double quit_chance) {
  std::vector<std::string> runs(static_cast<std::size_t>(count));
  std::vector<std::thread> makers;
  for (int t = 0; t < 4; ++t)
    makers.emplace_back([&, t] {
      for (int i = t; i < count; i += 4)
        runs[static_cast<std::size_t>(i)] = korvand::board_test::ReplayText(
            korvand::board_test::PlayRandomRun({.seed = seed + static_cast<std::uint64_t>(i),
                                                .games = games,
                                                .quit_chance = quit_chance}));
    });
  for (std::thread& maker : makers)
    maker.join();
  return runs;
}

// Runs the program's check of one file as a child process and waits for it to end. The result is
// waitpid's raw status, not an exit code.
int RunCheck(const std::string& file) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Keeps the check's own output from mixing with the benchmark's figures.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execl(korvand_binary.c_str(), korvand_binary.c_str(), "--replay", file.c_str(), "--check",
          static_cast<char*>(nullptr));
    // Reached only when the exec failed. _exit leaves at once, without running the exit handlers
    // or flushing the output buffers copied from the parent.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Accepted games a second, the board's and two --check processes' on the same runs.
void Throughput() {
  constexpr int kRuns = 16, kGames = 20;
  const std::vector<std::string> runs = Runs(kRuns, kGames, 700'000, 1.0 / 400);
  korvand::test_support::ScratchDir dir;
  std::vector<std::string> files;
  // The checks read their replays from files, while the board is sent the same texts over HTTP.
  for (int i = 0; i < kRuns; ++i) {
    files.push_back((dir.path() / ("run" + std::to_string(i) + ".replay")).string());
    std::ofstream(files.back(), std::ios::binary) << runs[static_cast<std::size_t>(i)];
  }
  std::vector<double> floor, board;
  // A round times the checks first and then a board with a database file of its own, so no round
  // meets games kept by an earlier one.
  for (int round = 0; round < 5; ++round) {
    const auto start = Clock::now();
    std::vector<std::thread> two;
    // One thread checks the even runs and the other the odd ones, each waiting for its process
    // before it starts the next, so at most two run at once.
    for (int p = 0; p < 2; ++p)
      two.emplace_back([&, p] {
        for (int i = p; i < kRuns; i += 2)
          RunCheck(files[static_cast<std::size_t>(i)]);
      });
    for (std::thread& t : two)
      t.join();
    // 16 runs of 20 games are 320 games; the time includes starting a process for each run.
    floor.push_back(kRuns * kGames / Seconds(Clock::now() - start));

    // Two workers stand against the two processes above, and the submission limit is raised far
    // beyond the 16 sent here.
    BoardProcess process((dir.path() / ("board" + std::to_string(round) + ".sqlite")).string(),
                         {"--set", "workers=2", "--set", "submissions_per_minute=1000000"});
    if (!process.Start()) {
      std::fprintf(stderr, "%s\n", process.error().c_str());
      return;
    }
    std::atomic<int> next{0}, kept{0};
    // The clock starts once the board is up, so its start is not in the figure.
    const auto begun = Clock::now();
    std::vector<std::thread> clients;
    // Four clients draw run numbers from one atomic counter, so each run is sent once, by
    // whichever client is free.
    for (int c = 0; c < 4; ++c)
      clients.emplace_back([&] {
        for (int i; (i = next++) < kRuns;) {
          const auto reply = Submit(process.port(), runs[static_cast<std::size_t>(i)],
                                    "runner " + std::to_string(i));
          // Only games the board lists as kept count, so the rate is of accepted games and not of
          // requests.
          if (reply.status == 201)
            kept += static_cast<int>(reply.Json()["kept"].size());
        }
      });
    for (std::thread& t : clients)
      t.join();
    board.push_back(kept / Seconds(Clock::now() - begun));
    // A round that falls short is told on stderr, as its rate then covers fewer games; it stays in
    // the median.
    if (kept != kRuns * kGames)
      std::fprintf(stderr, "only %d of %d games were kept\n", kept.load(), kRuns * kGames);
  }
  std::printf(
      "throughput: two --check processes %.1f games/s, the board %.1f games/s: %.2f of the "
      "floor (medians of 5; goal 0.5)\n",
      Median(floor), Median(board), Median(board) / Median(floor));
}

// A keep-alive client timing each request.
class Client {
 public:
  explicit Client(std::uint16_t port) : stream_(io_) {
    stream_.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  }
  // Gives milliseconds from the start of writing to the whole response read. Building the request
  // is outside the timing, and so is connecting, which the constructor did once.
  double Get(const std::string& target) {
    http::request<http::string_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1");
    const auto start = Clock::now();
    http::write(stream_, request);
    http::response<http::string_body> response;
    http::read(stream_, buffer_, response);
    return Seconds(Clock::now() - start) * 1000;
  }

 private:
  // Declared before the stream, which is built on it: members are made in this order and destroyed
  // in the reverse.
  asio::io_context io_;
  beast::tcp_stream stream_;
  // Kept between requests, since a read may take in bytes beyond the response it returns.
  beast::flat_buffer buffer_;
};

// The 99th percentile of board queries with 100 000 games kept.
void Query() {
  korvand::test_support::ScratchDir dir;
  const std::string path = (dir.path() / "board.sqlite").string();
  {
    // Straight into the file: the board's own schema, a week of games, the last today.
    (void)korvand::board::OpenSqliteStore(path, 5000);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // One transaction for all the rows; otherwise SQLite would commit each insert by itself, which
    // is far slower.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* name = nullptr;
    sqlite3_stmt* game = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO names VALUES (?1, ?1, ?2)", -1, &name, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO games (id, digest, run, game, name_key, score, frames, fps,"
                       " kept_at, announced, replay) VALUES (?1, ?2, NULL, 1, ?3, ?4, 594, ?5, ?6,"
                       " 0, 'korvand-replay 2')",
                       -1, &game, nullptr);
    const korvand::board::Micros now = korvand::board::NowUtc();
    // 1000 names with 100 games each make the 100 000. The two statements are prepared once and
    // reset after each row so they can be bound again.
    for (int n = 0; n < 1000; ++n) {
      const std::string key = "player " + std::to_string(n);
      sqlite3_bind_text(name, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(name, 2, korvand::board::Sha256Hex(key).c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(name);
      sqlite3_reset(name);
      for (int g = 0; g < 100; ++g) {
        // SQLITE_TRANSIENT has SQLite copy the text at once. The id is a temporary that is gone at
        // the end of this line, before the step that uses it.
        sqlite3_bind_text(game, 1, korvand::board::RandomId().c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(game, 2, korvand::board::RandomId().c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(game, 3, key.c_str(), -1, SQLITE_TRANSIENT);
        // As the game scores: in hundreds, so many games share a score.
        sqlite3_bind_int64(game, 4, (n * 7919 + g * 104729) % 400 * 100);
        // Ten of each player's 100 games run at 20 frames a second, so the query with fps=20 picks
        // from 10 000 games.
        sqlite3_bind_int64(game, 5, g % 10 == 0 ? 20 : 10);
        // One game every six seconds, counted back from now: the oldest is 99 999 * 6 = 599 994
        // seconds old, just inside a week of 604 800, and 14 400 fall within the last day. The
        // cast makes the product 64 bits wide, as it would not fit an int.
        sqlite3_bind_int64(game, 6, now - static_cast<sqlite3_int64>(n * 100 + g) * 6'000'000);
        sqlite3_step(game);
        sqlite3_reset(game);
      }
    }
    // One name of one game in the middle of every board, kept an hour ago.
    sqlite3_exec(
        db,
        "INSERT INTO names VALUES ('middle', 'middle', 'x');"
        " INSERT INTO games (id, digest, run, game, name_key, score, frames, fps, kept_at,"
        " announced, replay) VALUES ('middle', 'middle', NULL, 1, 'middle', 20000, 594, 10,"
        " strftime('%s', 'now') * 1000000 - 3600000000, 0, 'korvand-replay 2')",
        nullptr, nullptr, nullptr);
    // SQLite refuses to close a connection that still has prepared statements.
    sqlite3_finalize(name);
    sqlite3_finalize(game);
    // The counts that ranks are summed from, made from the games written here.
    for (const char* statement : korvand::board::sql::kRecount)
      sqlite3_exec(db, statement, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  // A player's best of 100 is near the top; "middle" is in the middle of each board.
  const char* targets[] = {"/api/board",
                           "/api/board?period=day&limit=100",
                           "/api/board?period=week&limit=100",
                           "/api/board?fps=20&name=player%2017",
                           "/api/board?period=week&name=player%20500",
                           "/api/board?name=middle",
                           "/api/board?period=week&name=middle",
                           "/api/board?period=day&name=middle"};
  // A list for each target, with one percentile a round. The database is filled once, and each
  // round starts a new board process on it.
  std::vector<std::vector<double>> p50s(std::size(targets)), p99s(std::size(targets));
  for (int round = 0; round < 5; ++round) {
    BoardProcess process(path);
    if (!process.Start()) {
      std::fprintf(stderr, "%s\n", process.error().c_str());
      return;
    }
    Client client(process.port());
    for (std::size_t t = 0; t < std::size(targets); ++t) {
      std::vector<double> times;
      for (int i = 0; i < 200; ++i)
        times.push_back(client.Get(targets[t]));
      // One sort serves both percentiles: of 200 times, index 100 is the median and index 198, the
      // second slowest, the 99th.
      std::sort(times.begin(), times.end());
      p50s[t].push_back(times[times.size() / 2]);
      p99s[t].push_back(times[times.size() * 99 / 100]);
    }
  }
  for (std::size_t t = 0; t < std::size(targets); ++t)
    std::printf(
        "query: GET %s: 50th percentile %.3f ms, 99th %.3f ms with 100 000 games kept (medians "
        "of 5; goal 2 ms at the 99th)\n",
        targets[t], Median(p50s[t]), Median(p99s[t]));
}

// The number after "VmRSS:" in the process's status file; stol skips the blanks before it and
// stops at the unit. -1 when there is no such line, for one when the process is gone.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stol(line.substr(6));
  return -1;
}

pid_t BoardPid() {
  // The board is this process's only child at this point.
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    // Only the entries of /proc whose names are all digits are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    // The line begins with the pid, the name in brackets, the state and the parent's pid.
    // Splitting at blanks works because the name looked for has none. A process that ended during
    // the walk leaves the fields empty and matches nothing.
    std::ifstream stat(entry.path() / "stat");
    std::string pid, comm, state, parent;
    stat >> pid >> comm >> state >> parent;
    if (parent == std::to_string(getpid()) && comm == "(korvand-board)")
      return std::stoi(pid);
  }
  return -1;
}

// Resident memory grown over 10 000 submissions, after the first 1 000.
void Memory() {
  constexpr int kSubmissions = 10'000, kWarm = 1'000;
  // All the runs are made once, before the first round, so making them adds nothing to the time
  // the board is up.
  const std::vector<std::string> runs = Runs(kSubmissions + kWarm, 1, 2'000'000, 1.0 / 20);
  std::vector<double> grown;
  for (int round = 0; round < 5; ++round) {
    korvand::test_support::ScratchDir dir;
    BoardProcess process((dir.path() / "board.sqlite").string(),
                         {"--set", "submissions_per_minute=1000000"});
    if (!process.Start())
      return;
    const pid_t pid = BoardPid();
    std::atomic<int> next{0};
    // Four clients send runs until the shared counter reaches `until`, which is counted from the
    // first run and not from the last call. It returns only when every client has its answers, so
    // memory is read with no submission under way.
    auto send = [&](int until) {
      std::vector<std::thread> clients;
      for (int c = 0; c < 4; ++c)
        clients.emplace_back([&] {
          for (int i; (i = next++) < until;)
            (void)Submit(process.port(), runs[static_cast<std::size_t>(i)],
                         "m" + std::to_string(i % 5000));
        });
      for (std::thread& t : clients)
        t.join();
    };
    send(kWarm);
    // Read after the warm-up, so that memory the board first takes for its early work does not
    // count as growth.
    const long before = ResidentKiB(pid);
    send(kWarm + kSubmissions);
    // Kibibytes to mebibytes: a growth of 2048 gives 2.00.
    grown.push_back((ResidentKiB(pid) - before) / 1024.0);
  }
  std::printf("memory: resident grown by %.2f MiB over %d submissions (median of 5; goal < 5)\n",
              Median(grown), kSubmissions);
}

// The longest of normal requests beside 100 clients sending a byte a second.
void Slow() {
  korvand::test_support::ScratchDir dir;
  BoardProcess process((dir.path() / "board.sqlite").string());
  if (!process.Start())
    return;
  std::vector<int> slow;
  // These connections are only opened here; the thread below sends their bytes.
  for (int i = 0; i < 100; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(process.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    slow.push_back(fd);
  }
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    const std::string request =
        "POST /api/games HTTP/1.1\r\nHost: x\r\nContent-Length: 99999\r\n\r\n";
    // Sends the same byte of the request on each connection, then waits a second. The request is
    // 60 bytes, so its headers alone take a minute, while the pauses below add up to 12 seconds.
    // MSG_NOSIGNAL makes a send on a connection the board has closed fail, where SIGPIPE would end
    // the benchmark.
    for (std::size_t at = 0; !done; at = (at + 1) % request.size()) {
      for (const int fd : slow)
        send(fd, &request[at], 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  });
  // Gives the slow clients time to send their first bytes before anything is timed.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  double longest = 0;
  for (int i = 0; i < 200; ++i) {
    const auto start = Clock::now();
    (void)Call(process.port(), "GET", "/api/board");
    longest = std::max(longest, Seconds(Clock::now() - start) * 1000);
    // The pauses spread the 200 requests over at least ten seconds of the slow clients' sending.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The thread looks at this once a round, so the join can take about a second. The sockets are
  // closed only after it, or the thread could send on a closed descriptor.
  done = true;
  trickle.join();
  for (const int fd : slow)
    close(fd);
  std::printf(
      "slow clients: the longest of 200 normal requests beside 100 slow clients %.1f ms "
      "(goal 1000)\n",
      longest);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> what(argv + 1, argv + argc);
  if (what.empty())
    what = {"throughput", "query", "memory", "slow"};
  // Runs the benchmarks in the order given; an unknown name is reported and the rest still run.
  for (const std::string& one : what) {
    if (one == "throughput")
      Throughput();
    else if (one == "query")
      Query();
    else if (one == "memory")
      Memory();
    else if (one == "slow")
      Slow();
    else
      std::fprintf(stderr, "board_bench: no benchmark is named '%s'\n", one.c_str());
    // Shows each result as it comes, also when the output goes to a pipe or a file.
    std::fflush(stdout);
  }
  return 0;
}

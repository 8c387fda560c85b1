// The board under load: many clients at once, each sending its runs game
// by game to the servers in turn (another server when one does not answer),
// with a board query after each submission. It prints the accepted games
// per second and the latencies' percentiles, one JSON line a repetition,
// and writes the ids that got 201 for the caller to hold against the
// database. A benchmark: it measures and reports, it asserts no speed.
//
//   board_load --ports P[,P...] --clients N --games N [--games-per-run N]
//              [--repeat N] [--reset URI] [--ids FILE] [--seed N]
#include <libpq-fe.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/board/game_maker.h"
#include "tests/board/http_client.h"

namespace {

using korvand::board_test::Call;
using korvand::board_test::Reply;
using korvand::board_test::Submit;
using Clock = std::chrono::steady_clock;

// The command line's values. A load is counted in whole runs, so `games` is rounded up to a
// multiple of `games_per_run`.
struct Options {
  std::vector<std::uint16_t> ports;
  int clients = 200;
  int games = 10'000;
  int games_per_run = 5;
  int repeat = 1;
  std::uint64_t seed = 1;
  std::string reset;  // a PostgreSQL URI whose board is emptied before each repetition
  std::string ids;
};

// This process's CPU time so far, user and system, in seconds.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p / 100 * static_cast<double>(values.size() - 1));
  return values[at];
}

// Empties the board's tables in one statement; false, with the reason on stderr, when connecting
// or truncating failed.
bool Reset(const std::string& uri) {
  PGconn* connection = PQconnectdb(uri.c_str());
  bool ok = PQstatus(connection) == CONNECTION_OK;
  if (ok) {
    PGresult* result = PQexec(connection, "TRUNCATE games, names, runs, score_counts, tie_counts");
    ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok)
      std::fprintf(stderr, "board_load: %s", PQresultErrorMessage(result));
    PQclear(result);
  } else {
    std::fprintf(stderr, "board_load: %s", PQerrorMessage(connection));
  }
  // libpq wants this even after a failed connect, and the error text belongs to the connection, so
  // it is printed before.
  PQfinish(connection);
  return ok;
}

// Reads the options as pairs of name and value; returns 0, or the exit status for main. A second
// --ports adds to the list, while the other options keep the last value given.
int Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--ports") {
      std::stringstream list(value);
      for (std::string port; std::getline(list, port, ',');)
        options.ports.push_back(static_cast<std::uint16_t>(std::stoi(port)));
    } else if (name == "--clients") {
      options.clients = std::stoi(value);
    } else if (name == "--games") {
      options.games = std::stoi(value);
    } else if (name == "--games-per-run") {
      options.games_per_run = std::stoi(value);
    } else if (name == "--repeat") {
      options.repeat = std::stoi(value);
    } else if (name == "--seed") {
      options.seed = std::stoull(value);
    } else if (name == "--reset") {
      options.reset = value;
    } else if (name == "--ids") {
      options.ids = value;
    } else {
      std::fprintf(stderr, "board_load: unknown option %s\n", name.c_str());
      return 2;
    }
  }
  if (options.ports.empty() || options.clients < 1 || options.games_per_run < 1) {
    std::fprintf(stderr, "board_load: --ports P[,P...] is needed\n");
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int status = Parse(argc, argv, options); status != 0)
    return status;
  // Rounded up: 10 000 games at 5 a run are 2000 runs, and 10 001 would be 2001.
  const int run_count = (options.games + options.games_per_run - 1) / options.games_per_run;
  std::vector<korvand::platform::Replay> runs(static_cast<std::size_t>(run_count));
  {
    std::vector<std::thread> makers;
    // hardware_concurrency may return 0 when the count is not known.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < threads; ++t)
      makers.emplace_back([&, t] {
        // Each thread takes every `threads`-th run, so no slot is shared. Seeds are 1 000 003
        // apart, so loads with neighbouring --seed values share no game seed while they have fewer
        // runs than that.
        for (auto i = static_cast<std::size_t>(t); i < runs.size(); i += threads)
          runs[i] = korvand::board_test::PlayRandomRun(
              {.seed = options.seed * 1'000'003 + i, .games = options.games_per_run});
      });
    for (std::thread& maker : makers)
      maker.join();
  }
  // texts[i][g - 1] is run i cut after its first g games, so a run of five becomes five texts,
  // each one game longer. They are written before the clock starts and used again in each
  // repetition.
  std::vector<std::vector<std::string>> texts(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i)
    for (int g = 1; g <= options.games_per_run; ++g) {
      korvand::platform::Replay so_far = runs[i];
      so_far.games.resize(static_cast<std::size_t>(g));
      texts[i].push_back(korvand::board_test::ReplayText(so_far));
    }

  for (int repetition = 0; repetition < options.repeat; ++repetition) {
    if (!options.reset.empty() && !Reset(options.reset))
      return 1;
    // The caller's faults wait for this line: the games are made, the load begins.
    std::fprintf(stderr, "board_load: sending\n");
    // Guards the three lists below, to which each client adds its own results once, at its end;
    // the counters are atomic and need no lock.
    std::mutex mutex;
    std::vector<double> submissions;
    std::vector<double> queries;
    std::vector<std::string> kept;
    std::atomic<std::size_t> next{0};
    std::atomic<long> unavailable{0}, unanswered{0}, again{0}, refused{0};
    const auto start = Clock::now();
    const double cpu_before = CpuSeconds();
    std::vector<std::thread> clients;
    for (int c = 0; c < options.clients; ++c)
      clients.emplace_back([&, c] {
        // Client c begins at port c modulo the number of ports and moves on with each try: with
        // three ports, client 4 starts at the second.
        std::size_t server = static_cast<std::size_t>(c);
        std::vector<double> my_submissions, my_queries;
        std::vector<std::string> my_kept;
        for (std::size_t r; (r = next++) < runs.size();) {
          const std::string name = "load " + std::to_string(r % 100'000);
          // 24 letters and 8 digits make 32 characters, the same for a given run in each
          // repetition.
          const std::string run = std::string(24, 'f') + std::to_string(10'000'000 + r);
          // Empty for a run's first game. The answer to an accepted game brings the token that
          // goes with the next one, so one client sends a run's games in order.
          std::string token;
          for (int g = 0; g < options.games_per_run;) {
            const std::uint16_t port = options.ports[server++ % options.ports.size()];
            const auto sent = Clock::now();
            const Reply reply =
                Submit(port, texts[r][static_cast<std::size_t>(g)], name, token, run);
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
            // `g` stays as it is, so the same text goes out again after the pause. The time of
            // this try is dropped, and a latency covers only the try that got its answer.
            if (reply.status == 0 || reply.status == 503) {
              ++(reply.status == 0 ? unanswered : unavailable);
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
              continue;  // the next server in turn
            }
            if (reply.status == 201) {
              const auto answer = reply.Json();
              token = answer["token"];
              for (const auto& game : answer["kept"])
                my_kept.push_back(game["id"]);
              my_submissions.push_back(ms);
            } else if (reply.status == 409) {
              ++again;  // kept before its answer was lost: done
              my_submissions.push_back(ms);
            } else {
              // A refused game is printed and passed over; it adds no latency, and the run goes on
              // with its next game.
              ++refused;
              std::fprintf(stderr, "board_load: %d %s\n", reply.status, reply.body.c_str());
            }
            ++g;
            const auto asked = Clock::now();
            // Asked of the server that just answered the submission; only answers with 200 give a
            // latency.
            const Reply board = Call(port, "GET", "/api/board?period=day&limit=10");
            if (board.status == 200)
              my_queries.push_back(
                  std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
          }
        }
        std::lock_guard lock(mutex);
        submissions.insert(submissions.end(), my_submissions.begin(), my_submissions.end());
        queries.insert(queries.end(), my_queries.begin(), my_queries.end());
        kept.insert(kept.end(), my_kept.begin(), my_kept.end());
      });
    for (std::thread& client : clients)
      client.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Fewer distinct ids than accepted games would mean that an id was handed out twice.
    const std::set<std::string> distinct(kept.begin(), kept.end());
    // "503" and "unanswered" count tries and not games: a game sent three times before it was
    // answered adds two. The driver's own CPU time shows how much of the machine the load itself
    // took.
    std::printf(
        "{\"repetition\": %d, \"clients\": %d, \"servers\": %zu, \"accepted\": %zu, "
        "\"distinct\": %zu, \"seconds\": %.2f, \"accepted_per_s\": %.1f, "
        "\"submit_p50_ms\": %.2f, \"submit_p99_ms\": %.2f, \"board_p50_ms\": %.2f, "
        "\"board_p99_ms\": %.2f, \"503\": %ld, \"unanswered\": %ld, \"409\": %ld, "
        "\"refused\": %ld, \"driver_cpu_s\": %.2f}\n",
        repetition + 1, options.clients, options.ports.size(), kept.size(), distinct.size(),
        seconds, static_cast<double>(kept.size()) / seconds, Percentile(submissions, 50),
        Percentile(submissions, 99), Percentile(queries, 50), Percentile(queries, 99),
        unavailable.load(), unanswered.load(), again.load(), refused.load(),
        CpuSeconds() - cpu_before);
    std::fflush(stdout);
    if (!options.ids.empty()) {
      // Opened anew in each repetition, so the file ends with the ids of the last one.
      std::ofstream out(options.ids);
      for (const std::string& id : kept)
        out << id << "\n";
    }
  }
  return 0;
}

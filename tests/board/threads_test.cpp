// The server's threads follow the cores it may run on (its CPU affinity,
// as taskset sets it), not the machine's count, and its settings.
#include <sched.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "tests/board/board_fixture.h"

namespace korvand::board_test {
namespace {

// The server's threads by name, from /proc.
std::map<std::string, int> ThreadNames(pid_t pid) {
  std::map<std::string, int> names;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    ++names[name];
  }
  return names;
}

// The CPUs this test may run on, in order.
std::vector<int> OwnCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &set))
        cpus.push_back(cpu);
  return cpus;
}

// Starts `board` on the first `cores` of this test's CPUs: a child takes
// the affinity of the thread that forks it.
::testing::AssertionResult StartOn(FreshBoard& board, int cores) {
  cpu_set_t own;
  CPU_ZERO(&own);
  sched_getaffinity(0, sizeof own, &own);
  const std::vector<int> cpus = OwnCpus();
  cpu_set_t some;
  CPU_ZERO(&some);
  for (int i = 0; i < cores; ++i)
    CPU_SET(cpus[static_cast<std::size_t>(i)], &some);
  if (sched_setaffinity(0, sizeof some, &some) != 0)
    return ::testing::AssertionFailure() << "cannot narrow this test's CPUs to " << cores;
  auto started = board.Start();
  sched_setaffinity(0, sizeof own, &own);
  return started;
}

TEST(Threads, FollowTheCoresTheServerMayUseAndItsSettings) {
  struct Case {
    int cores;
    std::vector<std::string> arguments;
    int resimulations;
    int keeps;
    int reads;
  };
  const Case cases[] = {
      // One re-simulation thread a core; the database's threads from its
      // connections (8 by default): reads on all, submissions on 3 of 4.
      {1, {}, 1, 6, 8},
      {2, {}, 2, 6, 8},
      {2, {"--set", "workers=5"}, 5, 6, 8},
      {1, {"--set", "db_connections=2"}, 1, 1, 2},
      {2, {"--set", "db_connections=12"}, 2, 9, 12},
  };
  if (OwnCpus().size() < 2)
    GTEST_SKIP() << "this test may run on one CPU only; its cases need two";
  for (const Case& one : cases) {
    SCOPED_TRACE(std::to_string(one.cores) + " cores, " + std::to_string(one.arguments.size()) +
                 " arguments");
    FreshBoard board(one.arguments);
    ASSERT_TRUE(StartOn(board, one.cores));
    const auto names = ThreadNames(board.process().pid());
    auto count = [&](const char* name) {
      const auto found = names.find(name);
      return found == names.end() ? 0 : found->second;
    };
    EXPECT_EQ(count("kvb-resimulate"), one.resimulations);
    EXPECT_EQ(count("kvb-keep"), one.keeps);
    EXPECT_EQ(count("kvb-read"), one.reads);
    // The connections' threads: one for four cores, the server's own first among them.
    EXPECT_EQ(count("korvand-board"), 1);
    EXPECT_EQ(count("kvb-connections"), 0);
  }
}

}  // namespace
}  // namespace korvand::board_test

#include "board/threads.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace korvand::board {

unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  // More CPUs than the set holds, or none known: the machine's count.
  return std::max(1u, std::thread::hardware_concurrency());
}

Threads ThreadsFor(const Settings& settings, unsigned cores) {
  Threads threads;
  // A request costs its connection thread a parse and a write: a small
  // part of a submission's re-simulation, so one such thread for four cores.
  threads.connections = std::clamp(cores / 4, 1u, 4u);
  threads.resimulations =
      settings.workers > 0 ? static_cast<unsigned>(settings.workers) : std::max(1u, cores);
  // A thread waiting on a commit holds a connection of the database and no
  // core. Reads may use every connection; submissions at most three in four
  // of them, so that a burst of them leaves reads a connection free.
  const auto connections = static_cast<unsigned>(settings.db_connections);
  threads.reads = connections;
  threads.keeps = std::max(1u, connections - std::max(1u, connections / 4));
  return threads;
}

}  // namespace korvand::board

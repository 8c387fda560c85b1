// How many threads of each kind the server runs, from the cores this
// process may run on: its CPU affinity (taskset, systemd's CPUAffinity=, a
// container's cpuset), not the machine's count.
#pragma once

#include "board/settings.h"

namespace korvand::board {

struct Threads {
  unsigned connections = 1;    // reading and writing requests
  unsigned resimulations = 1;  // playing submitted games again: CPU work
  unsigned keeps = 1;          // a re-simulated submission's part on the database
  unsigned reads = 1;          // every other request
};

// The CPUs in this process's affinity mask; at least 1.
[[nodiscard]] unsigned UsableCores();

[[nodiscard]] Threads ThreadsFor(const Settings& settings, unsigned cores);

}  // namespace korvand::board

// A process that is not our child, as /proc tells of it.
#pragma once

#include <sys/types.h>

namespace korvand::test_support {

bool ProcessAlive(pid_t pid);     // false once gone or a zombie
bool ProcessStopped(pid_t pid);   // stopped by a signal, as Ctrl-Z stops a job
long ProcessCpuTicks(pid_t pid);  // user and system time, in clock ticks; -1 when gone

}  // namespace korvand::test_support

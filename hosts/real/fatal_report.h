// The platform's fatal report on the restored terminal, and the wait for
// the one key that lets the user read it first.
#pragma once

namespace korvand::hosts {

// Writes `report` and "Hit any key to return to system" on standard output,
// then waits for a key unless standard input or output is no terminal.
// Ctrl-C is a key like any other there; a byte on `wake_fd` (a signal from
// elsewhere) ends the wait too, so the terminal's modes are always put back.
void ShowFatalReport(const char* report, int wake_fd);

}  // namespace korvand::hosts

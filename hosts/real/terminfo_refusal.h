// Whether the terminal that TERM names can be driven, judged from its
// terminfo description alone, before curses sends it anything: so a
// terminal refused is left exactly as it was.
#pragma once

#include <string>

namespace korvand::hosts {

// Empty where it can; else the reason, in one line. `output` is the
// terminal's descriptor.
[[nodiscard]] std::string TerminfoRefusal(int output);

}  // namespace korvand::hosts

// Text that came from a file, made safe to print on a terminal: a control
// character or a byte that is not UTF-8 could set a window title, clear
// the screen or write the clipboard, so each is shown as an escape instead.
#pragma once

#include <string>
#include <string_view>

namespace korvand::scores {

// `text` with every control character (C0, DEL, C1) and every byte of
// invalid UTF-8 shown as "\xNN" (a C1 control as "\u0085"), and a
// backslash as "\\", so what is shown names each byte unambiguously.
std::string VisibleText(std::string_view text);

}  // namespace korvand::scores

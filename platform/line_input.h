// The line input: an echoed, edited line typed after "? ", and the item
// that the line holds.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/key.h"

namespace korvand::platform {

inline constexpr int kMaxLineLength = 255;

// The first item of a typed line: a quoted text, or the text up to a comma
// with trailing blanks trimmed; `more` when anything follows it.
struct LineItem {
  std::string text;
  bool more = false;
};
[[nodiscard]] LineItem ParseLineItem(std::string_view line);

// Echoes and edits one line on the console from the cursor until Enter,
// which moves the cursor past the text and ends the row. `next_key` blocks
// until the next ordinary key.
[[nodiscard]] std::string EditLine(Console& console, const std::function<Key()>& next_key);

}  // namespace korvand::platform

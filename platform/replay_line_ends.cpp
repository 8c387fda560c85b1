/*
 * Narrows the view past a leading mark and copies only when a CR LF is found, so the result points
 * into `text` or into `storage`.
 */
#include "platform/replay_line_ends.h"

namespace korvand::platform {

std::string_view PlainLineEnds(std::string_view text, std::string& storage) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark))
    text.remove_prefix(kByteOrderMark.size());
  if (text.find("\r\n") == std::string_view::npos)
    return text;
  storage.clear();
  storage.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lone CR is kept.
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      storage += text[i];
  }
  return storage;
}

}  // namespace korvand::platform

/*
 * Splits the page's query at each "&" and sets the options it knows; an unknown part or a refused
 * frame rate changes nothing, so the value from before stands.
 */
#include "hosts/web/page_options.h"

#include <charconv>

namespace korvand::hosts {

namespace {

constexpr int kMostFramesPerSecond = 1000;

bool ParseFramesPerSecond(std::string_view text, int& fps) {
  // Four characters suffice for 1000 and cannot overflow an int, so from_chars needs no check:
  // "0020" gives 20, "1001" is refused below.
  if (text.empty() || text.size() > 4)
    return false;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
  }
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value > kMostFramesPerSecond)
    return false;
  fps = value;
  return true;
}

}  // namespace

PageOptions ParsePageOptions(std::string_view query) {
  PageOptions options;
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    const std::string_view part = query.substr(0, end);
    // npos + 1 wraps to 0, so without this test the last part would be read for ever.
    query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
    if (part == "alt-keys")
      options.platform.alt_keys = true;
    else if (part == "mute")
      options.mute = true;
    else if (part.starts_with("fps="))
      ParseFramesPerSecond(part.substr(4), options.platform.frames_per_second);
  }
  return options;
}

}  // namespace korvand::hosts

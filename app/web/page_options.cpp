/*
 * Cuts the query at each "&" and matches the pieces against the known options, starting from the
 * defaults.
 */
#include "app/web/page_options.h"

#include "platform/frames_per_second.h"

namespace korvand::web {

using platform::ParseFramesPerSecond;

PageOptions ParsePageOptions(std::string_view query) {
  PageOptions options;
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    const std::string_view part = query.substr(0, end);
    // Without this test, npos + 1 would wrap to 0 and the last part would be taken again for ever.
    query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
    if (part == "alt-keys")
      options.platform.alt_keys = true;
    else if (part == "mute")
      options.mute = true;
    else if (part.starts_with("fps="))
      // A pace that is no such number leaves the default.
      static_cast<void>(ParseFramesPerSecond(part.substr(4), options.platform.frames_per_second));
  }
  return options;
}

}  // namespace korvand::web

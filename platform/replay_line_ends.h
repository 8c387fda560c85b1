// A replay as an editor may have saved it: with a UTF-8 byte order mark
// before it, or with CR LF line ends. Neither is ambiguous (the format has
// no other CR and starts with a word of ASCII letters), so both are read
// as the plain text they stand for.
#pragma once

#include <string>
#include <string_view>

namespace korvand::platform {

// `text` without a leading byte order mark and with each CR LF as LF;
// `storage` holds the text when it had to change.
[[nodiscard]] std::string_view PlainLineEnds(std::string_view text, std::string& storage);

}  // namespace korvand::platform

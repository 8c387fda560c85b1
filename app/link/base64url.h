// Base64url (RFC 4648, section 5) without padding: what a link's fragment
// holds, since its letters need no escape in an address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvand::link {

[[nodiscard]] std::string EncodeBase64Url(std::string_view bytes);

// The bytes, or nothing when a character is not of the alphabet. A text
// cut inside a group gives the whole bytes before the cut.
[[nodiscard]] std::optional<std::string> DecodeBase64Url(std::string_view text);

}  // namespace korvand::link

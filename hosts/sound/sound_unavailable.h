// The one line that tells why there is no sound, whatever the system below
// said (SDL's errors may span lines).
#pragma once

#include <string>
#include <string_view>

namespace korvand::hosts {

[[nodiscard]] std::string SoundUnavailable(std::string_view why);

}  // namespace korvand::hosts

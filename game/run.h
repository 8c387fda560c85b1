// The whole program on a host: title, games, the end. Gives the exit status.
#pragma once

#include "platform/host.h"
#include "platform/platform.h"

namespace korvand::game {

int PlayKorvand(platform::Host& host, const platform::PlatformOptions& options);

}  // namespace korvand::game

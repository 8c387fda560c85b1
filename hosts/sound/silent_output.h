// No device at all: for --mute, and whenever the device cannot be had.
#pragma once

#include <memory>

#include "hosts/sound/sound_output.h"

namespace korvand::hosts {

std::unique_ptr<SoundOutput> MakeSilentOutput();

}  // namespace korvand::hosts

// Run on a replay whose game was edited after its checksum was written:
// in the fuzzing build the reader must take it, so that the replay
// target's mutations reach the game instead of stopping at the checksum.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/require.h"
#include "platform/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const korvand::platform::ReplayReading reading =
      korvand::platform::ReadReplay(std::string_view(reinterpret_cast<const char*>(data), size));
  korvand::fuzz::Require(reading.replay.has_value() && !reading.replay->games.empty(),
                         "an edited game reaches the replay despite its old checksum");
  return 0;
}

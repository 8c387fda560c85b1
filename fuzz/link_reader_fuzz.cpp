// The link reader under arbitrary payloads: the input is the DEFLATE
// stream a link carries, so the fuzzer works on what zlib and the compact
// reader see, not on base64url. A refused link names its problem; what
// inflates stays within the cap; a link read makes a link of the same games.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/link/base64url.h"
#include "app/link/replay_link.h"
#include "fuzz/require.h"

namespace korvand::fuzz {
namespace {

void CheckPayload(std::string_view deflated) {
  const std::string address =
      "https://korvand.example/" + std::string(link::kFragment) + link::EncodeBase64Url(deflated);
  const link::LinkReading reading = link::ReadReplayLink(address);
  Require(reading.text.size() <= link::kMostInflatedBytes, "nothing past the cap is kept");
  if (!reading.replay) {
    Require(reading.problem.starts_with("the link "), "a refused link names its problem");
    return;
  }
  Require(reading.problem.empty(), "a read link has no problem");
  const link::LinkReading again = link::ReadReplayLink(link::MakeReplayLink(*reading.replay, ""));
  Require(again.replay && *again.replay == *reading.replay,
          "what was read makes a link of the same games");
}

}  // namespace
}  // namespace korvand::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvand::fuzz::CheckPayload(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}

/*
 * Keeps nothing but the reason it was built with; MakeSilentOutput passes none, so its reason is
 * empty.
 */
#include "hosts/sound/silent_output.h"

#include <utility>

namespace korvand::hosts {

SilentOutput::SilentOutput(std::string reason) : reason_(std::move(reason)) {}

std::string SilentOutput::UnavailableReason() const {
  return reason_;
}

std::unique_ptr<SoundOutput> MakeSilentOutput() {
  return std::make_unique<SilentOutput>();
}

}  // namespace korvand::hosts

// The host for a real terminal, as the program's entry sees it.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

namespace korvand::hosts {

struct RealHostOptions {
  bool mute = false;  // no sound device at all
};

class RealHost : public platform::Host {
 public:
  // The terminal as the user had it: modes, cursor, colours and the screen
  // from before the run. Safe to call more than once; the destructor does it too.
  virtual void Restore() = 0;
  // After Restore: one line on why there was no sound, or empty.
  virtual std::string SoundMessage() const = 0;
};

struct RealHostStart {
  std::unique_ptr<RealHost> host;  // or nothing, and
  std::string error;               // one line saying why
};

// Takes the terminal over. Standard input and output must both be a
// terminal; nothing is drawn when they are not.
RealHostStart StartRealHost(const RealHostOptions& options);

// For std::terminate and such last exits: gives the terminal back at once,
// without the orderly end of the sound.
void RestoreTerminalInHaste();

}  // namespace korvand::hosts

// SDL2 found when sound is first wanted instead of linked into the program:
// its Debian build brings in about fifty libraries (X11, Wayland, PulseAudio,
// codecs), which a muted game, or the first screen, should not have to load.
#pragma once

#include <memory>
#include <string>

#include "hosts/runtime_library/runtime_library.h"
#include "hosts/sound/sdl_api.h"

namespace korvand::hosts {

class SdlLibrary {
 public:
  // Loads `name` and looks up every function of SdlApi; without them,
  // nullptr, and `why` says what failed in words that follow
  // "sound unavailable: ".
  [[nodiscard]] static std::unique_ptr<SdlLibrary> Load(const std::string& name, std::string& why);

  // Ends SDL altogether and unloads it. Destroyed by the thread that loaded
  // it, once every device is closed: SDL's own threads have ended by then,
  // and its thread-local data are freed here, so nothing of it runs
  // afterwards. (Left loaded, SDL's own load of libdbus would leave the
  // dynamic loader a block that memcheck counts as lost.)
  ~SdlLibrary();
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;

  const SdlApi& api() const { return api_; }

 private:
  SdlLibrary(std::unique_ptr<RuntimeLibrary> library, const SdlApi& api)
      : library_(std::move(library)), api_(api) {}

  std::unique_ptr<RuntimeLibrary> library_;  // unloaded after SDL has ended
  SdlApi api_;
};

}  // namespace korvand::hosts

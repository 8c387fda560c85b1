/*
 * Turns a library name into a filled table of function pointers, or a reason for failing. An
 * object takes over the handle only when every lookup has succeeded. Its destructor shuts SDL down
 * and closes the handle, after which no pointer from the table may be called.
 */
#include "hosts/sound/sdl_library.h"

#include <dlfcn.h>

namespace korvand::hosts {

namespace {

// dlsym gives an object pointer; POSIX guarantees that a function's address
// survives the round trip.
template <typename Function>
bool Find(void* handle, const char* name, Function& function, std::string& missing) {
  void* address = dlsym(handle, name);
  if (address == nullptr) {
    missing = name;
    return false;
  }
  function = reinterpret_cast<Function>(address);
  return true;
}

}  // namespace

std::unique_ptr<SdlLibrary> SdlLibrary::Load(const std::string& name, std::string& why) {
  // RTLD_NOW resolves symbols here, so one that cannot be resolved fails the load instead of a
  // later call.
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    why = name + " could not be loaded" + (error != nullptr ? " (" + std::string(error) + ")" : "");
    return nullptr;
  }
  SdlApi api{};
  std::string missing;
  // The chain stops at the first name not found, and that is the one reported.
  const bool found = Find(handle, "SDL_SetHint", api.SetHint, missing) &&
                     Find(handle, "SDL_InitSubSystem", api.InitSubSystem, missing) &&
                     Find(handle, "SDL_QuitSubSystem", api.QuitSubSystem, missing) &&
                     Find(handle, "SDL_OpenAudioDevice", api.OpenAudioDevice, missing) &&
                     Find(handle, "SDL_PauseAudioDevice", api.PauseAudioDevice, missing) &&
                     Find(handle, "SDL_CloseAudioDevice", api.CloseAudioDevice, missing) &&
                     Find(handle, "SDL_LockAudioDevice", api.LockAudioDevice, missing) &&
                     Find(handle, "SDL_UnlockAudioDevice", api.UnlockAudioDevice, missing) &&
                     Find(handle, "SDL_GetError", api.GetError, missing) &&
                     Find(handle, "SDL_TLSCleanup", api.TLSCleanup, missing) &&
                     Find(handle, "SDL_Quit", api.Quit, missing);
  if (!found) {
    why = name + " lacks " + missing;
    // No object owns the handle yet, so it is closed here.
    dlclose(handle);
    return nullptr;
  }
  return std::unique_ptr<SdlLibrary>(new SdlLibrary(handle, api));
}

SdlLibrary::~SdlLibrary() {
  // Both SDL calls run code inside the library, so they must come before dlclose.
  api_.Quit();
  // SDL keeps its error texts per thread and frees them only when asked.
  api_.TLSCleanup();
  dlclose(handle_);
}

}  // namespace korvand::hosts

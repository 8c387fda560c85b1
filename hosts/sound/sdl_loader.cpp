/*
 * Binds SDL2 at run time: LoadSdl opens the library, fills a table of function pointers through
 * Find and hands it over only when complete. A failure at either step leaves no handle open and
 * puts its cause in `why`. UnloadSdl takes the same table to shut SDL down and drop the library,
 * after which every pointer in it, and in any copy, is dead.
 */
#include "hosts/sound/sdl_loader.h"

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

std::optional<SdlApi> LoadSdl(const char* library, std::string& why) {
  // RTLD_NOW resolves the library's undefined functions here, so one that cannot be bound fails
  // this call and not a later one in mid-game. RTLD_LOCAL keeps its symbols from libraries loaded
  // afterwards.
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    why = std::string(library) + " could not be loaded" +
          (error != nullptr ? " (" + std::string(error) + ")" : "");
    return std::nullopt;
  }
  SdlApi api{};
  std::string missing;
  // The && chain ends at the first failed lookup, so `missing` holds exactly that name.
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
    why = std::string(library) + " lacks " + missing;
    dlclose(handle);
    return std::nullopt;
  }
  api.handle = handle;
  return api;
}

void UnloadSdl(const SdlApi& api) {
  // Both SDL calls run code inside the library, so dlclose has to come last.
  api.Quit();
  // SDL keeps its error texts per thread and frees them only when asked.
  api.TLSCleanup();
  dlclose(api.handle);
}

}  // namespace korvand::hosts

/*
 * Turns a library name into a table of SDL2 function pointers that lives exactly as long as the
 * loaded library: a load either yields every function or fails with a reason, and destruction
 * shuts SDL down through the same table.
 */
#include "hosts/sound/sdl_library.h"

namespace korvand::hosts {

std::unique_ptr<SdlLibrary> SdlLibrary::Load(const std::string& name, std::string& why) {
  std::unique_ptr<RuntimeLibrary> library = RuntimeLibrary::Open(name, why);
  if (library == nullptr)
    return nullptr;
  SdlApi api{};
  std::string missing;
  // The chain stops at the first function not found, so `missing` concerns that one alone.
  const bool found = library->Find("SDL_SetHint", api.SetHint, missing) &&
                     library->Find("SDL_InitSubSystem", api.InitSubSystem, missing) &&
                     library->Find("SDL_QuitSubSystem", api.QuitSubSystem, missing) &&
                     library->Find("SDL_OpenAudioDevice", api.OpenAudioDevice, missing) &&
                     library->Find("SDL_PauseAudioDevice", api.PauseAudioDevice, missing) &&
                     library->Find("SDL_CloseAudioDevice", api.CloseAudioDevice, missing) &&
                     library->Find("SDL_LockAudioDevice", api.LockAudioDevice, missing) &&
                     library->Find("SDL_UnlockAudioDevice", api.UnlockAudioDevice, missing) &&
                     library->Find("SDL_GetError", api.GetError, missing) &&
                     library->Find("SDL_TLSCleanup", api.TLSCleanup, missing) &&
                     library->Find("SDL_Quit", api.Quit, missing);
  if (!found) {
    why = name + " lacks " + missing;
    // No SdlLibrary exists yet, so its destructor cannot call a null Quit.
    return nullptr;
  }
  // The constructor is private, out of std::make_unique's reach.
  return std::unique_ptr<SdlLibrary>(new SdlLibrary(std::move(library), api));
}

SdlLibrary::~SdlLibrary() {
  // This body runs before library_ is destroyed, so both pointers still lead to loaded code.
  api_.Quit();
  // SDL keeps its error texts per thread and frees them only when asked.
  api_.TLSCleanup();
}

}  // namespace korvand::hosts

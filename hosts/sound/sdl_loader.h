// SDL2 found when sound is first wanted instead of linked into the program:
// its Debian build brings in about fifty libraries (X11, Wayland, PulseAudio,
// codecs), which a muted game, or the first screen, should not have to load.
// The headers still give the functions' types; only the few the sound
// output calls are looked up.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

namespace korvand::hosts {

struct SdlApi {
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
  decltype(&SDL_LockAudioDevice) LockAudioDevice;
  decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice;
  decltype(&SDL_GetError) GetError;
  decltype(&SDL_TLSCleanup) TLSCleanup;
  decltype(&SDL_Quit) Quit;
  void* handle;  // from dlopen
};

// Loads `library` and looks up every function of SdlApi; without it,
// `why` says what failed, in words that follow "sound unavailable: ".
std::optional<SdlApi> LoadSdl(const char* library, std::string& why);

// Ends SDL altogether and unloads it. Called by the thread that loaded it,
// once every device is closed; SDL's own threads have ended by then, and
// its thread-local data are freed here, so nothing of it runs afterwards.
// (Left loaded, SDL's own load of libdbus would leave the dynamic loader a
// block that memcheck counts as lost.)
void UnloadSdl(const SdlApi& api);

}  // namespace korvand::hosts

// The few SDL2 functions the sound device calls, found in the library loaded
// at run time; SDL's headers give only their types and the constants.
#pragma once

#include <SDL.h>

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
};

}  // namespace korvand::hosts

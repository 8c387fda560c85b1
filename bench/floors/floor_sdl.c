/* The floor of sound: SDL's audio device opened as the game opens it (48
 * kHz, one channel of 32-bit floats, 768 samples a buffer) and fed silence,
 * with nothing else to do. Its cost, for the share of the time the game's
 * own device runs, is what any program that plays through SDL pays. */
#include <SDL2/SDL.h>
#include <string.h>
#include <unistd.h>

static void Silence(void* unused, Uint8* stream, int length) {
  (void)unused;
  memset(stream, 0, (size_t)length);
}

int main(void) {
  if (SDL_Init(SDL_INIT_AUDIO) != 0)
    return 1;
  SDL_AudioSpec wanted, obtained;
  SDL_zero(wanted);
  wanted.freq = 48000;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = 768;
  wanted.callback = Silence;
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(NULL, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0)
    return 1;
  SDL_PauseAudioDevice(device, 0);
  for (;;)
    pause();
}

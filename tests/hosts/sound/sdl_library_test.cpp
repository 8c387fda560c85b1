// SDL2 looked up at run time: every function the device calls must be found
// by its exact name, and a library that is missing or is not SDL must be
// refused with words that say which.
#include "hosts/sound/sdl_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "hosts/sound/sdl_device.h"

namespace korvand::hosts {
namespace {

TEST(SdlLibrary, FindsEveryFunctionInTheSystemsSdl) {
  std::string why;
  const auto library = SdlLibrary::Load(SdlDevice::kSystemLibrary, why);
  ASSERT_NE(library, nullptr) << why;
  // The table's entries are the functions they name: a driver that does not
  // exist makes the start fail, and SDL's error then names it.
  const SdlApi& sdl = library->api();
  setenv("SDL_AUDIODRIVER", "korvand-no-such-driver", 1);
  EXPECT_NE(sdl.InitSubSystem(SDL_INIT_AUDIO), 0);
  EXPECT_NE(std::string(sdl.GetError()).find("korvand-no-such-driver"), std::string::npos)
      << sdl.GetError();
  sdl.QuitSubSystem(SDL_INIT_AUDIO);
  unsetenv("SDL_AUDIODRIVER");
}

struct Refusal {
  const char* name;
  const char* library;
  const char* said;  // how `why` begins
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.name;
}

class SdlLibraryRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(SdlLibraryRefuses, SaysWhy) {
  std::string why;
  EXPECT_EQ(SdlLibrary::Load(GetParam().library, why), nullptr);
  EXPECT_EQ(why.rfind(GetParam().said, 0), 0u) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, SdlLibraryRefuses,
    ::testing::Values(Refusal{"absent", "libkorvand-absent.so.0",
                              "libkorvand-absent.so.0 could not be loaded ("},
                      // A library that loads but is not SDL: the first function is missing.
                      Refusal{"not_sdl", "libm.so.6", "libm.so.6 lacks SDL_SetHint"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvand::hosts

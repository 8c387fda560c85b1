// SDL2 looked up at run time: every function the output calls must be found
// by its exact name, and a library that is missing or is not SDL must be
// refused with words that say which.
#include "hosts/sound/sdl_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "hosts/sound/sdl_output.h"

namespace korvand::hosts {
namespace {

TEST(SdlLoader, FindsEveryFunctionInTheSystemsSdl) {
  std::string why;
  const auto api = LoadSdl(SdlOutput::kLibrary, why);
  ASSERT_TRUE(api.has_value()) << why;
  // The table's entries are the functions they name: a driver that does not
  // exist makes the start fail, and SDL's error then names it.
  setenv("SDL_AUDIODRIVER", "korvand-no-such-driver", 1);
  EXPECT_NE(api->InitSubSystem(SDL_INIT_AUDIO), 0);
  EXPECT_NE(std::string(api->GetError()).find("korvand-no-such-driver"), std::string::npos)
      << api->GetError();
  api->QuitSubSystem(SDL_INIT_AUDIO);
  unsetenv("SDL_AUDIODRIVER");
  UnloadSdl(*api);
}

struct Refusal {
  const char* name;
  const char* library;
  const char* said;  // how `why` begins
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.name;
}

class SdlLoaderRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(SdlLoaderRefuses, SaysWhy) {
  std::string why;
  EXPECT_FALSE(LoadSdl(GetParam().library, why).has_value());
  EXPECT_EQ(why.rfind(GetParam().said, 0), 0u) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, SdlLoaderRefuses,
    ::testing::Values(Refusal{"absent", "libkorvand-absent.so.0",
                              "libkorvand-absent.so.0 could not be loaded ("},
                      // A library that loads but is not SDL: the first function is missing.
                      Refusal{"not_sdl", "libm.so.6", "libm.so.6 lacks SDL_SetHint"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvand::hosts

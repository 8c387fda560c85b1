// SDL2 is loaded only for sound: a muted game never maps it, not even in
// play, where a game with sound (SDL's disk driver standing in for a sound
// card) has it mapped.
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/end_to_end.h"

namespace korvand::e2e {
namespace {

bool MapsSdl(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("libSDL2") != std::string::npos;
}

struct Mode {
  const char* name;
  bool mute;
};

void PrintTo(const Mode& mode, std::ostream* out) {
  *out << mode.name;
}

class SdlLibrary : public EndToEnd, public ::testing::WithParamInterface<Mode> {};

TEST_P(SdlLibrary, IsMappedInPlayOnlyWhenSoundIsWanted) {
  const bool mute = GetParam().mute;
  Launch({.arguments = mute ? std::vector<std::string>{"--mute"} : std::vector<std::string>{},
          .environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"}});
  ASSERT_TRUE(GoToPlayfield());
  // A second of play on the clock: a device for play would be open by now.
  const int clock = ClockValue(pane().Capture());
  ASSERT_TRUE(Eventually([&] { return ClockValue(pane().Capture()) < clock; }));
  const pid_t pid = game().pid();
  if (mute) {
    EXPECT_FALSE(MapsSdl(pid));
  } else {
    EXPECT_TRUE(Eventually([&] { return MapsSdl(pid); }));
  }
  QuitFromPlayfield();
  EXPECT_EQ(game().status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, SdlLibrary,
                         ::testing::Values(Mode{"muted", true}, Mode{"with_sound", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvand::e2e

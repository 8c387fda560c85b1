/*
 * Gives the tests their replays: a run played on the scripted host, its keys and times drawn from
 * one generator seeded by the profile, or a recorded file from the source tree. Each draw moves
 * the generator on, so adding or reordering one changes the games a seed makes.
 */
#include "tests/board/game_maker.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/app/replay/recorded_run.h"

namespace korvand::board_test {

platform::Replay PlayRandomRun(const RandomRun& profile) {
  std::mt19937_64 rng(profile.seed);
  auto pick = [&](int least, int most) {
    return std::uniform_int_distribution<int>(least, most)(rng);
  };
  testing::RecordedRun run(testing::TimeOfDay(pick(0, 23), pick(0, 59), pick(0, 59)),
                           profile.frames_per_second, profile.alt_keys);
  // Any key leaves the title; Enter begins the first game.
  run.host.TypeAt(testing::kSecond + pick(0, 900'000), "x");
  run.host.TypeAt(2 * testing::kSecond + pick(0, 900'000), "\r");
  // One answer a game, so games must be at least 1: three games give "y\r\r", "y\r\r", "n\r".
  std::vector<std::string> answers(static_cast<std::size_t>(profile.games - 1), "y\r\r");
  answers.push_back("n\r");
  testing::AnswerQuestions(run, answers);
  const platform::Key keys[] = {platform::keys::kF10, platform::keys::kLeft, platform::keys::kRight,
                                platform::keys::kUp};
  run.on_frame = [&](long) {
    // One draw decides the frame: by default below 1/150 quits, from there to 0.2 presses one of
    // four keys, and the rest press nothing.
    const double draw = std::uniform_real_distribution<double>(0, 1)(rng);
    if (draw < profile.quit_chance)
      run.host.Press(profile.alt_keys ? platform::keys::kEscape : platform::keys::kF1);
    else if (draw < 0.2)
      run.host.Press(keys[pick(0, 3)]);
  };
  run.Run();
  return {run.games};
}

std::string ReplayText(const platform::Replay& replay) {
  return platform::WriteReplay(replay);
}

std::string GoldenReplay(const std::string& name) {
  std::ifstream in(
      std::filesystem::path(KORVAND_SOURCE_DIR) / "tests" / "games" / (name + ".replay"),
      std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace korvand::board_test

// The golden games' replay texts, as kept or with one thing of their record
// changed, for the run library's tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/replay_file.h"

namespace korvand::run {

inline std::string GoldenGame(const std::string& name) {
  const auto path =
      std::filesystem::path(KORVAND_SOURCE_DIR) / "tests" / "games" / (name + ".replay");
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline platform::Replay GoldenReplay(const std::string& name) {
  platform::ReplayReading reading = platform::ReadReplay(GoldenGame(name));
  EXPECT_TRUE(reading.replay) << name;
  return reading.replay ? std::move(*reading.replay) : platform::Replay{};
}

// A golden game with one thing of its record changed.
inline std::string Changed(const std::string& name,
                           const std::function<void(platform::Replay&)>& change) {
  platform::Replay replay = GoldenReplay(name);
  if (replay.games.empty())
    return {};
  change(replay);
  return platform::WriteReplay(replay);
}

}  // namespace korvand::run

// The golden games of format 1 are kept as they were recorded: each must
// still read, be the same game as the one recorded now in the current
// format (its start, keys, frames, tones and score), and check frame by
// frame against its own digests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/replay/replay_game.h"
#include "hosts/scripted/scripted_host.h"
#include "platform/replay_file.h"

namespace korvand::testing {

inline void ExpectKeptFormatOne(const std::filesystem::path& path,
                                const std::vector<platform::RecordedGame>& now) {
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path << " is missing";
  std::ostringstream text;
  text << in.rdbuf();
  ASSERT_TRUE(text.str().starts_with("korvand-replay 1\n")) << path << " is no longer format 1";
  const platform::ReplayReading reading = platform::ReadReplay(text.str());
  ASSERT_TRUE(reading.replay) << path << ": " << reading.detail;
  const std::vector<platform::RecordedGame>& kept = reading.replay->games;
  ASSERT_EQ(kept.size(), now.size()) << path;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i].format, 1) << path;
    ASSERT_EQ(kept[i].frame_digests.size(), now[i].frame_digests.size()) << path;
    platform::RecordedGame same = kept[i];
    same.format = now[i].format;
    same.frame_digests = now[i].frame_digests;
    same.game_over_digest = now[i].game_over_digest;
    EXPECT_TRUE(same == now[i]) << path << ": game " << i + 1 << " is another game";
    hosts::ScriptedHost host;
    const replay::ReplayOutcome outcome = replay::ReplayGame(host, kept[i]);
    EXPECT_TRUE(outcome.matched) << path << ": game " << i + 1 << ": " << outcome.difference;
  }
}

}  // namespace korvand::testing

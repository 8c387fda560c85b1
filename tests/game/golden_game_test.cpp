// A recorded run of two whole games, compared with golden files: every tone
// and sound stop with its time, a handful of screens as text (cells,
// colours, cursor) and the shape of the run. Its replay is kept with the
// other golden games (tests/app/replay/golden_games_test.cpp), which CI
// checks with the program's --replay FILE --check frame by frame.
//
// The golden files change only on purpose:
//   KORVAND_REGENERATE_GOLDEN=1 ./build/tests/game_tests --gtest_filter='GoldenGame.*'
// rewrites them from the run as it now is; review the diff before keeping it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "hosts/terminal/glyphs.h"
#include "hosts/terminal/utf8.h"
#include "tests/game/two_golden_games.h"
#include "tests/support/golden_file.h"

namespace korvand::testing {
namespace {

const std::filesystem::path kGoldenDir =
    std::filesystem::path(KORVAND_SOURCE_DIR) / "tests" / "game" / "golden";

// A screen as text: its glyphs row by row, then each cell's foreground (one
// character of 0-9a-v) and background, and where the cursor stands.
std::string ScreenText(const Screen& screen) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
  std::ostringstream out;
  out << "width " << screen.width << ", cursor " << screen.cursor_row << "," << screen.cursor_col
      << (screen.cursor_visible ? " shown" : " hidden") << "\n";
  for (int row = 1; row <= Screen::kRows; ++row) {
    out << '|';
    for (int col = 1; col <= screen.width; ++col)
      out << hosts::Utf8(hosts::Cp437ToUnicode(screen.at(row, col).ch));
    out << "|\n";
  }
  out << "foreground\n";
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= screen.width; ++col)
      out << kDigits[screen.at(row, col).fg & 31];
    out << '\n';
  }
  out << "background\n";
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= screen.width; ++col)
      out << kDigits[screen.at(row, col).bg & 7];
    out << '\n';
  }
  return out.str();
}

// Compares `actual` with the golden file `name`, or rewrites it.
void ExpectGolden(const std::string& name, const std::string& actual) {
  test_support::ExpectGolden(kGoldenDir / name, actual, "the run differs from");
}

bool Contains(const Screen& screen, const std::string& text) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    if (Row(screen, row).find(text) != std::string::npos)
      return true;
  }
  return false;
}

bool ShowsExplosion(const Screen& screen) {
  for (int row = 4; row <= 10; row += 2) {
    if (Row(screen, row).find('\xDB') != std::string::npos)
      return true;
  }
  return false;
}

class GoldenGame : public ::testing::Test {
 protected:
  void SetUp() override { run.host.RecordScreens(true); }

  TwoGoldenGames golden;
  Harness& run = golden.run;
};

TEST_F(GoldenGame, TwoWholeGamesPlayAsRecorded) {
  ASSERT_EQ(run.Run(), Ended::kExit);

  std::ostringstream tones;
  for (const platform::Tone& tone : run.host.tones())
    tones << tone.start << ' ' << tone.length << ' ' << tone.frequency << '\n';
  for (const Micros stop : run.host.sound_stops())
    tones << "stop " << stop << '\n';
  ExpectGolden("tones.txt", tones.str());

  // The screens: the first of each kind that the run presented.
  const auto& shown = run.host.shown();
  auto first = [&](auto&& matches, std::size_t from = 0) {
    for (std::size_t i = from; i < shown.size(); ++i) {
      if (matches(shown[i].screen))
        return i;
    }
    ADD_FAILURE() << "no such screen was shown";
    return shown.size() - 1;
  };
  const std::size_t title = first([](const Screen& s) { return Contains(s, "PRESS ANY KEY"); });
  const std::size_t instructions =
      first([](const Screen& s) { return Contains(s, "Press RETURN key"); });
  const std::size_t explosion = first(ShowsExplosion, instructions);
  const std::size_t game_over = first([](const Screen& s) { return Contains(s, "try again?"); });
  const std::size_t second_game_over =
      first([](const Screen& s) { return Contains(s, "try again?"); },
            first([](const Screen& s) { return Contains(s, "Press RETURN key"); }, game_over));
  ExpectGolden("title.txt", ScreenText(shown[title].screen));
  ExpectGolden("instructions.txt", ScreenText(shown[instructions].screen));
  ExpectGolden("explosion.txt", ScreenText(shown[explosion].screen));
  ExpectGolden("play.txt", ScreenText(run.End(200).screen));
  ExpectGolden("game_over.txt", ScreenText(shown[game_over].screen));
  ExpectGolden("second_game_over.txt", ScreenText(shown[second_game_over].screen));
  ExpectGolden("last.txt", ScreenText(shown.back().screen));

  std::ostringstream summary;
  summary << "status " << run.status << "\nframes " << run.platform.frames_begun() << "\npresents "
          << run.host.presents() << "\nwaits " << run.host.waits() << "\nend time "
          << run.host.Now() << "\nsecond game score " << run.state().score
          << "\nsecond game frames " << golden.second_game_frames << '\n';
  for (std::size_t i : {title, instructions, explosion, game_over, second_game_over})
    summary << "screen at " << shown[i].time << " frame " << shown[i].frame << '\n';
  ExpectGolden("summary.txt", summary.str());
  // What makes the recording worth having: the first game earned bonuses.
  EXPECT_GE(run.End(594).state.bonus_count, 1);
}

}  // namespace
}  // namespace korvand::testing

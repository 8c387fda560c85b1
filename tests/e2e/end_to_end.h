// The base of the end-to-end tests: the real program in a tmux pane of its
// own, started by the one launch script; skipped where tmux or the program
// is missing.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/support/game_launch.h"
#include "tests/support/program_under_test.h"
#include "tests/support/screen_landmarks.h"
#include "tests/support/tmux_pane.h"

namespace korvand::e2e {

using test_support::ClockValue;
using test_support::Cursor;
using test_support::Eventually;
using test_support::GameLaunch;
using test_support::Have;
using test_support::KorvandBinary;
using test_support::LaunchOptions;
using test_support::Picture;
using test_support::ShipOnTheLanes;
using test_support::ShipSeen;
using test_support::ShowsAnyOfTheGame;
using test_support::ShowsExplosion;
using test_support::ShowsGameOver;
using test_support::ShowsInstructions;
using test_support::ShowsPlayfield;
using test_support::ShowsTitle;
using test_support::SightArmed;
using test_support::SightColumn;
using test_support::TmuxPane;
using test_support::TorpedoColumn;

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (KorvandBinary().empty())
      GTEST_SKIP() << "KORVAND_BINARY does not name the built program";
    if (!Have("tmux"))
      GTEST_SKIP() << "tmux is not installed";
  }

  // A new pane of `columns` x `rows` with TERM `term`, and the game in it.
  void Launch(const LaunchOptions& options, int columns = 80, int rows = 25,
              const std::string& term = "tmux-256color") {
    OpenPane(columns, rows, term);
    StartGame(options);
  }
  // The same in two steps, for a test that puts files in the pane's
  // directory before the game starts.
  void OpenPane(int columns = 80, int rows = 25, const std::string& term = "tmux-256color") {
    pane_.emplace(columns, rows, term);
  }
  void StartGame(const LaunchOptions& options) { game_.emplace(*pane_, options); }

  TmuxPane& pane() { return *pane_; }
  GameLaunch& game() { return *game_; }

  // Waits until the pane shows `landmark`.
  bool Shows(bool (*landmark)(const Picture&),
             std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return Eventually([&] { return landmark(pane_->Capture()); }, limit);
  }

  // From the title through the instructions to the first frames of play.
  bool GoToPlayfield() {
    if (!Shows(ShowsTitle))
      return false;
    pane_->Keys({"x"});
    if (!Shows(ShowsInstructions))
      return false;
    pane_->Keys({"Enter"});
    return Shows(ShowsPlayfield);
  }

  // Ends a game from its playfield with F1 and the answer n.
  void QuitFromPlayfield() {
    pane_->Keys({"F1"});
    ASSERT_TRUE(Shows(ShowsGameOver)) << PaneText();
    pane_->Keys({"n", "Enter"});
    ASSERT_TRUE(game_->Ended());
  }

  // The shell's prompt alone on the cursor's row, and nothing of the game.
  bool BackAtPrompt() {
    return Eventually([&] { return pane_->AtPrompt() && !ShowsAnyOfTheGame(pane_->Capture()); });
  }

  // What the pane shows, for a failure's message.
  std::string PaneText() const { return pane_ ? pane_->Capture().Text() : ""; }

 private:
  std::optional<TmuxPane> pane_;  // declared first, so it goes last
  std::optional<GameLaunch> game_;
};

}  // namespace korvand::e2e

// Which of the program's screens the page shows: "title", "instructions",
// "play" or "game-over" (the page itself says "ended" once the program has
// ended). Told by the seam's own notices, never by the screen's words, and
// each name goes with the first picture of its screen, so a reader that
// sees "play" sees the playfield's first frame, sight and all.
#pragma once

namespace korvand::hosts {

class ScreenName {
 public:
  // The notices: a game's set-up begins (its instructions come next), a
  // frame begins, the game-over question is on the screen.
  void GameBegins() { name_ = kInstructions; }
  void FrameBegins() { name_ = kPlay; }
  void GameOverShown() { name_ = kGameOver; }
  // A fresh run of the program, which opens on its title.
  void RunBegins() { name_ = kTitle; }

  // The name of the picture presented now: the screen of the last notice.
  [[nodiscard]] const char* Now() const { return name_; }

 private:
  static constexpr const char* kTitle = "title";
  static constexpr const char* kInstructions = "instructions";
  static constexpr const char* kPlay = "play";
  static constexpr const char* kGameOver = "game-over";

  const char* name_ = kTitle;
};

}  // namespace korvand::hosts

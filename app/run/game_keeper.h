// Keeps each game of a run that reached its game-over question: handed to
// a sink at the host's next wait, once the question is on the screen, so
// that keeping a game (a disk, a page's storage) never holds a screen back.
#pragma once

#include <string>
#include <vector>

#include "hosts/forwarding/forwarding_host.h"
#include "platform/replay_file.h"

namespace korvand::run {

// An ended game as every keeper keeps it.
struct EndedGame {
  const platform::RecordedGame& game;
  long score;
  long frames;
  const std::string& options;  // as the program's options, e.g. "--fps 20"
  std::string replay;          // the text of the one-game replay
};

// Where ended games go: a hall of fame, a record file, a page.
class GameSink {
 public:
  virtual ~GameSink() = default;
  virtual void Keep(const EndedGame& ended) = 0;
};

class GameKeeper final : public hosts::ForwardingHost {
 public:
  GameKeeper(platform::Host& inner, GameSink& sink, std::string options_text)
      : ForwardingHost(inner), sink_(sink), options_text_(std::move(options_text)) {}

  // A game reached its game-over question.
  void GameOver(const platform::RecordedGame& game) { pending_.push_back(game); }

  void Wait(platform::Micros deadline) override;

  // Hands the sink every game not yet kept: at each wait, and once more
  // when the run ends.
  void KeepPending();

 private:
  GameSink& sink_;
  std::string options_text_;
  std::vector<platform::RecordedGame> pending_;
};

}  // namespace korvand::run

#include "app/run/start_check.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "app/replay/game_fields.h"
#include "game/game.h"
#include "game/operations.h"
#include "hosts/scripted/scripted_host.h"
#include "platform/frames_per_second.h"
#include "platform/platform.h"
#include "platform/program_end.h"
#include "platform/recorded_feed.h"

namespace korvand::run {

namespace {

using platform::Key;
using platform::RecordedGame;
namespace keys = platform::keys;

constexpr std::size_t kBufferedKeys = 15;  // what the keyboard's buffer holds

struct Start {
  platform::CarriedState carried;
  std::vector<platform::RecordedField> fields;
};

struct StartReached {};

// Takes the platform's and the game's state as a game begins, once armed,
// and ends the run there.
class StartCatcher final : public platform::KeyJournal {
 public:
  StartCatcher(const platform::Platform& platform, const game::Game& game, bool armed)
      : platform_(platform), game_(game), armed_(armed) {}

  std::function<void()> at_question;  // the first game-over question, as it is asked
  std::optional<Start> start;
  [[nodiscard]] bool asked() const { return asked_; }

  void GameBegins() override {
    if (!armed_)
      return;
    start = Start{platform_.Carried(), replay::SaveFields(game_.state())};
    throw StartReached{};
  }
  void GameOverShown(const platform::Screen&, float) override {
    if (asked_)
      return;
    asked_ = true;
    armed_ = true;
    if (at_question)
      at_question();
  }

 private:
  const platform::Platform& platform_;
  const game::Game& game_;
  bool armed_;
  bool asked_ = false;
};

// A fresh program as far as its first game: the title left with a key.
std::optional<Start> FreshStart(const RecordedGame& first) {
  hosts::ScriptedHost host;
  platform::Platform platform(
      host, {.frames_per_second = first.frames_per_second, .alt_keys = first.alt_keys});
  game::Game game(platform);
  StartCatcher catcher(platform, game, true);
  platform.SetJournal(&catcher);
  host.Press(keys::kEnter);
  try {
    game::RunProgram(game);
  } catch (const StartReached&) {
  } catch (const hosts::ScriptEnded&) {
  } catch (const platform::ProgramEnd&) {
  }
  return catcher.start;
}

// The trapped keys a player may press at a question before answering it,
// each set leaving the fields, the traps or both otherwise: a handler run
// there runs the other keys' handlers at its own step boundaries, so F10
// and a steering key both act, the last steering key pressed winning; F1
// first shows the question again, its trap held.
std::vector<std::vector<Key>> AtQuestion() {
  std::vector<std::vector<Key>> sets;
  const std::optional<Key> steering[] = {std::nullopt, keys::kLeft, keys::kRight, keys::kUp};
  for (const bool quit : {false, true}) {
    for (const bool fire : {false, true}) {
      for (const std::optional<Key> steer : steering) {
        std::vector<Key> pressed;
        if (quit)
          pressed.push_back(keys::kF1);
        if (fire)
          pressed.push_back(keys::kF10);
        if (steer)
          pressed.push_back(*steer);
        sets.push_back(std::move(pressed));
      }
    }
  }
  return sets;
}

// "y" and Enter, after End and Backspaces that take back whatever keys
// waiting in the buffer began the line with. The question shown again after
// F1 gets "y" and Enter alone: the keys waiting were read by the first, and
// what comes meanwhile must fit in the buffer.
void Answer(hosts::ScriptedHost& host, bool again) {
  if (!again) {
    host.Press(keys::kEnd);
    for (std::size_t i = 0; i < kBufferedKeys; ++i)
      host.Press(keys::kBackspace);
  }
  host.Press(Key::Char('y'));
  host.Press(keys::kEnter);
}

// `recorded` played with its keys to its question, `pressed` and "y"
// pressed there, as far as the next game's start; or why it gets none.
std::optional<Start> StartAfter(const RecordedGame& recorded, std::span<const Key> pressed,
                                std::string& why) {
  hosts::ScriptedHost host;
  platform::Platform platform(
      host, {.frames_per_second = recorded.frames_per_second, .alt_keys = recorded.alt_keys});
  game::Game game(platform);
  platform::EmptyFeed nothing;
  platform.SetFeed(&nothing);
  if (!replay::RestoreFields(game, recorded.fields) ||
      !game::BindTrappedKeys(game, recorded.carried.keyboard.bound) ||
      !platform.Restore(recorded.carried)) {
    why = "its own start cannot be set up";
    return std::nullopt;
  }
  platform::RecordedFeed feed(recorded.keys, recorded.seconds);
  platform.SetFeed(&feed);
  StartCatcher catcher(platform, game, false);
  catcher.at_question = [&] {
    platform.SetFeed(nullptr);
    for (const Key key : pressed)
      host.Press(key);
    Answer(host, false);
    if (!pressed.empty() && pressed.front() == keys::kF1)
      Answer(host, true);
  };
  platform.SetJournal(&catcher);
  try {
    game::PlayGame(game);
    game::StartGame(game);
  } catch (const StartReached&) {
  } catch (const platform::FeedRanDry&) {
  } catch (const hosts::ScriptEnded&) {
  } catch (const platform::ProgramEnd&) {
  }
  platform.SetJournal(nullptr);
  if (!catcher.start)
    why = catcher.asked() ? "the program ends after it" : "its keys never bring it to its question";
  return catcher.start;
}

// The start's lines as a replay writes them, from "options" up to the last field.
std::vector<std::string> StartLines(const RecordedGame& options, const Start& start) {
  RecordedGame game;
  game.frames_per_second = options.frames_per_second;
  game.alt_keys = options.alt_keys;
  game.carried = start.carried;
  game.fields = start.fields;
  const std::string text = platform::WriteReplay(platform::Replay{{game}});
  std::vector<std::string> lines;
  std::size_t from = text.find("\ngame\n") + 6;
  for (;;) {
    const std::size_t end = text.find('\n', from);
    std::string line = text.substr(from, end - from);
    if (line.starts_with("over "))
      break;
    lines.push_back(std::move(line));
    from = end + 1;
  }
  return lines;
}

struct Difference {
  std::size_t line = 0;  // how many lines were the same before it
  std::string text;
};

// The first line where `given` is not `made`, told as "`made` where the game has `given`".
std::optional<Difference> FirstDifference(const std::vector<std::string>& made,
                                          const std::vector<std::string>& given) {
  for (std::size_t i = 0; i < made.size() || i < given.size(); ++i) {
    if (i >= given.size())
      return Difference{i, "`" + made[i] + "`, which the game lacks"};
    if (i >= made.size())
      return Difference{i, "nothing where the game has `" + given[i] + "`"};
    if (made[i] != given[i])
      return Difference{i, "`" + made[i] + "` where the game has `" + given[i] + "`"};
  }
  return std::nullopt;
}

// The game's own start with what the player chose left out of the
// comparison: the seconds, the keys waiting and, after a question, the
// trapped presses remembered (checked apart).
Start Comparable(Start start, bool remembered_free) {
  start.carried.keyboard.buffered.clear();
  if (remembered_free)
    start.carried.keyboard.remembered.clear();
  return start;
}

// What is wrong with the parts of a start that are the player's, or nothing.
std::optional<std::string> PlayersPart(const RecordedGame& game) {
  if (game.seconds < 0 || game.seconds > 59)
    return "its seconds are " + std::to_string(game.seconds) + ", not 0 to 59";
  if (game.carried.keyboard.buffered.size() > kBufferedKeys)
    return "it has " + std::to_string(game.carried.keyboard.buffered.size()) +
           " keys waiting, where the keyboard holds " + std::to_string(kBufferedKeys);
  return std::nullopt;
}

std::optional<std::string> FirstGameDifference(const RecordedGame& game) {
  if (game.frames_per_second < 0 || game.frames_per_second > platform::kMostFramesPerSecond)
    return "its pace of " + std::to_string(game.frames_per_second) +
           " frames a second is none the program takes";
  const std::optional<Start> fresh = FreshStart(game);
  if (!fresh)
    return std::string("a fresh program makes no game");
  const Start given = Comparable({game.carried, game.fields}, false);
  if (auto difference =
          FirstDifference(StartLines(game, Comparable(*fresh, false)), StartLines(game, given)))
    return "a fresh program starts with " + difference->text;
  return std::nullopt;
}

// A press remembered at a question is of a trap that was on or held there.
std::optional<std::string> RememberedDifference(const RecordedGame& game, const Start& left,
                                                std::size_t before) {
  const platform::KeyboardState& k = left.carried.keyboard;
  for (const int trap : game.carried.keyboard.remembered) {
    if (trap < 1 || trap > 13 || !((k.on | k.held) & (1u << trap)))
      return "game " + std::to_string(before) + " left trap " + std::to_string(trap) +
             " off, where the game remembers a press of it";
  }
  return std::nullopt;
}

std::optional<std::string> LaterGameDifference(const RecordedGame& before, std::size_t number,
                                               const RecordedGame& game) {
  const std::string left = "game " + std::to_string(number - 1) + " left ";
  const Start given = Comparable({game.carried, game.fields}, true);
  const std::vector<std::string> given_lines = StartLines(game, given);
  // Told: the difference from the start that agrees with the game longest.
  std::optional<Difference> closest;
  static const std::vector<std::vector<Key>> at_question = AtQuestion();
  for (const std::vector<Key>& pressed : at_question) {
    std::string why;
    const std::optional<Start> after = StartAfter(before, pressed, why);
    if (!after && pressed.empty())
      return "game " + std::to_string(number - 1) + " has no game after it: " + why;
    if (!after)
      continue;  // those keys there end the program, or never let it go on
    std::optional<Difference> difference =
        FirstDifference(StartLines(before, Comparable(*after, true)), given_lines);
    if (difference) {
      difference->text = left + difference->text;
    } else if (auto remembered = RememberedDifference(game, *after, number - 1)) {
      difference = Difference{given_lines.size(), *remembered};
    } else {
      return std::nullopt;
    }
    if (!closest || difference->line > closest->line)
      closest = std::move(difference);
  }
  return closest->text;
}

}  // namespace

StartVerdict CheckStarts(const platform::Replay& replay) {
  for (std::size_t i = 0; i < replay.games.size(); ++i) {
    const RecordedGame& game = replay.games[i];
    std::optional<std::string> difference = PlayersPart(game);
    if (!difference)
      difference = i == 0 ? FirstGameDifference(game)
                          : LaterGameDifference(replay.games[i - 1], i + 1, game);
    if (difference)
      return StartVerdict{.made = false, .game = i + 1, .difference = std::move(*difference)};
  }
  return StartVerdict{};
}

std::string DescribeStarts(const StartVerdict& verdict) {
  if (verdict.made)
    return "every game starts as the program starts it";
  return "game " + std::to_string(verdict.game) +
         " does not start as the program starts it: " + verdict.difference;
}

}  // namespace korvand::run

#include "tests/soak/soak_run.h"

#include <functional>
#include <random>
#include <sstream>
#include <vector>

#include "app/replay/game_recorder.h"
#include "app/replay/replay_game.h"
#include "game/game.h"
#include "game/operations.h"
#include "hosts/scripted/scripted_host.h"
#include "platform/platform.h"
#include "tests/soak/screen_checks.h"
#include "tests/soak/ship_oracle.h"

namespace korvand::soak {

using platform::Micros;
namespace keys = platform::keys;

namespace {

constexpr Micros kMilli = 1000;
constexpr Micros kSecond = 1'000'000;
constexpr long kLongestGame = 1494;  // 594 frames and 300 for each of three bonuses
constexpr int kFireTone = 50;
constexpr int kBonusB = 494;  // the bonus jingle's B, sounded three times a bonus
constexpr int kEndD = 587;    // the end jingle's D, sounded once a jingle
const char* const kInstructionsPrompt = "           Press RETURN key to begin";

bool Chance(std::mt19937_64& rng, double p) {
  return std::bernoulli_distribution(p)(rng);
}

// The scripted host, with the two calls the soak needs to see: the time of
// day (read only to seed a game) and each key as the platform takes it.
class WatchedHost : public hosts::ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  std::function<void(Micros)> on_time_of_day;
  std::function<void()> on_key;

  Micros TimeOfDay() override {
    const Micros time = ScriptedHost::TimeOfDay();
    if (on_time_of_day)
      on_time_of_day(time);
    return time;
  }
  std::optional<Key> TakeKey() override {
    auto key = ScriptedHost::TakeKey();
    if (key && on_key)
      on_key();
    return key;
  }
};

struct Broken {};      // a rule broke: the run stops there
struct CapReached {};  // the run has played its games

// What the soak knows of the game in progress.
struct GameRecord {
  int number = 0;
  long frames = 0;
  long spawns = 0;
  bool accounted = false;  // its end has been checked at the first question
  float frame_start_time = 60;
  float last_bonus_count = 0;
  std::size_t tones_at_first_frame = 0;
};

class Soak {
 public:
  explicit Soak(const RunProfile& profile)
      : profile_(profile),
        rng_(profile.seed),
        host_(profile.time_of_day),
        platform_(host_,
                  {.frames_per_second = profile.frames_per_second, .alt_keys = profile.alt_keys}),
        game_(platform_) {
    host_.OnStepBoundary([this] { OnBoundary(); });
    host_.OnFrame([this](long frame) { OnFrame(frame); });
    host_.on_time_of_day = [this](Micros time) { OnSeed(time); };
    host_.on_key = [this] { OnKey(); };
    if (profile.replay) {
      recorder_.emplace(platform_, game_,
                        platform::PlatformOptions{.frames_per_second = profile.frames_per_second,
                                                  .alt_keys = profile.alt_keys});
      recorder_->on_game_over = [this](const platform::RecordedGame& g) {
        recorded_.games.push_back(g);
      };
    }
  }

  RunReport Run() {
    try {
      const int status = platform::PlatformRun(host_, [this] { game::RunProgram(game_); });
      if (status != 0 || !host_.fatal_report().empty())
        Fail("the program ended with status ", status, " [", host_.fatal_report(), "]");
      CheckExit();
      ++stats_.exits;
    } catch (const Broken&) {
    } catch (const hosts::ScriptEnded&) {
    } catch (const CapReached&) {
    } catch (...) {
      report_.failure = "an unexpected exception left the program" + Where();
    }
    if (profile_.replay && report_.failure.empty())
      ReplayEveryGame();
    report_.stats = stats_;
    return std::move(report_);
  }

 private:
  template <typename... Parts>
  [[noreturn]] void Fail(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    report_.failure = out.str() + Where();
    throw Broken{};
  }
  void Require(const std::string& problem) {
    if (!problem.empty())
      Fail(problem);
  }
  std::string Where() {
    std::ostringstream out;
    out << " (game " << game_record_.number << ", frame " << game_record_.frames
        << " of the game, frame " << platform_.frames_begun() << " of the run, virtual time "
        << host_.Now() << " us)";
    return out.str();
  }

  const game::GameState& state() const { return game_.state(); }
  const platform::Screen& screen() const { return platform_.screen(); }

  // The random stream: keys at random virtual times, kept two seconds ahead.
  void Refill() {
    const Micros horizon = host_.Now() + 2 * kSecond;
    std::exponential_distribution<double> gap(1.0 / (profile_.mean_gap_ms * kMilli));
    while (next_key_time_ < horizon) {
      const Key key = RandomKey(rng_, profile_.mix);
      int times = 1;
      Micros spacing = 0;
      if (Chance(rng_, profile_.burst_chance)) {
        times = std::uniform_int_distribution<int>(2, 30)(rng_);
        spacing =
            Chance(rng_, 0.5) ? 0 : std::uniform_int_distribution<Micros>(1, 20)(rng_) * kMilli;
      }
      for (int i = 0; i < times; ++i)
        host_.PressAt(next_key_time_ + i * spacing, key);
      next_key_time_ += static_cast<Micros>(gap(rng_)) + 1 + times * spacing;
    }
  }

  // Keys typed at a question: one after another, a few milliseconds apart,
  // so that keys of the stream may fall between them.
  Micros TypeFrom(Micros at, const std::vector<Key>& typed, bool all_at_once) {
    for (const Key key : typed) {
      host_.PressAt(at, key);
      if (!all_at_once)
        at += std::uniform_int_distribution<Micros>(0, 3)(rng_) * kMilli;
    }
    return at;
  }

  void OnKey() {
    ++stats_.keys;
    if (in_explosion_)
      ++stats_.keys_in_explosions;
    if (at_question_)
      ++stats_.keys_in_line_input;
  }

  void OnBoundary() {
    const game::GameState& s = state();
    Refill();
    CountTones();

    // F10's handler fires once per press it takes: a tone for each torpedo
    // set under way, never more (it would be more if it ran inside itself).
    if (last_torpedo_live_ == 0 && s.torpedo_live == 1)
      ++stats_.torpedoes;
    // F10 again right where its handler has begun (or a flight has just
    // ended): held, the press waits for the handler to return and is spent.
    if (s.torpedo_row == 22 && last_torpedo_row_ != 22 && s.torpedo_live == 0 &&
        Chance(rng_, 0.5)) {
      host_.Press(keys::kF10);
      ++stats_.keys_at_boundaries;
    }
    last_torpedo_live_ = s.torpedo_live;
    last_torpedo_row_ = s.torpedo_row;
    if (fire_tones_ > stats_.torpedoes)
      Fail(fire_tones_, " firing tones for ", stats_.torpedoes, " torpedoes fired");

    // A ship enters: the three draws must be the generator's next values.
    if (last_ship_row_ == 1 && s.ship_row != 1) {
      if (s.ship_row != 0 && s.ship_row != 2 && s.ship_row != 4 && s.ship_row != 6)
        Fail("a ship entered with ship_row ", s.ship_row, " before its +4");
      if (!oracle_.Spawn(static_cast<int>(s.ship_kind), static_cast<int>(s.ship_heading),
                         static_cast<int>(s.ship_row)))
        Fail("ship of kind ", s.ship_kind, " heading ", s.ship_heading, " lane ", s.ship_row + 4,
             " is not the generator's next from ", oracle_.Describe());
      ++game_record_.spawns;
    }
    last_ship_row_ = s.ship_row;

    if (s.score > last_score_)
      ++stats_.hits;
    last_score_ = s.score;

    WatchExplosion();
    WatchQuestions();

    if (profile_.boundary_chance > 0 && Chance(rng_, profile_.boundary_chance)) {
      host_.Press(RandomKey(rng_, profile_.mix));
      ++stats_.keys_at_boundaries;
    }
  }

  void CountTones() {
    const auto& tones = host_.tones();
    for (; tones_seen_ < tones.size(); ++tones_seen_) {
      if (tones[tones_seen_].frequency == kFireTone)
        ++fire_tones_;
    }
  }
  long CountSince(std::size_t from, int frequency) const {
    long n = 0;
    for (std::size_t i = from; i < host_.tones().size(); ++i)
      n += host_.tones()[i].frequency == frequency;
    return n;
  }

  // Keys into the explosion: pressed at its boundaries and during its notes.
  void WatchExplosion() {
    const game::GameState& s = state();
    in_explosion_ = false;
    if (s.torpedo_live != 1 || s.torpedo_row < 4 || s.torpedo_row > 10 || s.ship_col < 1 ||
        s.ship_col > 80)
      return;
    const std::uint8_t shade =
        screen().at(static_cast<int>(s.torpedo_row), static_cast<int>(s.ship_col)).ch;
    in_explosion_ = shade == 219 || shade == 178 || shade == 177 || shade == 176;
    if (in_explosion_ && Chance(rng_, 0.2)) {
      const Key key = RandomKey(rng_, profile_.mix);
      if (Chance(rng_, 0.5)) {
        host_.Press(key);
      } else {
        host_.PressAt(host_.Now() + std::uniform_int_distribution<Micros>(0, 30)(rng_) * kMilli,
                      key);
      }
    }
  }

  // The questions wait for a whole line with no step boundary inside, so
  // what is typed at them is scheduled at the boundary just before.
  void WatchQuestions() {
    const platform::Screen& sc = screen();
    // The cheap cells first: this runs at every step boundary.
    const bool instructions = sc.width == 80 && sc.at(21, 12).ch == 'P' &&
                              sc.at(21, 37).ch == ' ' &&
                              RowText(sc, 21, 1, 36) == kInstructionsPrompt;
    const bool game_over = sc.width == 80 && sc.at(2, 3).ch == 't' && sc.at(2, 19).ch == ' ' &&
                           RowText(sc, 2, 3, 18) == "try again? (Y/N)";
    if (instructions && !at_question_)
      OnInstructionsQuestion();
    if (game_over && !at_question_)
      OnGameOverQuestion();
    at_question_ = instructions || game_over;
  }

  void OnInstructionsQuestion() {
    // Every game opens on the same instructions, whatever came before. A
    // blank's own colour cannot be seen: a replay clears in whatever colour
    // the last game ended in.
    if (!first_instructions_) {
      first_instructions_ = screen();
    } else {
      for (int row = 1; row <= platform::Screen::kRows; ++row) {
        for (int col = 1; col <= 80; ++col) {
          const platform::Cell was = first_instructions_->at(row, col), is = screen().at(row, col);
          if (was.ch != is.ch || was.bg != is.bg || (is.ch != ' ' && was.fg != is.fg))
            Fail("the instructions differ from the first game's at ", row, ",", col, ": ",
                 int{is.ch}, " in ", int{is.fg}, " where the first showed ", int{was.ch}, " in ",
                 int{was.fg});
        }
      }
    }
    Micros at = host_.Now() + std::uniform_int_distribution<Micros>(0, 800)(rng_) * kMilli;
    if (Chance(rng_, 0.6))
      at = TypeFrom(at, HostileLine(rng_), false);
    TypeFrom(at, ClearAndEnter(Chance(rng_, 0.5) ? "" : "ok", !profile_.alt_keys), true);
  }

  void OnGameOverQuestion() {
    Require(CheckGameOverQuestion(screen(), state()));
    if (!game_record_.accounted) {
      game_record_.accounted = true;
      AccountGameEnd();
    }
    Micros at = host_.Now() + std::uniform_int_distribution<Micros>(0, 800)(rng_) * kMilli;
    if (Chance(rng_, 0.3))
      at = TypeFrom(at, HostileLine(rng_), false);
    static const std::vector<std::string> kAgain = {"y", "Y", "yes", "Yes", "   y", "\"yes\""};
    static const std::vector<std::string> kStop = {"", "n", "N", "no", "x", "  n"};
    const auto& answers = stats_.games_started < profile_.games ? kAgain : kStop;
    TypeFrom(at, ClearAndEnter(answers[rng_() % answers.size()], !profile_.alt_keys), true);
  }

  // The end of a game, seen at its first question.
  void AccountGameEnd() {
    const GameRecord& g = game_record_;
    const game::GameState& s = state();
    if (g.frames == 0)
      return;  // ended before it began: its fields may still be the last game's
    const long limit = 594 + 300 * static_cast<long>(s.bonus_count);
    const long bonus_notes = CountSince(g.tones_at_first_frame, kBonusB);
    if (bonus_notes != 3 * static_cast<long>(s.bonus_count))
      Fail(bonus_notes, " bonus jingle notes for ", s.bonus_count, " bonuses");
    const bool jingle = CountSince(g.tones_at_first_frame, kEndD) > 0;
    if (jingle) {
      ++stats_.clock_endings;
      if (screen().at(1, 1).fg != 7)
        Fail("after the clock ran out the game-over texts are in colour ",
             int{screen().at(1, 1).fg});
      if (!(s.time_left < 0.8f))
        Fail("the end jingle played with time_left ", s.time_left);
    } else {
      ++stats_.f1_endings;
    }
    // The clock ends a game in exactly its last frame. F1 ends it sooner,
    // or in that last frame, or in the wait just before it, when the clock
    // has already fallen below 0.8.
    const bool in_time = jingle ? g.frames == limit
                                : g.frames <= limit && (s.time_left < 0.8f ? g.frames >= limit - 1
                                                                           : g.frames < limit);
    if (!in_time)
      Fail("the game lasted ", g.frames, " frames with ", s.bonus_count, " bonuses and time_left ",
           s.time_left, jingle ? " (clock)" : " (F1)");
    if (s.bonus_count == 3)
      ++stats_.three_bonus_games;
  }

  void OnSeed(Micros time_of_day) {
    const game::GameState& s = state();
    std::vector<int> extra_draws = {0};
    if (game_record_.frames > 0) {
      // How far the last game's last spawn got before the game ended.
      const float seen = static_cast<float>(game_record_.spawns) + 1;
      if (s.ship_row == 1 && s.random_arg == seen) {
        extra_draws = {0, 1};
      } else if (s.ship_row == 1 && s.random_arg == seen + 1) {
        extra_draws = {1, 2, 3};
      } else if (s.random_arg != seen) {
        Fail("random_arg ", s.random_arg, " after ", game_record_.spawns, " ships");
      }
    }
    if (stats_.games_started == profile_.games)
      throw CapReached{};
    if (stats_.games_started > 0)
      ++stats_.replays;
    const int second = static_cast<int>((time_of_day + kSecond / 2) / kSecond % 60);
    oracle_.Seed(second, extra_draws);
    ++stats_.games_started;
    game_record_ = GameRecord{.number = stats_.games_started};
    first_frame_pending_ = true;
  }

  void OnFrame(long frame) {
    (void)frame;
    GameRecord& g = game_record_;
    const game::GameState& s = state();
    if (first_frame_pending_) {
      first_frame_pending_ = false;
      Require(CheckFirstFrameStart(screen(), s, game_.sprites()));
      // Every game's frames run at the same depth of the stack: an ended
      // game leaves nothing of itself below the next one.
      const auto depth = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
      if (first_frame_depth_ == 0)
        first_frame_depth_ = depth;
      if (depth != first_frame_depth_)
        Fail("the game's first frame runs ", static_cast<long>(first_frame_depth_ - depth),
             " bytes deeper in the stack than the first game's");
      ++stats_.games_played;
      g.tones_at_first_frame = host_.tones().size();
    } else {
      CheckFrameEnd();
    }
    ++g.frames;
    ++stats_.frames;
    if (g.frames > kLongestGame)
      Fail("a game goes on past ", kLongestGame, " frames");
    if (profile_.gunner)
      AimAndFire();
  }

  // The clock may only fall by 0.1 a frame, or rise by a bonus of 30 first.
  void CheckFrameEnd() {
    GameRecord& g = game_record_;
    const game::GameState& s = state();
    const bool bonus = s.bonus_count != g.last_bonus_count;
    if (bonus && s.bonus_count != g.last_bonus_count + 1)
      Fail("bonus_count went from ", g.last_bonus_count, " to ", s.bonus_count, " in a frame");
    const float shown = bonus ? g.frame_start_time + 30 : g.frame_start_time;
    const float expected = shown - 0.1f;
    if (s.time_left != expected)
      Fail("time_left went from ", g.frame_start_time, " to ", s.time_left, " in a frame",
           bonus ? " with a bonus" : "");
    if (s.random_arg != static_cast<float>(g.spawns) + 1)
      Fail("random_arg ", s.random_arg, " after ", g.spawns, " ships");
    Require(soak::CheckFrameEnd(screen(), s, game_.sprites(), shown));
    g.frame_start_time = s.time_left;
    g.last_bonus_count = s.bonus_count;
  }

  // The gunner of the game tests: fire when a torpedo fired now meets the ship.
  void AimAndFire() {
    const game::GameState& s = state();
    if (s.torpedo_live != 0 || s.ship_row == 1)
      return;
    const float frames_to_lane = (20 - s.ship_row) / 2;
    const float col = s.ship_col + s.ship_step * (frames_to_lane + 1);
    const float len = static_cast<float>(game_.sprites().at(s.ship_kind, 1).size());
    const float target = s.sight_col + 5;
    if (col >= 3 && col <= 70 && col <= target && target <= col + len - 1)
      host_.Press(keys::kF10);
  }

  // Every recorded game, through the file's text, replayed on a fresh host.
  void ReplayEveryGame() {
    const platform::ReplayReading reading = platform::ReadReplay(platform::WriteReplay(recorded_));
    if (!reading.replay || !(*reading.replay == recorded_)) {
      report_.failure = "the recording does not read back as written: " + reading.detail;
      return;
    }
    for (std::size_t i = 0; i < recorded_.games.size(); ++i) {
      hosts::ScriptedHost host;
      const replay::ReplayOutcome outcome = replay::ReplayGame(host, recorded_.games[i]);
      if (!outcome.matched) {
        std::ostringstream out;
        out << "game " << i + 1
            << " of the run does not replay as recorded: " << outcome.difference;
        report_.failure = out.str();
        return;
      }
      ++stats_.games_replayed;
    }
  }

  // The program's own way out: the screen cleared in grey on black, the
  // sound stopped.
  void CheckExit() {
    const platform::Screen& sc = screen();
    for (int row = 1; row <= platform::Screen::kRows; ++row) {
      for (int col = 1; col <= sc.width; ++col) {
        if (!(sc.at(row, col) == platform::Cell{32, 7, 0}))
          Fail("after the end the screen is not cleared in grey on black at ", row, ",", col);
      }
    }
    if (host_.sound_stops().empty())
      Fail("the program ended without stopping the sound");
  }

  RunProfile profile_;
  std::mt19937_64 rng_;
  WatchedHost host_;
  platform::Platform platform_;
  game::Game game_;
  ShipOracle oracle_;
  RunReport report_;
  RunStats stats_;
  GameRecord game_record_;
  Micros next_key_time_ = 0;
  std::size_t tones_seen_ = 0;
  long fire_tones_ = 0;
  float last_torpedo_live_ = 0;
  float last_torpedo_row_ = 0;
  float last_ship_row_ = 0;
  float last_score_ = 0;
  bool first_frame_pending_ = false;
  std::uintptr_t first_frame_depth_ = 0;
  bool in_explosion_ = false;
  bool at_question_ = false;
  std::optional<platform::Screen> first_instructions_;
  std::optional<replay::GameRecorder> recorder_;
  platform::Replay recorded_;
};

}  // namespace

RunProfile RunProfile::FromSeed(std::uint64_t seed) {
  std::mt19937_64 rng(seed ^ 0x9E3779B97F4A7C15ull);
  RunProfile p;
  p.seed = seed;
  p.mix = KeyMix::Random(rng);
  p.gunner = Chance(rng, 0.4);
  if (p.gunner) {
    p.mix.trapped *= 0.1;  // the gunner's aim would be spoilt by a busy sight
    if (Chance(rng, 0.7))
      p.mix.quit = 0;
  }
  p.mean_gap_ms = std::uniform_real_distribution<double>(15, 500)(rng);
  p.burst_chance = std::uniform_real_distribution<double>(0, 0.1)(rng);
  p.boundary_chance = Chance(rng, 0.5) ? std::uniform_real_distribution<double>(0, 0.01)(rng) : 0;
  p.games = std::uniform_int_distribution<int>(1, 3)(rng);
  p.frames_per_second = Chance(rng, 0.9) ? 10 : 0;
  p.alt_keys = Chance(rng, 0.2);
  p.time_of_day = std::uniform_int_distribution<Micros>(0, 24 * 3600 * kSecond - 1)(rng);
  return p;
}

std::string RunProfile::Describe() const {
  std::ostringstream out;
  out << "gunner " << gunner << ", games " << games << ", fps " << frames_per_second
      << ", alt keys " << alt_keys << ", key gap " << mean_gap_ms << " ms, F1 weight " << mix.quit;
  return out.str();
}

RunStats& RunStats::operator+=(const RunStats& o) {
  frames += o.frames;
  games_started += o.games_started;
  games_played += o.games_played;
  clock_endings += o.clock_endings;
  f1_endings += o.f1_endings;
  three_bonus_games += o.three_bonus_games;
  hits += o.hits;
  torpedoes += o.torpedoes;
  keys += o.keys;
  keys_in_explosions += o.keys_in_explosions;
  keys_in_line_input += o.keys_in_line_input;
  keys_at_boundaries += o.keys_at_boundaries;
  replays += o.replays;
  exits += o.exits;
  games_replayed += o.games_replayed;
  return *this;
}

RunReport SoakRun(const RunProfile& profile) {
  return Soak(profile).Run();
}

}  // namespace korvand::soak

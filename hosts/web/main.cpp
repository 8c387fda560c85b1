// The program's entry on a web page: the options from the page's address,
// the web host, the game, each game that reached its end kept by the page;
// when the program ends the page offers it again, or shows a replay the
// player handed over.
#include <array>
#include <exception>
#include <optional>
#include <string>

#include "app/replay/game_recorder.h"
#include "app/replay/options_text.h"
#include "app/replay/replay_game.h"
#include "game/game.h"
#include "game/operations.h"
#include "hosts/replay/playback_host.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/page_keeper.h"
#include "hosts/web/page_options.h"
#include "hosts/web/web_host.h"
#include "platform/program_end.h"

namespace {

constexpr int kLongestQuery = 256;

// The program as the terminal plays it, each game recorded for the page.
void PlayRecorded(korvand::hosts::WebHost& host,
                  const korvand::platform::PlatformOptions& options) {
  using namespace korvand;
  hosts::PageKeeper keeper(host, replay::PlayOptionsText(options));
  platform::Platform platform(keeper, options);
  game::Game game(platform);
  replay::GameRecorder recorder(platform, game, options);
  recorder.on_game_over = [&](const platform::RecordedGame& recorded) {
    keeper.GameOver(recorded);
  };
  static_cast<void>(platform::PlatformRun(keeper, [&] { game::RunProgram(game); }));
}

// The games at their own pace; Escape or q ends the show. What played
// differently from its recording is told afterwards.
void ShowReplay(korvand::hosts::WebHost& host, const korvand::platform::Replay& replay) {
  using namespace korvand;
  hosts::page::ShowingReplay(true);
  std::string told;
  try {
    hosts::PlaybackHost playback(host);
    for (std::size_t i = 0; i < replay.games.size(); ++i) {
      const replay::ReplayOutcome outcome = replay::ReplayGame(
          playback, replay.games[i],
          {.stop_at_difference = false, .linger = korvand::replay::kShownGameOverLingers});
      const std::string game = "game " + std::to_string(i + 1) + ": ";
      if (!outcome.usable) {
        told += "the replay is damaged: " + game + outcome.difference + "\n";
        break;
      }
      if (!outcome.matched)
        told += game + "played differently from its recording: " + outcome.difference + "\n";
    }
  } catch (const platform::ProgramEnd&) {
    // Escape or q, or another replay handed over.
  }
  host.SoundStop();
  if (replay.games.empty())
    told = "the replay holds no games";
  if (!told.empty() && told.back() == '\n')
    told.pop_back();
  if (!told.empty())
    hosts::WebHost::Tell(told);
  hosts::page::ShowingReplay(false);
}

}  // namespace

int main() {
  std::array<char, kLongestQuery> query{};
  korvand::hosts::page::Query(query.data(), static_cast<int>(query.size()));
  const korvand::hosts::PageOptions options = korvand::hosts::ParsePageOptions(query.data());
  korvand::hosts::WebHost host(options.mute);
  std::optional<korvand::platform::Replay> replay;
  for (;;) {
    try {
      if (replay)
        ShowReplay(host, *replay);
      else
        PlayRecorded(host, options.platform);
    } catch (const std::exception& error) {
      host.ReportFatal((std::string("korvand: ") + error.what()).c_str());
    }
    replay = host.TakeReplay();
    if (!replay)
      replay = host.AwaitChoice();
  }
}

// The program's entry on a web page: the options from the page's address,
// the web host, the game, each game that reached its end kept by the page;
// when the program ends the page offers it again, or shows a replay the
// player handed over.
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/run/recorded_run.h"
#include "app/run/replay_show.h"
#include "app/run/replay_text.h"
#include "app/web/page_options.h"
#include "app/web/page_sink.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/web_host.h"
#include "platform/program_end.h"

namespace {

using namespace korvand;

// The page's query with its NUL: the page hands over none longer
// (page.js, LONGEST_QUERY), so a board's address of 2048 characters, each
// written as %XX, and the options after it all arrive.
constexpr int kLongestQuery = 16384;

// The games at their own pace; Escape or q ends the show, Space pauses it
// (the page says so over the picture). What played differently from its
// recording is told afterwards.
void ShowReplay(hosts::WebHost& host, const platform::Replay& replay) {
  hosts::page::ShowingReplay(true);
  run::ShownReplay shown;
  try {
    run::ShowReplay(host, replay, shown, hosts::page::ReplayPaused);
  } catch (const platform::ProgramEnd&) {
    // Escape or q, or another replay handed over.
  }
  host.SoundStop();
  std::string told;
  for (const std::string& line : shown.told)
    told += (told.empty() ? "" : "\n") + line;
  if (replay.games.empty())
    told = "the replay holds no games";
  if (!told.empty())
    hosts::WebHost::Tell(told);
  hosts::page::ShowingReplay(false);
}

std::optional<platform::Replay> ReadReplay(std::string_view text, std::string_view name,
                                           std::string& problem) {
  run::ReplayText read = run::ReadReplayText(text, name);
  problem = std::move(read.problem);
  return std::move(read.replay);
}

}  // namespace

int main() {
  std::vector<char> query(kLongestQuery, '\0');
  hosts::page::Query(query.data(), static_cast<int>(query.size()));
  const web::PageOptions options = web::ParsePageOptions(query.data());
  hosts::WebHost host(options.mute, ReadReplay);
  std::optional<platform::Replay> replay;
  for (;;) {
    try {
      if (replay) {
        ShowReplay(host, *replay);
      } else {
        web::PageSink sink;
        static_cast<void>(run::RunRecorded(host, options.platform, sink));
      }
    } catch (const std::exception& error) {
      host.ReportFatal((std::string("korvand: ") + error.what()).c_str());
    }
    replay = host.TakeReplay();
    if (!replay)
      replay = host.AwaitChoice();
  }
}

// The program's entry on a web page: the options from the page's address,
// the web host, the game; when the program ends the page offers it again.
#include <array>
#include <exception>
#include <string>

#include "game/run.h"
#include "hosts/web/page_bridge.h"
#include "hosts/web/page_options.h"
#include "hosts/web/web_host.h"

namespace {
constexpr int kLongestQuery = 256;
}  // namespace

int main() {
  std::array<char, kLongestQuery> query{};
  korvand::hosts::page::Query(query.data(), static_cast<int>(query.size()));
  const korvand::hosts::PageOptions options = korvand::hosts::ParsePageOptions(query.data());
  korvand::hosts::WebHost host(options.mute);
  for (;;) {
    try {
      korvand::game::PlayKorvand(host, options.platform);
    } catch (const std::exception& error) {
      host.ReportFatal((std::string("korvand: ") + error.what()).c_str());
    }
    host.AwaitReplay();
  }
}

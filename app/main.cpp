// The program's entry: options, the real terminal, the game, the exit
// status, and the terminal given back on every way out.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "game/run.h"
#include "hosts/real/real_host.h"
#include "platform/program_end.h"

namespace {

constexpr int kFailed = 1;

std::terminate_handler g_previous_terminate = nullptr;

// An exception that nothing caught: the terminal first, then the usual last words.
[[noreturn]] void TerminateRestoringTerminal() {
  korvand::hosts::RestoreTerminalInHaste();
  if (g_previous_terminate != nullptr)
    g_previous_terminate();
  std::abort();
}

// Every failure, at start or later, ends here: the host's members give the
// terminal back as they unwind, and only then is the failure told.
int Play(const korvand::app::Options& options) {
  std::optional<korvand::hosts::RealHost> host;
  int status = kFailed;
  std::string failure;
  try {
    host.emplace(korvand::hosts::RealHostOptions{.mute = options.mute});
    status = korvand::game::PlayKorvand(*host, options.platform);
  } catch (const korvand::platform::ProgramEnd& end) {
    status = end.status;
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "unknown failure";
  }
  const std::string sound = host ? host->FinishSound() : "";
  host.reset();
  if (!failure.empty()) {
    std::fprintf(stderr, "korvand: %s\n", failure.c_str());
    status = kFailed;
  }
  if (!sound.empty())
    std::fprintf(stderr, "korvand: %s; --mute plays without sound\n", sound.c_str());
  return status;
}

// The help or the version on standard output; a full or closed output is
// an error to tell, as nothing of the text reached anyone.
int PrintText(const char* text) {
  if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0)
    return 0;
  std::fprintf(stderr, "korvand: cannot write to standard output (%s)\n", std::strerror(errno));
  return kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  using korvand::app::Options;
  const Options options =
      korvand::app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  switch (options.action) {
    case Options::Action::kHelp:
      return PrintText(korvand::app::kHelpText);
    case Options::Action::kVersion:
      return PrintText(korvand::app::kVersionText);
    case Options::Action::kUsageError:
      std::fprintf(stderr, "korvand: %s\nkorvand: %s", options.error.c_str(),
                   korvand::app::kUsageText);
      return 2;
    case Options::Action::kPlay:
      break;
  }
  g_previous_terminate = std::set_terminate(TerminateRestoringTerminal);
  return Play(options);
}

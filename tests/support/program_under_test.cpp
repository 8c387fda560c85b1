/*
 * Gives the end-to-end tests their paths from environment variables, a check for tools through the
 * shell, and a polling wait.
 */
#include "tests/support/program_under_test.h"

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace korvand::test_support {

namespace {

// The file an environment variable names, or empty when it names none.
std::string ExistingFile(const char* variable) {
  // A variable that is unset and one that names a missing path both end as an empty string.
  const char* path = std::getenv(variable);
  return path != nullptr && std::filesystem::exists(path) ? path : "";
}

}  // namespace

std::string KorvandBinary() {
  return ExistingFile("KORVAND_BINARY");
}

std::string FailCallsLibrary() {
  return ExistingFile("KORVAND_FAIL_CALLS");
}

bool Have(const std::string& command) {
  return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit,
                std::chrono::milliseconds poll) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The condition is tested before the clock, so it runs at least once even with a zero limit,
    // and once more after the last sleep.
    if (done())
      return true;
    if (std::chrono::steady_clock::now() > give_up)
      return false;
    std::this_thread::sleep_for(poll);
  }
}

}  // namespace korvand::test_support

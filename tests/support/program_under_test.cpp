#include "tests/support/program_under_test.h"

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace korvand::test_support {

std::string KorvandBinary() {
  const char* binary = std::getenv("KORVAND_BINARY");
  return binary != nullptr && std::filesystem::exists(binary) ? binary : "";
}

bool Have(const std::string& command) {
  return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit,
                std::chrono::milliseconds poll) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done())
      return true;
    if (std::chrono::steady_clock::now() > give_up)
      return false;
    std::this_thread::sleep_for(poll);
  }
}

}  // namespace korvand::test_support

// What the end-to-end suites share: the program under test and the fixture
// preloaded into it, the tools on the PATH, and polling for a condition
// with a time limit.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace korvand::test_support {

// The program under test (CTest passes it as KORVAND_BINARY), or empty
// when it is not there.
std::string KorvandBinary();

// The shared object that makes one call of the program fail (CTest passes
// it as KORVAND_FAIL_CALLS), or empty when it is not there.
std::string FailCallsLibrary();

// Whether `command` is on the PATH.
bool Have(const std::string& command);

// Polls `done` every `poll` until it holds or `limit` passes; true when it
// held. The limit is ample for a loaded 2-core machine.
bool Eventually(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(30),
                std::chrono::milliseconds poll = std::chrono::milliseconds(10));

}  // namespace korvand::test_support

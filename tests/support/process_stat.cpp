#include "tests/support/process_stat.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace korvand::test_support {

namespace {

// The fields of /proc/<pid>/stat after the command's name: state first.
std::vector<std::string> StatFields(pid_t pid) {
  // Read with stdio: a process that ends between the open and the read makes
  // the read fail, which must mean "gone", not an exception.
  std::string text;
  if (FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
    std::array<char, 1024> buffer{};
    text.assign(buffer.data(), std::fread(buffer.data(), 1, buffer.size(), file));
    std::fclose(file);
  }
  const auto name_end = text.rfind(')');
  std::vector<std::string> fields;
  if (name_end == std::string::npos)
    return fields;
  std::istringstream rest(text.substr(name_end + 1));
  for (std::string field; rest >> field;)
    fields.push_back(field);
  return fields;
}

}  // namespace

bool ProcessStopped(pid_t pid) {
  const auto fields = StatFields(pid);
  return !fields.empty() && fields[0] == "T";
}

bool ProcessAlive(pid_t pid) {
  const auto fields = StatFields(pid);
  return !fields.empty() && fields[0] != "Z" && fields[0] != "X";
}

long ProcessCpuTicks(pid_t pid) {
  const auto fields = StatFields(pid);
  // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
  if (fields.size() < 14)
    return -1;
  return std::atol(fields[11].c_str()) + std::atol(fields[12].c_str());
}

}  // namespace korvand::test_support

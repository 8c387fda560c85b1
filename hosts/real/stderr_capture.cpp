#include "hosts/real/stderr_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace korvand::hosts {

StderrCapture::StderrCapture() {
  std::fflush(stderr);
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_ < 0 || sink < 0) {
    if (sink >= 0)
      close(sink);
    return;  // nothing to do without both; the picture may then show it
  }
  dup2(sink, STDERR_FILENO);
  close(sink);
}

StderrCapture::~StderrCapture() {
  Release();
}

void StderrCapture::Release() {
  if (saved_ < 0)
    return;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  saved_ = -1;
}

}  // namespace korvand::hosts

// Keeps whatever a library writes on standard error out of the picture:
// while the game shows the terminal, file descriptor 2 leads elsewhere.
// What was written there is dropped; the host's own last words go to the
// real standard error after Release.
#pragma once

namespace korvand::hosts {

class StderrCapture {
 public:
  StderrCapture();  // from here on, writes on fd 2 go nowhere
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Points fd 2 back at the terminal. Safe to call more than once, and from
  // the last-resort exit path.
  void Release();

 private:
  int saved_ = -1;
};

}  // namespace korvand::hosts

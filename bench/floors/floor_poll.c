/* The floor of a frame: what any program that shows a clock on a terminal
 * ten times a second and answers its keys cannot avoid. It waits in poll()
 * for the next 100 ms deadline or a key, reads what came (the terminal in
 * raw mode, so that each key wakes it), and at each deadline writes 14
 * bytes. Run with no keys it is the floor of a frame alone; sent a key
 * every 100 ms, the floor of a frame with keys. */
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static int64_t NowMicros(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

int main(void) {
  struct termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  }
  static const char kLine[14] = "\raaaaaaaaaaaaa";
  int64_t deadline = NowMicros() + 100000;
  for (;;) {
    const int64_t now = NowMicros();
    if (now >= deadline) {
      if (write(STDOUT_FILENO, kLine, sizeof kLine) < 0 && errno != EINTR)
        return 1;
      deadline += 100000;
      continue;
    }
    struct pollfd in = {STDIN_FILENO, POLLIN, 0};
    const int timeout = (int)((deadline - now + 999) / 1000);
    if (poll(&in, 1, timeout) > 0 && (in.revents & POLLIN)) {
      char keys[64];
      if (read(STDIN_FILENO, keys, sizeof keys) <= 0)
        return 0;
    }
  }
}

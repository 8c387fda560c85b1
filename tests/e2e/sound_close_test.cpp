// A sound device that cannot close: SDL's disk driver writes to a pipe that
// nobody reads, so its audio thread waits in a write and closing the device
// waits for it, as it waits for a PulseAudio server's next request. The
// terminal comes back first, and the program ends soon after all the same,
// without the pipe ever being read, every way the run can end.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/e2e/end_to_end.h"

namespace korvand::e2e {
namespace {

struct Ending {
  const char* name;
  const char* key;  // typed into the pane, or nullptr
  int signal;       // sent by kill() when no key is typed, or 0
  int status;
};

void PrintTo(const Ending& ending, std::ostream* out) {
  *out << ending.name;
}

class SoundThatCannotClose : public EndToEnd, public ::testing::WithParamInterface<Ending> {
 protected:
  void TearDown() override {
    if (reader_ >= 0)
      close(reader_);
  }
  int reader_ = -1;
};

TEST_P(SoundThatCannotClose, DoesNotHoldTheProgramsEnd) {
  const Ending& ending = GetParam();
  OpenPane();
  const std::string samples = (pane().files().path() / "samples.fifo").string();
  ASSERT_EQ(mkfifo(samples.c_str(), 0600), 0);
  reader_ = open(samples.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader_, 0);
  StartGame({.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + samples}});
  ASSERT_TRUE(GoToPlayfield()) << PaneText();
  pane().Keys({"F10"});
  // The shot's samples fill the pipe, and the audio thread waits to write more.
  ASSERT_TRUE(Eventually(
      [&] {
        int waiting = 0;
        return ioctl(reader_, FIONREAD, &waiting) == 0 && waiting >= 65536;
      },
      std::chrono::seconds(30)))
      << "the sound never filled the pipe";

  if (ending.key != nullptr)
    pane().Keys({ending.key});
  else
    ASSERT_EQ(kill(game().pid(), ending.signal), 0);
  // Waiting for the close, the program would never end while the pipe
  // stays unread; it waits a tenth of a second and leaves it (how soon it
  // ends is measured by bench/measure-real.sh).
  ASSERT_TRUE(game().Ended(std::chrono::seconds(30)))
      << "the program did not end after " << ending.name << "\n"
      << PaneText();
  EXPECT_EQ(game().status(), ending.status);
  EXPECT_EQ(game().ModesAfter(), game().ModesBefore());
  EXPECT_TRUE(BackAtPrompt()) << PaneText();
  EXPECT_TRUE(game().StandardErrorLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Endings, SoundThatCannotClose,
                         ::testing::Values(Ending{"CtrlC", "C-c", 0, 128 + SIGINT},
                                           Ending{"SIGTERM", nullptr, SIGTERM, 128 + SIGTERM},
                                           Ending{"SIGHUP", nullptr, SIGHUP, 128 + SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvand::e2e

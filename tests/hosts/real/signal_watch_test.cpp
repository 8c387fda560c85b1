#include "hosts/real/signal_watch.h"

#include <gtest/gtest.h>

#include <csignal>

namespace korvand::hosts {
namespace {

// Two ending signals noted before the host looks: the status is the one
// that came first, whichever it is.
TEST(SignalWatch, TheFirstEndingSignalToComeGivesTheStatus) {
  SignalWatch watch;
  raise(SIGTERM);
  raise(SIGINT);
  SignalSet first = watch.Take();
  EXPECT_EQ(first.FirstEnding(), SIGTERM);
  EXPECT_TRUE(first.Has(SIGINT));

  raise(SIGINT);
  raise(SIGTERM);
  EXPECT_EQ(watch.Take().FirstEnding(), SIGINT);
}

TEST(SignalWatch, AnsweredSignalsEndNothingAndAreKept) {
  SignalWatch watch;
  raise(SIGWINCH);
  raise(SIGUSR1);
  const SignalSet signals = watch.Take();
  EXPECT_TRUE(signals.Has(SIGWINCH));
  EXPECT_EQ(signals.FirstEnding(), SIGUSR1);
  EXPECT_FALSE(watch.Pending());
  EXPECT_TRUE(watch.Take().Empty());
}

TEST(SignalWatch, ARealTimeSignalIsCaughtAndEnds) {
  SignalWatch watch;
  raise(SIGRTMIN + 1);
  EXPECT_TRUE(watch.Pending());
  EXPECT_EQ(watch.Take().FirstEnding(), SIGRTMIN + 1);
}

// A signal ignored from the start stays ignored, as under nohup.
TEST(SignalWatch, ASignalIgnoredFromTheStartStaysIgnored) {
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGHUP, &ignore, &before);
  {
    SignalWatch watch;
    raise(SIGHUP);
    EXPECT_FALSE(watch.Pending());
  }
  sigaction(SIGHUP, &before, nullptr);
}

}  // namespace
}  // namespace korvand::hosts

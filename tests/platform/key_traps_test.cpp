/*
 * Checks how a press of a trapped key becomes a handler call. Press only queues keys on the host;
 * the platform takes them at its next call and either remembers a press for its trap or puts the
 * key in the buffer. EventCheck is the step boundary at which one due handler may run, and KeyPoll
 * shows what was left as ordinary keys. A trap is off, on or held, and while held it remembers a
 * press without running it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/platform_fixture.h"

namespace korvand::platform::testing {
namespace {

// Thrown by a handler that never returns to the step it interrupted.
struct Abandoned {};

class KeyTrapTest : public PlatformTest {
 protected:
  // Takes the options so that a derived fixture can turn the alternative keys on.
  explicit KeyTrapTest(PlatformOptions options = {}) : PlatformTest(options) {}

  // Binds and enables `trap` with a handler that logs its number.
  void Trap(int trap) {
    // Binding alone leaves the trap off, so both calls are needed before a press is caught.
    platform_.KeyTrapBind(static_cast<float>(trap), [this, trap] { ran_.push_back(trap); });
    platform_.KeyTrapEnable(static_cast<float>(trap));
  }
  void Press(std::initializer_list<Key> keys) {
    for (Key key : keys) {
      host_.Press(key);
    }
  }

  std::vector<int> ran_;
};

TEST_F(KeyTrapTest, APressIsRememberedOnceHoweverOftenPressed) {
  Trap(10);
  Press({keys::kF10, keys::kF10, keys::kF10});
  platform_.EventCheck();
  // The second boundary would run the handler again if the three presses had been remembered
  // separately.
  platform_.EventCheck();
  EXPECT_EQ(ran_, std::vector<int>{10});
  EXPECT_EQ(platform_.KeyPoll(), "");
}

TEST_F(KeyTrapTest, AKeyWhoseTrapIsOffIsAnOrdinaryKey) {
  platform_.KeyTrapBind(10, [this] { ran_.push_back(10); });  // bound, still off
  Press({keys::kF10, keys::kUp});
  platform_.EventCheck();
  EXPECT_TRUE(ran_.empty());
  // The length 2 is needed because the code starts with a zero byte, where a plain C string would
  // end.
  EXPECT_EQ(platform_.KeyPoll(), std::string("\0D", 2));
  EXPECT_EQ(platform_.KeyPoll(), std::string("\0H", 2));
}

TEST_F(KeyTrapTest, AnEnabledTrapWithoutHandlerRemembersUntilBound) {
  platform_.KeyTrapEnable(12);
  Press({keys::kLeft});
  platform_.EventCheck();
  // The press was taken by the enabled trap although nothing could run yet, so it is not offered
  // as a key.
  EXPECT_EQ(platform_.KeyPoll(), "");
  platform_.KeyTrapBind(12, [this] { ran_.push_back(12); });
  EXPECT_TRUE(ran_.empty());  // binding runs nothing
  platform_.EventCheck();
  EXPECT_EQ(ran_, std::vector<int>{12});
}

TEST_F(KeyTrapTest, TakesKeysAtTheStepBoundaryItself) {
  Trap(11);
  // The key arrives during the boundary itself. EventCheck must take keys after this hook and
  // before it picks a handler, or the press would wait for the next step.
  host_.OnStepBoundary([this] { host_.Press(keys::kUp); });
  platform_.EventCheck();
  EXPECT_EQ(ran_, std::vector<int>{11});
}

TEST_F(KeyTrapTest, RunsOneHandlerPerBoundaryOldestPressFirst) {
  Trap(10);
  Trap(11);
  Trap(12);
  Press({keys::kLeft, keys::kF10, keys::kUp, keys::kLeft});
  platform_.EventCheck();
  EXPECT_EQ(ran_, std::vector<int>{12});
  platform_.EventCheck();
  EXPECT_EQ(ran_, (std::vector<int>{12, 10}));
  platform_.EventCheck();
  // The fourth boundary finds nothing due: the second Left merged into the first and kept its
  // early place, so the order is 12, 10, 11.
  platform_.EventCheck();
  EXPECT_EQ(ran_, (std::vector<int>{12, 10, 11}));
}

TEST_F(KeyTrapTest, ATrapIsHeldWhileItsHandlerRunsAndAPressMeanwhileIsHandledAfter) {
  int runs = 0;
  int nested_runs = -1;
  platform_.KeyTrapBind(10, [&] {
    ++runs;
    // Without this return the second run would press F10 again and overwrite nested_runs with 2.
    if (runs > 1) {
      return;
    }
    host_.Press(keys::kF10);
    platform_.EventCheck();  // a boundary inside the handler: its own trap is held
    nested_runs = runs;
    EXPECT_EQ(platform_.KeyPoll(), "");  // the press was taken, not buffered
  });
  platform_.KeyTrapEnable(10);
  Press({keys::kF10});
  platform_.EventCheck();
  EXPECT_EQ(nested_runs, 1);
  EXPECT_EQ(runs, 1);
  // The return of the first run released the trap without a new enable, so the press remembered
  // meanwhile is now due.
  platform_.EventCheck();
  EXPECT_EQ(runs, 2);
}

TEST_F(KeyTrapTest, AnotherKeysHandlerRunsInsideAHandler) {
  Trap(12);
  platform_.KeyTrapBind(10, [this] {
    ran_.push_back(10);
    host_.Press(keys::kLeft);
    platform_.EventCheck();
    // Logged last, which shows that the Left handler ran to its end inside this one.
    ran_.push_back(-10);  // the end of the F10 handler
  });
  platform_.KeyTrapEnable(10);
  Press({keys::kF10});
  platform_.EventCheck();
  EXPECT_EQ(ran_, (std::vector<int>{10, 12, -10}));
}

TEST_F(KeyTrapTest, AHandlerThatNeverReturnsLeavesItsTrapHeldUntilEnabled) {
  platform_.KeyTrapBind(1, [this] {
    ran_.push_back(1);
    // The exception skips the normal return that would release the trap.
    throw Abandoned{};
  });
  platform_.KeyTrapEnable(1);
  Press({keys::kF1});
  EXPECT_THROW(platform_.EventCheck(), Abandoned);
  // Held: a press is remembered but not handled, and never buffered.
  Press({keys::kF1});
  platform_.EventCheck();
  EXPECT_EQ(ran_, std::vector<int>{1});
  EXPECT_EQ(platform_.KeyPoll(), "");
  platform_.KeyTrapBind(1, [this] { ran_.push_back(100); });  // binding does not release it
  platform_.EventCheck();
  EXPECT_EQ(ran_, std::vector<int>{1});
  // Enabling the held trap makes the remembered press due.
  platform_.KeyTrapEnable(1);
  platform_.EventCheck();
  // The 100 comes from the new handler: binding replaced it while the trap was held, and the
  // remembered press runs whichever handler is bound when it becomes due.
  EXPECT_EQ(ran_, (std::vector<int>{1, 100}));
}

TEST_F(KeyTrapTest, AHandlerAbandonedByAnotherLeavesBothTrapsHeld) {
  // Thrown inside the F10 handler's own boundary, so the exception leaves both handlers and
  // neither trap is released.
  platform_.KeyTrapBind(1, [] { throw Abandoned{}; });
  platform_.KeyTrapEnable(1);
  platform_.KeyTrapBind(10, [this] {
    ran_.push_back(10);
    host_.Press(keys::kF1);
    platform_.EventCheck();
  });
  platform_.KeyTrapEnable(10);
  Press({keys::kF10});
  EXPECT_THROW(platform_.EventCheck(), Abandoned);
  Press({keys::kF10});
  platform_.EventCheck();
  EXPECT_EQ(ran_, std::vector<int>{10});
  EXPECT_EQ(platform_.KeyPoll(), "");
  // Releases trap 10 only. Its second run presses F1 again, but trap 1 is still held, so that
  // press is just remembered and nothing is thrown.
  platform_.KeyTrapEnable(10);
  platform_.EventCheck();
  EXPECT_EQ(ran_, (std::vector<int>{10, 10}));
}

TEST_F(KeyTrapTest, HandlersNeverRunInsideAForegroundMusicString) {
  Trap(10);
  host_.PressAt(10'000, keys::kF10);
  platform_.MusicPlay("mf l4 c");
  EXPECT_TRUE(ran_.empty());
  // The note lasted past the press at 10,000, so the key did arrive while the string was playing.
  EXPECT_GT(host_.Now(), 10'000);
  platform_.EventCheck();
  EXPECT_EQ(ran_, std::vector<int>{10});
}

TEST_F(KeyTrapTest, KeyAwaitEndsOnAnyKeyButRunsNothing) {
  Trap(10);
  host_.PressAt(40'000, keys::kF10);
  platform_.KeyAwait();
  EXPECT_EQ(host_.Now(), 40'000);
  EXPECT_TRUE(ran_.empty());
  platform_.KeyAwait();  // a press is due: no wait
  EXPECT_EQ(host_.Now(), 40'000);
  // Runs the F10 handler first; a press still due would end the next wait at once.
  platform_.EventCheck();
  host_.PressAt(90'000, Key::Char('k'));
  platform_.KeyAwait();
  EXPECT_EQ(host_.Now(), 90'000);
  platform_.KeyAwait();  // a key is buffered: no wait
  EXPECT_EQ(platform_.KeyPoll(), "k");
  // The poll emptied the buffer and the script has no more keys, so the host ends the wait by
  // throwing.
  EXPECT_THROW(platform_.KeyAwait(), hosts::ScriptEnded);
}

class AltKeysTest : public KeyTrapTest {
 protected:
  AltKeysTest() : KeyTrapTest(PlatformOptions{10, true}) {}
};

TEST_F(AltKeysTest, SpaceAndEscapeStandInForF10AndF1WhileTheirTrapsAreActive) {
  // The traps are still off here, so both keys reach the buffer as themselves.
  Press({keys::kSpace, keys::kEscape});
  EXPECT_EQ(platform_.KeyPoll(), " ");
  EXPECT_EQ(platform_.KeyPoll(), "\x1b");
  Trap(10);
  Trap(1);
  Press({keys::kSpace, keys::kEscape});
  platform_.EventCheck();
  platform_.EventCheck();
  // Space was pressed first and counts as F10, so 10 comes before 1.
  EXPECT_EQ(ran_, (std::vector<int>{10, 1}));
  EXPECT_EQ(platform_.KeyPoll(), "");
}

TEST_F(KeyTrapTest, WithoutAltKeysSpaceStaysAnOrdinaryKey) {
  Trap(10);
  Press({keys::kSpace});
  platform_.EventCheck();
  EXPECT_TRUE(ran_.empty());
  EXPECT_EQ(platform_.KeyPoll(), " ");
}

}  // namespace
}  // namespace korvand::platform::testing

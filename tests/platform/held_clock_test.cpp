// A clock that leaves out held time: it stands still through a hold,
// nested holds count once, from the first to the last, and a deadline on
// it is turned back into the other clock's time.
#include <gtest/gtest.h>

#include <vector>

#include "platform/held_clock.h"

namespace korvand::platform {
namespace {

struct Step {
  enum { kRead, kHold, kRelease } what;
  Micros other;     // the other clock's reading
  Micros expected;  // kRead: this clock's reading; else 1 when outermost, 0 when not
};

TEST(HeldClock, LeavesOutEveryHoldAndCountsNestedHoldsOnce) {
  const struct {
    const char* what;
    std::vector<Step> steps;
    Micros left_out;
  } cases[] = {
      {"never held", {{Step::kRead, 0, 0}, {Step::kRead, 500, 500}}, 0},
      {"one hold",
       {{Step::kRead, 100, 100},
        {Step::kHold, 100, 1},
        {Step::kRead, 400, 100},
        {Step::kRelease, 600, 1},
        {Step::kRead, 700, 200}},
       500},
      {"a hold inside a hold",
       {{Step::kHold, 100, 1},
        {Step::kHold, 200, 0},
        {Step::kRelease, 300, 0},
        {Step::kRead, 350, 100},
        {Step::kRelease, 400, 1},
        {Step::kRead, 400, 100}},
       300},
      {"two holds one after the other",
       {{Step::kHold, 10, 1},
        {Step::kRelease, 20, 1},
        {Step::kHold, 50, 1},
        {Step::kRelease, 80, 1},
        {Step::kRead, 100, 60}},
       40},
      {"a release with no hold",
       {{Step::kRelease, 10, 0}, {Step::kRead, 20, 20}, {Step::kHold, 20, 1}},
       0},
  };
  for (const auto& c : cases) {
    HeldClock clock;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      switch (step.what) {
        case Step::kRead:
          EXPECT_EQ(clock.Read(step.other), step.expected) << c.what << ", step " << i;
          break;
        case Step::kHold:
          EXPECT_EQ(clock.Hold(step.other), step.expected == 1) << c.what << ", step " << i;
          break;
        case Step::kRelease:
          EXPECT_EQ(clock.Release(step.other), step.expected == 1) << c.what << ", step " << i;
          break;
      }
    }
    EXPECT_EQ(clock.left_out(), c.left_out) << c.what;
    EXPECT_EQ(clock.Other(1000), 1000 + c.left_out) << c.what;
  }
}

TEST(HeldClock, IsHeldFromTheFirstHoldToTheLastRelease) {
  HeldClock clock;
  EXPECT_FALSE(clock.held());
  static_cast<void>(clock.Hold(0));
  static_cast<void>(clock.Hold(1));
  static_cast<void>(clock.Release(2));
  EXPECT_TRUE(clock.held());
  static_cast<void>(clock.Release(3));
  EXPECT_FALSE(clock.held());
}

}  // namespace
}  // namespace korvand::platform

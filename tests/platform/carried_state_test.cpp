// What a game hands the next, saved and restored: the traps, the order of
// their remembered presses and the typed-ahead keys come back as they were,
// and a state the keyboard could never be in is refused.
#include <gtest/gtest.h>

#include <vector>

#include "platform/keyboard.h"

namespace korvand::platform {
namespace {

// Traps 1 (F1), 10 (F10) and 12 (Left) bound; F1 held; F10 and Left on.
Keyboard ArmedKeyboard(std::vector<int>& ran) {
  Keyboard keyboard(false);
  for (const int trap : {1, 10, 12})
    keyboard.Bind(trap, [&ran, trap] { ran.push_back(trap); });
  keyboard.Enable(10);
  keyboard.Enable(12);
  return keyboard;
}

TEST(CarriedState, TheKeyboardComesBackAsItWas) {
  std::vector<int> ran;
  Keyboard before = ArmedKeyboard(ran);
  before.Accept(keys::kLeft);
  before.Accept(keys::kF10);
  before.Accept(Key::Char('y'));
  before.Accept(keys::kEnter);
  const KeyboardState saved = before.Save();
  EXPECT_EQ(saved.remembered, (std::vector<int>{12, 10}));
  EXPECT_EQ(saved.buffered, (std::vector<Key>{Key::Char('y'), keys::kEnter}));

  Keyboard after = ArmedKeyboard(ran);
  ASSERT_TRUE(after.Restore(saved));
  EXPECT_EQ(after.Save(), saved);
  // The oldest press runs first, as it would have.
  after.RunOldestDue();
  after.RunOldestDue();
  EXPECT_EQ(ran, (std::vector<int>{12, 10}));
  EXPECT_EQ(after.NextBuffered(), Key::Char('y'));
}

TEST(CarriedState, AKeyboardStateThatCannotBeIsRefused) {
  std::vector<int> ran;
  const KeyboardState good = ArmedKeyboard(ran).Save();
  KeyboardState other_bound = good;
  other_bound.bound = 1 << 2;
  KeyboardState too_many = good;
  too_many.buffered.assign(Keyboard::kBufferSize + 1, Key::Char('x'));
  KeyboardState past_13 = good;
  past_13.remembered = {14};
  KeyboardState twice = good;
  twice.remembered = {10, 10};
  for (const KeyboardState& bad : {other_bound, too_many, past_13, twice}) {
    Keyboard keyboard = ArmedKeyboard(ran);
    EXPECT_FALSE(keyboard.Restore(bad));
  }
}

}  // namespace
}  // namespace korvand::platform

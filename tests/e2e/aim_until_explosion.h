// Aiming from outside: the ship read off the captured picture, the torpedo
// fired from the sight's start column when it would meet the ship.
#pragma once

#include "tests/support/tmux_pane.h"

namespace korvand::e2e {

// Fires whenever a torpedo from the sight's start column would meet the
// ship, until a capture shows an explosion: then returns at once, so the
// caller acts while it is still on the screen. False if none came in a minute.
bool AimUntilExplosion(test_support::TmuxPane& pane);

}  // namespace korvand::e2e

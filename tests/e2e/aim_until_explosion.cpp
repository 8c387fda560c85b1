#include "tests/e2e/aim_until_explosion.h"

#include <chrono>
#include <optional>

#include "tests/support/screen_landmarks.h"

namespace korvand::e2e {

using test_support::Picture;
using test_support::ShipOnTheLanes;
using test_support::ShipSeen;

namespace {

constexpr int kTorpedoColumn = 40;  // the sight's start column 35, plus 5

}  // namespace

bool AimUntilExplosion(test_support::TmuxPane& pane) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::optional<ShipSeen> last;
  while (std::chrono::steady_clock::now() < give_up) {
    const Picture picture = pane.Capture();
    if (test_support::ShowsExplosion(picture))
      return true;
    std::optional<ShipSeen> ship = ShipOnTheLanes(picture);
    if (!ship || !test_support::SightArmed(picture)) {
      last.reset();
      continue;
    }
    if (ship->heading == 0 && last && last->lane == ship->lane && last->first != ship->first)
      ship->heading = ship->first < last->first ? -1 : 1;
    last = ship;
    if (ship->heading == 0)
      continue;
    // Fired now, the torpedo is on the ship's lane after (22 - lane) / 2
    // frames; the ship moves as many times.
    const int frames = (22 - ship->lane) / 2;
    const int col = ship->first + ship->heading * ship->speed * frames;
    if (col >= 3 && col <= 70 && col <= kTorpedoColumn && kTorpedoColumn < col + ship->length())
      pane.Keys({"F10"});
  }
  return false;
}

}  // namespace korvand::e2e

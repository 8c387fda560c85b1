// Aiming from outside: the ship read off the captured screen, the torpedo
// fired from column 40 (the sight never moves) when it would meet the ship.
#include <chrono>
#include <map>
#include <string>

#include "tests/e2e/fault_fixture.h"

namespace korvand::faults {

namespace {

constexpr int kTorpedoColumn = 40;  // the sight's start column 35, plus 5

struct Ship {
  int lane = 0;
  int col = 0;  // of its left end
  int length = 0;
  int heading = 0;  // -1 left, +1 right, 0 not known yet
  int speed = 0;
};

// The 1-based column of byte `at` of a UTF-8 row.
int ColumnOf(const std::string& row, std::size_t at) {
  int col = 1;
  for (std::size_t i = 0; i < at; ++i)
    col += (static_cast<unsigned char>(row[i]) & 0xC0) != 0x80;
  return col;
}

bool FindShip(const std::vector<std::string>& rows, Ship& ship) {
  struct Text {
    const char* text;
    int heading, speed;
  };
  const Text kTexts[] = {
      {"<Pt", -1, 3}, {"Pt>", 1, 3}, {"<Sub+", -1, 2}, {"+Sub>", 1, 2}, {"\\Tanker/", 0, 1}};
  for (int lane : {4, 6, 8, 10}) {
    if (lane > static_cast<int>(rows.size()))
      continue;
    for (const Text& t : kTexts) {
      const auto at = rows[lane - 1].find(t.text);
      if (at != std::string::npos) {
        ship = {lane, ColumnOf(rows[lane - 1], at), static_cast<int>(std::string(t.text).size()),
                t.heading, t.speed};
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool FaultTest::AimUntilExplosion() {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  Ship last;
  while (std::chrono::steady_clock::now() < give_up) {
    const auto rows = pane.Capture();
    if (ShowsExplosion(rows))
      return true;
    Ship ship;
    if (rows.size() < 23 || !FindShip(rows, ship) || rows[22].find("╬") == std::string::npos) {
      last = Ship{};
      continue;
    }
    if (ship.heading == 0 && last.lane == ship.lane && last.col != ship.col)
      ship.heading = ship.col < last.col ? -1 : 1;
    last = ship;
    if (ship.heading == 0)
      continue;
    // Fired now, the torpedo is on the ship's lane after (22 - lane) / 2
    // frames; the ship moves as many times.
    const int frames = (22 - ship.lane) / 2;
    const int col = ship.col + ship.heading * ship.speed * frames;
    if (col >= 3 && col <= 70 && col <= kTorpedoColumn && kTorpedoColumn < col + ship.length)
      pane.Keys({"F10"});
  }
  return false;
}

}  // namespace korvand::faults

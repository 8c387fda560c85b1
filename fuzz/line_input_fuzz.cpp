// The line input under arbitrary typing. The input's first bytes set the
// scene (LineSetup): the width, the traps, where the line starts and its
// colour, on a screen full of other text; the rest is the keys typed
// (TypedKeys), each arriving while the line input waits, then Enter. Before
// every key and at the end the screen must be what ExpectedLine works out
// from the output rules, with the cursor where the next key acts and shown;
// the line must hold at most the console's limit and give the item typed;
// trapped keys never reach it and their handlers never run inside it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/expected_line.h"
#include "fuzz/line_setup.h"
#include "fuzz/require.h"
#include "fuzz/typed_keys.h"
#include "fuzz/watching_host.h"
#include "platform/line_input.h"
#include "platform/platform.h"

namespace korvand::fuzz {
namespace {

using platform::Screen;

// A text in every cell, in a colour of its own, for the line to leave alone.
void FillScreen(platform::Platform& platform, int width) {
  platform.ConsoleSetColor(3, 1);
  for (int row = 1; row <= Screen::kRows; ++row) {
    std::string text;
    for (int col = 1; col <= width; ++col) {
      text.push_back(static_cast<char>('A' + (row * 7 + col) % 26));
    }
    platform.ConsoleLocate(static_cast<float>(row), 1);
    platform.ConsolePrint(text, platform::LineEnd::kNo);
  }
}

void PlaceLine(platform::Platform& platform, const LineSetup& setup) {
  platform.ConsoleSetColor(static_cast<float>(setup.foreground()),
                           static_cast<float>(setup.background()));
  const auto row = static_cast<float>(setup.row());
  if (setup.col() > setup.width()) {
    platform.ConsoleLocate(row, static_cast<float>(setup.width()));
    platform.ConsolePrint("<", platform::LineEnd::kNo);
  } else {
    platform.ConsoleLocate(row, static_cast<float>(setup.col()));
  }
}

void RequireSameCells(const Screen& shown, const Screen& expected) {
  Require(shown.width == expected.width, "the line input keeps the width");
  // memcmp rather than ==: the comparison stays out of the fuzzer's own
  // traces of comparisons, which would cost more than the line input itself.
  static_assert(sizeof(platform::Cell) == 3, "cells without padding compare as bytes");
  bool same = true;
  for (int row = 1; row <= Screen::kRows; ++row)
    same = same &&
           std::memcmp(shown.row(row).data(), expected.row(row).data(), sizeof(Screen::Row)) == 0;
  Require(same, "the screen shows the line as typed and everything else as it was");
}

void RequireCursorAsExpected(const Screen& shown, const Screen& expected) {
  Require(shown.cursor_row >= 1 && shown.cursor_row <= Screen::kRows && shown.cursor_col >= 1 &&
              shown.cursor_col <= shown.width + 1,
          "the cursor stays on the screen, at most one past the last column");
  Require(shown.cursor_row == expected.cursor_row && shown.cursor_col == expected.cursor_col,
          "the cursor is where the next key acts");
}

}  // namespace
}  // namespace korvand::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvand;
  using namespace korvand::fuzz;
  if (size < LineSetup::kBytes) {
    return 0;
  }
  const LineSetup setup(data);
  WatchingHost host;
  platform::PlatformOptions options;
  options.alt_keys = setup.alt_keys();
  platform::Platform platform(host, options);
  if (setup.width() == 40) {
    platform.ConsoleSetWidth(40);
  }
  FillScreen(platform, setup.width());
  int handled = 0;
  for (int trap : LineSetup::kTrapChoices) {
    if (setup.TrapOn(trap)) {
      platform.KeyTrapBind(static_cast<float>(trap), [&handled] { ++handled; });
      platform.KeyTrapEnable(static_cast<float>(trap));
    }
  }
  PlaceLine(platform, setup);

  std::vector<platform::Key> typed = TypedKeys(data + LineSetup::kBytes, size - LineSetup::kBytes);
  typed.push_back(platform::keys::kEnter);
  platform::Micros time = 0;
  for (platform::Key key : typed) {
    host.PressAt(++time, key);  // one at a time, so the line input waits for each
  }

  ExpectedLine expected(platform.screen(), setup.foreground(), setup.background());
  host.OnKeyTaken([&](platform::Key key) {
    if (!setup.Trapped(key)) {
      expected.Take(key);
    }
  });
  host.OnPresent([&](const platform::Screen& shown) {
    Require(shown.cursor_visible, "the cursor is shown while the line input waits");
    RequireSameCells(shown, expected.screen());
    RequireCursorAsExpected(shown, expected.screen());
    Require(handled == 0, "no trap's handler runs inside the line input");
  });

  std::string item;
  try {
    item = platform.ConsoleReadLine();
  } catch (const hosts::ScriptEnded&) {
    Require(!expected.entered(), "the line input waits for more only after a line with more");
    return 0;
  }
  const Screen& shown = platform.screen();
  Require(expected.entered(), "the line input returns only once a line without more was entered");
  Require(item.size() <= platform::kMaxLineLength, "the item is at most the line's limit");
  Require(item == expected.item(), "the line input gives the item typed");
  Require(!shown.cursor_visible, "the cursor is hidden again after the line input");
  RequireSameCells(shown, expected.screen());
  RequireCursorAsExpected(shown, expected.screen());
  Require(handled == 0, "no trap's handler runs inside the line input");
  return 0;
}

/*
 * Feeds the platform values just outside and just inside its ranges, and checks how a program
 * ends. A refused value leaves the program body by an exception; PlatformRun catches it, has the
 * host stop the sound and returns the status, while the host keeps the report. The address in the
 * report must identify the operation, not the value that was wrong. Other exceptions, such as the
 * one for a script that has run out, must pass through PlatformRun.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "tests/platform/platform_fixture.h"

namespace korvand::platform::testing {
namespace {

// One refused call. The operation groups the entries that must share a report, and the second text
// only tells the entries apart in a failure message.
struct BadCall {
  const char* operation;  // calls with the same name fail at the same address
  const char* what;
  std::function<void(Platform&)> call;
};

// When adding an entry, give a new operation its own name: a name shared by two operations would
// fail the check for one address per name.
const BadCall kBadCalls[] = {
    {"locate", "row 0", [](Platform& p) { p.ConsoleLocate(0, 1); }},
    {"locate", "row 26", [](Platform& p) { p.ConsoleLocate(26, 1); }},
    {"locate", "row 0.4 rounds to 0", [](Platform& p) { p.ConsoleLocate(0.4f, 1); }},
    {"locate", "column 81", [](Platform& p) { p.ConsoleLocate(1, 81); }},
    {"locate", "column 41 in 40 columns",
     [](Platform& p) {
       // Column 41 is valid at 80 columns, so the screen has to be narrowed first.
       p.ConsoleSetWidth(40);
       p.ConsoleLocate(1, 41);
     }},
    {"locate", "cursor flag 2", [](Platform& p) { p.ConsoleLocate(1, 1, 2); }},
    {"locate", "a row past 16 bits", [](Platform& p) { p.ConsoleLocate(40000, 1); }},
    {"color", "foreground 32", [](Platform& p) { p.ConsoleSetColor(32, 0); }},
    {"color", "foreground -1", [](Platform& p) { p.ConsoleSetColor(-1, 0); }},
    {"color", "background 256", [](Platform& p) { p.ConsoleSetColor(7, 256); }},
    {"mode", "mode 1", [](Platform& p) { p.ConsoleSetMode(1); }},
    {"width", "width 60", [](Platform& p) { p.ConsoleSetWidth(60); }},
    {"width", "width 81", [](Platform& p) { p.ConsoleSetWidth(81); }},
    {"char", "column 0", [](Platform& p) { static_cast<void>(p.ConsoleCharAt(1, 0)); }},
    {"char", "row 26", [](Platform& p) { static_cast<void>(p.ConsoleCharAt(26, 1)); }},
    {"tone", "36 Hz", [](Platform& p) { p.ToneSound(36, 1); }},
    {"tone", "32768 Hz", [](Platform& p) { p.ToneSound(32768, 1); }},
    {"tone", "a negative duration", [](Platform& p) { p.ToneSound(440, -1); }},
    {"tone", "duration 65536", [](Platform& p) { p.ToneSound(440, 65536); }},
    {"music", "an unknown letter", [](Platform& p) { p.MusicPlay("mb x"); }},
    {"music", "M without F or B", [](Platform& p) { p.MusicPlay("mx"); }},
    {"music", "octave 7", [](Platform& p) { p.MusicPlay("o7 c"); }},
    {"music", "length 0", [](Platform& p) { p.MusicPlay("l0"); }},
    {"music", "length 65", [](Platform& p) { p.MusicPlay("l65"); }},
    {"music", "O without a number", [](Platform& p) { p.MusicPlay("o c"); }},
    {"music", "L at the end", [](Platform& p) { p.MusicPlay("l"); }},
    {"music", "a note of length 65", [](Platform& p) { p.MusicPlay("mb a65"); }},
    {"music", "a very long number", [](Platform& p) { p.MusicPlay("o99999999999"); }},
    {"random", "x = 0", [](Platform& p) { static_cast<void>(p.RandomNext(0)); }},
    {"random", "x < 0", [](Platform& p) { static_cast<void>(p.RandomNext(-1)); }},
    {"bind", "key 0", [](Platform& p) { p.KeyTrapBind(0, [] {}); }},
    {"bind", "key 14", [](Platform& p) { p.KeyTrapBind(14, [] {}); }},
    {"enable", "key 14", [](Platform& p) { p.KeyTrapEnable(14); }},
};

TEST(FailureTest, EveryOutOfRangeValueEndsTheProgramWithStatus255AndTheReport) {
  const std::regex report(
      "Illegal function call in module KORVAND2 at address [0-9A-F]{4}:[0-9A-F]{4}");
  std::map<std::string, std::set<std::string>> addresses;
  for (const BadCall& bad : kBadCalls) {
    // A new host and platform for each entry, so that a width of 40, a sound stop or a report from
    // one cannot affect the next.
    hosts::ScriptedHost host;
    Platform platform(host);
    bool went_on = false;
    const int status = PlatformRun(host, [&] {
      platform.MusicPlay("mb l8 c");  // sound that the end must stop
      bad.call(platform);
      // Reached only if the bad call returns, which would mean that the value was accepted.
      went_on = true;
    });
    EXPECT_EQ(status, 255) << bad.what;
    EXPECT_FALSE(went_on) << bad.what;
    // regex_match compares the whole report, so extra text before or after it fails as well.
    EXPECT_TRUE(std::regex_match(host.fatal_report(), report))
        << bad.what << ": " << host.fatal_report();
    EXPECT_EQ(host.sound_stops().size(), 1u) << bad.what;
    // Equal reports collapse in the set: the seven bad locate calls must leave a single entry.
    addresses[bad.operation].insert(host.fatal_report());
  }
  // One address per operation, a different one for each.
  std::set<std::string> all;
  for (const auto& [operation, reports] : addresses) {
    EXPECT_EQ(reports.size(), 1u) << operation;
    all.insert(reports.begin(), reports.end());
  }
  // The table names ten operations. If two of them shared an address, the union would hold fewer
  // than ten reports.
  EXPECT_EQ(all.size(), addresses.size());
}

TEST(FailureTest, TheEdgesOfEachRangeAreAccepted) {
  hosts::ScriptedHost host;
  Platform platform(host);
  // A refused value would end this run early with status 255 and a report, so the two checks after
  // it cover every call in the body.
  const int status = PlatformRun(host, [&] {
    platform.ConsoleLocate(25, 80, 1);
    // The tie 1.5 goes to the even neighbour 2, while 1.4 simply goes down to 1.
    platform.ConsoleLocate(1.4f, 1.5f, 0);  // rounds to 1, 2
    platform.ConsoleSetColor(31, 255);
    platform.ConsoleSetColor(0, 0);
    static_cast<void>(platform.ConsoleCharAt(25, 80));
    platform.ConsoleSetWidth(40);
    // The last valid column follows the width: 40 is the edge here, as 80 was above.
    platform.ConsoleLocate(25, 40);
    platform.ToneSound(37, 1);
    platform.ToneSound(32767, 0);
    platform.ToneSound(1000, 65535);
    platform.ToneSound(1000, 0);
    platform.MusicPlay("mb o0 l1 o6 l64 c64 d1 MF");
    // Zero is refused, but any value above it will do, however small.
    static_cast<void>(platform.RandomNext(0.001f));
    platform.KeyTrapBind(1, [] {});
    platform.KeyTrapBind(13, [] {});
    platform.KeyTrapEnable(13);
    platform.ProgramExit();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(host.fatal_report(), "");
}

TEST(ProgramExitTest, EndsWithStatusZeroSoundStoppedAndTheStartingWidthBack) {
  hosts::ScriptedHost host;
  Platform platform(host);
  const int status = PlatformRun(host, [&] {
    platform.ConsoleSetWidth(40);
    platform.MusicPlay("mb o3 l8;defefefgg");
    platform.ProgramExit();
  });
  EXPECT_EQ(status, 0);
  // The program left the width at 40, so the 80 seen here was put back by the end.
  EXPECT_EQ(platform.screen().width, 80);
  EXPECT_FALSE(host.sound_stops().empty());
  EXPECT_EQ(host.fatal_report(), "");
}

TEST(PlatformRunTest, GivesTheStatusOfAnyOtherEndAndLetsOtherExceptionsThrough) {
  hosts::ScriptedHost host;
  Platform platform(host);
  // An end that carries its own status and no report comes back unchanged. The sound is stopped
  // even though none was started.
  EXPECT_EQ(PlatformRun(host, [] { throw ProgramEnd{3, ""}; }), 3);
  EXPECT_EQ(host.sound_stops().size(), 1u);
  // No key is scripted, so the wait can never finish and the host throws. Turning that into a
  // status would make an exhausted script look like a normal end.
  EXPECT_THROW(PlatformRun(host, [&] { platform.KeyAwait(); }), hosts::ScriptEnded);
}

}  // namespace
}  // namespace korvand::platform::testing

/*
 * Checks that VisibleText turns text from a table into something a terminal prints without obeying
 * it, while ordinary UTF-8 passes unchanged.
 */
#include "app/scores/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace korvand::scores {
namespace {

struct Shown {
  const char* name;
  std::string text;
  std::string shown;
};

class VisibleTextOf : public ::testing::TestWithParam<Shown> {};

TEST_P(VisibleTextOf, ShowsEveryControlAndStrayByteAsAnEscape) {
  EXPECT_EQ(VisibleText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VisibleTextOf,
    ::testing::Values(
        Shown{"PlainText", "2026-12-24 15:30:00 --alt-keys", "2026-12-24 15:30:00 --alt-keys"},
        Shown{"Utf8Text", "caf\xc3\xa9 \xe2\x96\x88 \xf0\x9f\x9a\xa2",
              "caf\xc3\xa9 \xe2\x96\x88 \xf0\x9f\x9a\xa2"},
        Shown{"WindowTitle", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        Shown{"ClearScreen", "\x1b[2J", "\\x1b[2J"},
        Shown{"ClipboardWrite", "\x1b]52;c;b3duZWQ=\x1b\\", "\\x1b]52;c;b3duZWQ=\\x1b\\\\"},
        Shown{"LineEndsAndTab", "a\r\nb\tc", "a\\x0d\\x0ab\\x09c"},
        Shown{"Delete", "a\x7f", "a\\x7f"},
        Shown{"C1ControlSequenceIntroducer",
              "\xc2\x9b"
              "2J",
              "\\u009b2J"},
        Shown{"NoBreakSpaceIsText", "\xc2\xa0", "\xc2\xa0"},
        Shown{"StrayContinuationByte", "a\x80z", "a\\x80z"},
        Shown{"Latin1Byte", "caf\xe9", "caf\\xe9"},
        Shown{"CutShortCharacter", "\xe2\x96", "\\xe2\\x96"},
        Shown{"OverlongSlash", "\xc0\xaf", "\\xc0\\xaf"},
        Shown{"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        Shown{"PastTheLastCharacter", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        Shown{"Backslash", "a\\x1b", "a\\\\x1b"},
        Shown{"NulByte", std::string("a\0b", 3), "a\\x00b"}),
    [](const ::testing::TestParamInfo<Shown>& info) { return info.param.name; });

}  // namespace
}  // namespace korvand::scores

// Terminfo's parameter language: each operator, the printf forms, the
// conditions and their else chains, and padding, as a terminal's
// description uses them.
#include "hosts/terminal/expand_capability.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvand::hosts {
namespace {

// One row of the tables below: expanding `capability` with `parameters` must give exactly the
// bytes in `expected`. Parameters may mix numbers and texts.
struct Expansion {
  const char* capability;
  std::vector<CapabilityParameter> parameters;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Expansion. Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const Expansion& expansion, std::ostream* out) {
  *out << '"' << expansion.capability << '"';
}

class ExpandCapabilityTable : public ::testing::TestWithParam<Expansion> {};

TEST_P(ExpandCapabilityTable, GivesTheTerminalsBytes) {
  const Expansion& e = GetParam();
  EXPECT_EQ(ExpandCapability(e.capability, e.parameters), e.expected);
}

// %c turns a 0 into the byte 0x80, so the output holds no NUL. %l replaces a text on the stack
// with its length.
INSTANTIATE_TEST_SUITE_P(
    Text, ExpandCapabilityTable,
    ::testing::Values(Expansion{"", {}, ""}, Expansion{"\x1b[H", {}, "\x1b[H"},
                      Expansion{"100%%", {}, "100%"}, Expansion{"%{65}%c%{0}%c", {}, "A\x80"},
                      Expansion{"%p1%s|%p1%5s|%p1%:-5s|%p1%.1s", {"ab"}, "ab|   ab|ab   |a"},
                      Expansion{"%p1%l%d", {"abc"}, "3"},
                      // A number taken as a text is empty; a text taken as a number is 0.
                      Expansion{"[%p1%s][%p2%d]", {7, "x"}, "[][0]"}));

// %i adds one to the first two parameters and leaves the third alone, which turns a cursor
// position counted from 0, {0, 79}, into row 1, column 80. It changes the parameters and not the
// stack, so a value pushed before it keeps its old number.
INSTANTIATE_TEST_SUITE_P(Parameters, ExpandCapabilityTable,
                         ::testing::Values(Expansion{"%p2%d,%p1%d", {1, 2}, "2,1"},
                                           Expansion{"%p9%d", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "9"},
                                           Expansion{"%p3%d", {1}, "0"},  // left out: 0
                                           Expansion{"%d", {}, "0"},      // an empty stack gives 0
                                           Expansion{"\x1b[%i%p1%d;%p2%dH", {0, 79}, "\x1b[1;80H"},
                                           Expansion{"%i%i%p1%d", {3}, "4"},  // once only
                                           Expansion{"%p1%i%d", {3}, "3"},  // what was pushed stays
                                           Expansion{"%i%p3%d", {3, 7, 9}, "9"}));

// Numbers print as 32 bits, so -1 in hex is eight f's. The width counts the prefix: %#08x of 255
// pads to 0x0000ff, eight characters in all. A zero gets no prefix, and with precision 0 it prints
// nothing.
INSTANTIATE_TEST_SUITE_P(
    PrintfForms, ExpandCapabilityTable,
    ::testing::Values(Expansion{"%p1%d %p2%d", {5, -3}, "5 -3"},
                      Expansion{"%p1%02d|%p1%3d|%p1%:-3d|", {5}, "05|  5|5  |"},
                      Expansion{"%p1%.3d|%p1%5.3d|%p1%.0d|", {5}, "005|  005|5|"},
                      Expansion{"%p1%.0d|", {0}, "|"}, Expansion{"%p1% d|%p2% d", {5, -5}, " 5|-5"},
                      Expansion{"%p1%o %p1%x %p1%X", {255}, "377 ff FF"},
                      Expansion{"%p1%#o %p1%#x %p1%#X %p1%#08x", {255}, "0377 0xff 0XFF 0x0000ff"},
                      Expansion{"%p1%#x %p1%#o", {0}, "0 0"}, Expansion{"%p1%x", {-1}, "ffffffff"},
                      // A '-' is a flag only after ':'; else it subtracts.
                      Expansion{"%p1%p2%-%d", {7, 2}, "5"},
                      // Two points, or a width past 10000, drop the field.
                      Expansion{"%p1%1.2.3d|%p1%10001d", {5}, "5|5"}));

// The value pushed last is the right operand. Division rounds toward zero, so -7 / 2 is -3 with
// remainder -1, and dividing by zero gives 0 instead of trapping. Sums wrap at 32 bits, which
// plain signed addition in C++ does not promise. %A and %O are logical and yield 0 or 1, unlike %&
// and %|.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, ExpandCapabilityTable,
    ::testing::Values(Expansion{"%{123}%d", {}, "123"},
                      Expansion{"%'A'%d %'A'%{1}%+%c", {}, "65 B"},
                      Expansion{"%{7}%{2}%+%d %{7}%{2}%-%d %{7}%{2}%*%d", {}, "9 5 14"},
                      Expansion{"%{7}%{2}%/%d %{7}%{2}%m%d", {}, "3 1"},
                      Expansion{"%{0}%{7}%-%{2}%/%d %{0}%{7}%-%{2}%m%d", {}, "-3 -1"},
                      Expansion{"%{7}%{0}%/%d %{7}%{0}%m%d", {}, "0 0"},
                      Expansion{"%{2147483647}%{1}%+%d", {}, "-2147483648"},
                      Expansion{"%{12}%{10}%&%d %{12}%{10}%|%d %{12}%{10}%^%d", {}, "8 14 6"},
                      Expansion{"%{0}%!%d %{3}%!%d %{0}%~%d", {}, "1 0 -1"},
                      Expansion{"%{1}%{2}%<%d%{1}%{2}%>%d%{2}%{2}%=%d", {}, "101"},
                      Expansion{"%{2}%{0}%A%d%{2}%{3}%A%d%{0}%{0}%O%d%{0}%{3}%O%d", {}, "0101"}));

// %P pops a value into a variable and %g pushes a copy, so it can be read twice. The last row
// reads A and z, which earlier rows set, and expects 0: values must not carry over from one call
// to the next.
INSTANTIATE_TEST_SUITE_P(Variables, ExpandCapabilityTable,
                         ::testing::Values(Expansion{"%p1%PA%gA%gA%+%d", {4}, "8"},
                                           Expansion{"%p1%Pz%p2%Pa%gz%d%ga%d", {4, 6}, "46"},
                                           Expansion{"%gA%d%gz%d", {}, "00"}));

// The chain is a single condition with one closing %;, so an %e followed by a further test and %t
// acts as "else if": 12 fails the test against 8, passes the one against 16 and prints 9 and 12 -
// 8 = 4. Skipping a branch has to count nested %? and %;, or the inner %e would be taken for the
// outer one and {0, 1} would give b.
INSTANTIATE_TEST_SUITE_P(
    Conditions, ExpandCapabilityTable,
    ::testing::Values(
        Expansion{"%?%p1%tyes%eno%;!", {1}, "yes!"}, Expansion{"%?%p1%tyes%eno%;!", {0}, "no!"},
        Expansion{"%?%p1%tyes%;!", {0}, "!"},
        // An else chain, as in a 256-colour foreground.
        Expansion{"%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", {5}, "35m"},
        Expansion{"%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", {12}, "94m"},
        Expansion{
            "%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", {200}, "38;5;200m"},
        // A condition inside a branch skipped, and inside one taken.
        Expansion{"%?%p1%t%?%p2%ta%eb%;%ec%;.", {0, 1}, "c."},
        Expansion{"%?%p1%t%?%p2%ta%eb%;%ec%;.", {1, 0}, "b."},
        Expansion{"%?%p1%t%?%p2%ta%eb%;%ec%;.", {1, 1}, "a."}));

// A well-formed delay is removed from the output, with its fraction and its * and / marks. Without
// a number or a closing bracket it is ordinary text and stays as written.
INSTANTIATE_TEST_SUITE_P(Padding, ExpandCapabilityTable,
                         ::testing::Values(Expansion{"\x1b[H$<5>", {}, "\x1b[H"},
                                           Expansion{"\x1b[%i%p1%dd$<2.5*/>x", {4}, "\x1b[5dx"},
                                           Expansion{"$<x>$<>$<5", {}, "$<x>$<>$<5"}));

}  // namespace
}  // namespace korvand::hosts

/*
 * Feeds a KeyDecoder the bytes terminals send for keys and compares the keys it hands out. The
 * tables decode complete input in a single read; the separate tests split input between reads or
 * call Expire, which stands for the delay after an ESC running out. Between reads the decoder
 * holds an unfinished sequence or character, and the next bytes or Expire settle what becomes of
 * it. Many rows end in an ordinary letter, which shows that the decoder dropped exactly the
 * sequence and no more.
 */
#include "hosts/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvand::hosts {
namespace {

using platform::Key;
namespace keys = platform::keys;

// Take gives an empty optional once no key is left, which ends the loop. The keys are used up, so
// a second call shows only what was decoded since.
std::vector<Key> Drain(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (auto key = decoder.Take())
    keys.push_back(*key);
  return keys;
}

// Uses a fresh decoder for each call and does not call Expire, so input that ends in the middle of
// a sequence yields no key for that part.
std::vector<Key> Decode(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  return Drain(decoder);
}

// Each entry begins with a blank because the text is appended straight to "got". A typed 'a' reads
// as " char 97".
std::string Describe(const std::vector<Key>& keys) {
  std::string text;
  for (Key key : keys)
    text += (key.extended ? " scan " : " char ") + std::to_string(key.code);
  return text.empty() ? " nothing" : text;
}

// The bytes are a std::string rather than a C string so that a row can hold a zero byte.
struct Sequence {
  const char* what;
  std::string bytes;
  std::vector<Key> expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the row in a failure,
// instead of dumping the struct with its escape bytes.
void PrintTo(const Sequence& s, std::ostream* out) {
  *out << s.what;
}

class KeySequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(KeySequence, DecodesToTheKeysPressed) {
  const std::vector<Key> keys = Decode(GetParam().bytes);
  EXPECT_EQ(keys, GetParam().expected) << "got" << Describe(keys);
}

const Key kF1 = keys::kF1;
const Key kF10 = keys::kF10;

// Modifiers are read and ignored: in "21;5~" the 21 picks F10 and the 5 for Ctrl changes nothing,
// and rxvt's endings '^', '$' and '@' act like '~'. The Linux console's F1 has a second bracket
// that would pass for a final byte, so the decoder must read on or the 'A' would come out as a
// letter.
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, KeySequence,
    ::testing::Values(
        Sequence{"F1 as SS3", "\x1bOP", {kF1}}, Sequence{"F1 as vt220", "\x1b[11~", {kF1}},
        Sequence{"F1 of the Linux console", "\x1b[[A", {kF1}},
        Sequence{"shifted F1", "\x1b[1;2P", {kF1}}, Sequence{"Ctrl F1", "\x1b[1;5P", {kF1}},
        Sequence{"Alt F1", "\x1b[1;3P", {kF1}}, Sequence{"shifted F1, old style", "\x1bO2P", {kF1}},
        Sequence{"F4", "\x1bOS", {Key::F(4)}}, Sequence{"F5", "\x1b[15~", {Key::F(5)}},
        Sequence{"F6", "\x1b[17~", {Key::F(6)}}, Sequence{"F10", "\x1b[21~", {kF10}},
        Sequence{"shifted F10", "\x1b[21;2~", {kF10}}, Sequence{"Ctrl F10", "\x1b[21;5~", {kF10}},
        Sequence{"shifted F10 on rxvt", "\x1b[34~", {kF10}},
        Sequence{"Ctrl F10 on rxvt", "\x1b[21^", {kF10}},
        Sequence{"Shift F10 on rxvt", "\x1b[21$", {kF10}},
        Sequence{"Ctrl Shift F10 on rxvt", "\x1b[34@", {kF10}}));

// The same arrow arrives after '[' or 'O' depending on the terminal's mode, and rxvt marks
// modifiers with a small letter. In the row with two ESC bytes the first counts as Alt and must
// not come out as an Escape of its own.
INSTANTIATE_TEST_SUITE_P(
    CursorKeys, KeySequence,
    ::testing::Values(Sequence{"Up", "\x1b[A", {keys::kUp}},
                      Sequence{"Up in application mode", "\x1bOA", {keys::kUp}},
                      Sequence{"shifted Up", "\x1b[1;2A", {keys::kUp}},
                      Sequence{"Ctrl Up", "\x1b[1;5A", {keys::kUp}},
                      Sequence{"shifted Up on rxvt", "\x1b[a", {keys::kUp}},
                      Sequence{"Ctrl Up on rxvt", "\x1bOa", {keys::kUp}},
                      Sequence{"Alt Up as a prefix", "\x1b\x1b[A", {keys::kUp}},
                      Sequence{"Left", "\x1b[D", {keys::kLeft}},
                      Sequence{"Left in application mode", "\x1bOD", {keys::kLeft}},
                      Sequence{"shifted Left", "\x1b[1;2D", {keys::kLeft}},
                      Sequence{"Right", "\x1b[C", {keys::kRight}},
                      Sequence{"Ctrl Right", "\x1b[1;5C", {keys::kRight}},
                      Sequence{"Right in application mode", "\x1bOC", {keys::kRight}},
                      Sequence{"Down", "\x1b[B", {keys::kDown}}));

// Terminals disagree on these keys, so several spellings lead to one: 1 and 7 are both Home, 4 and
// 8 both End, and 0x7f and 0x08 both Backspace.
INSTANTIATE_TEST_SUITE_P(
    EditingKeys, KeySequence,
    ::testing::Values(Sequence{"Enter", "\r", {keys::kEnter}},
                      Sequence{"Enter as line feed", "\n", {keys::kEnter}},
                      Sequence{"Backspace as DEL", "\x7f", {keys::kBackspace}},
                      Sequence{"Backspace as BS", "\b", {keys::kBackspace}},
                      Sequence{"Tab", "\t", {keys::kTab}},
                      Sequence{"Home", "\x1b[H", {keys::kHome}},
                      Sequence{"Home in application mode", "\x1bOH", {keys::kHome}},
                      Sequence{"Home of xterm-256color", "\x1b[1~", {keys::kHome}},
                      Sequence{"Home on rxvt", "\x1b[7~", {keys::kHome}},
                      Sequence{"End", "\x1b[F", {keys::kEnd}},
                      Sequence{"End in application mode", "\x1bOF", {keys::kEnd}},
                      Sequence{"End of xterm-256color", "\x1b[4~", {keys::kEnd}},
                      Sequence{"End on rxvt", "\x1b[8~", {keys::kEnd}},
                      Sequence{"Delete", "\x1b[3~", {keys::kDelete}},
                      Sequence{"shifted Delete", "\x1b[3;2~", {keys::kDelete}},
                      Sequence{"Insert", "\x1b[2~", {keys::kInsert}},
                      Sequence{"Page Up", "\x1b[5~", {keys::kPageUp}},
                      Sequence{"Page Down", "\x1b[6~", {keys::kPageDown}}));

// In the rows that give a key, the last letter lies 0x40 above the character meant: 'p' is 0x70
// and gives '0', 0x30, while 'M' is 0x4d and gives 0x0d, Enter. The middle key sends 'E' when it
// is not a digit, and that gives nothing.
INSTANTIATE_TEST_SUITE_P(Keypad, KeySequence,
                         ::testing::Values(Sequence{"keypad 0", "\x1bOp", {Key::Char('0')}},
                                           Sequence{"keypad 4", "\x1bOt", {Key::Char('4')}},
                                           Sequence{"keypad 6", "\x1bOv", {Key::Char('6')}},
                                           Sequence{"keypad 8", "\x1bOx", {Key::Char('8')}},
                                           Sequence{"keypad 9", "\x1bOy", {Key::Char('9')}},
                                           Sequence{"keypad Enter", "\x1bOM", {keys::kEnter}},
                                           Sequence{"keypad plus", "\x1bOk", {Key::Char('+')}},
                                           Sequence{"keypad minus", "\x1bOm", {Key::Char('-')}},
                                           Sequence{"keypad point", "\x1bOn", {Key::Char('.')}},
                                           Sequence{"keypad 5 without Num Lock", "\x1bOE", {}},
                                           Sequence{"keypad 5 of xterm", "\x1b[E", {}}));

// Characters are decoded from UTF-8 and then looked up in the code page: c3 a9 is U+00E9, which is
// code 130. The euro's literal is split because a 'b' right after \xac would be read as part of
// the escape. A broken character must not swallow the letter behind it, and overlong forms are
// refused even though c0 af works out to 0x2f, a slash.
INSTANTIATE_TEST_SUITE_P(
    Text, KeySequence,
    ::testing::Values(Sequence{"letters", "yes", {Key::Char('y'), Key::Char('e'), Key::Char('s')}},
                      Sequence{"blank", " ", {keys::kSpace}},
                      Sequence{"e acute", "\xc3\xa9", {Key::Char(130)}},
                      Sequence{"sharp s", "\xc3\x9f", {Key::Char(225)}},
                      Sequence{"pound sign", "\xc2\xa3", {Key::Char(156)}},
                      Sequence{"light shade", "\xe2\x96\x91", {Key::Char(176)}},
                      Sequence{"no-break space", "\xc2\xa0", {Key::Char(255)}},
                      Sequence{"euro sign, not in the code page",
                               "a\xe2\x82\xac"
                               "b",
                               {Key::Char('a'), Key::Char('b')}},
                      Sequence{"an emoji", "\xf0\x9f\x98\x80", {}},
                      // The picture glyphs stand for codes that are keys of
                      // their own: typed, they are dropped, not taken as
                      // Enter, Backspace or Escape.
                      Sequence{"eighth note, the glyph of 13", "\xe2\x99\xaa", {}},
                      Sequence{"inverse bullet, the glyph of 8", "\xe2\x97\x98", {}},
                      Sequence{"left arrow, the glyph of 27", "\xe2\x86\x90", {}},
                      Sequence{"house, the glyph of 127", "\xe2\x8c\x82", {}},
                      Sequence{"broken UTF-8 then a letter", "\xc3x", {Key::Char('x')}},
                      Sequence{"overlong slash", "\xc0\xaf", {}},
                      Sequence{"overlong three bytes", "\xe0\x80\xaf", {}},
                      Sequence{"a lone continuation byte", "\xa9z", {Key::Char('z')}},
                      Sequence{"surrogate", "\xed\xa0\x80", {}}));

// The length of 6 is needed for the control bytes, as the string would otherwise stop before the
// zero. In the rows cut short, the byte that breaks the sequence still counts: Enter is delivered,
// and a new ESC starts a sequence afresh.
INSTANTIATE_TEST_SUITE_P(
    DroppedWhole, KeySequence,
    ::testing::Values(Sequence{"control bytes", std::string("\x01\x02\x03\x1a\x1c\x00", 6), {}},
                      Sequence{"an unknown numbered key", "\x1b[99~x", {Key::Char('x')}},
                      Sequence{"bracketed paste start", "\x1b[200~", {}},
                      Sequence{"a device report", "\x1b[?1;2c", {}},
                      Sequence{"a mouse report", "\x1b[<0;3;4M", {}},
                      Sequence{"a private mode answer", "\x1b[?1;2$y", {}},
                      Sequence{"an unknown SS3 key", "\x1bOZq", {Key::Char('q')}},
                      Sequence{"back tab", "\x1b[Z", {}},
                      Sequence{"a very long sequence",
                               "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15~y",
                               {Key::Char('y')}},
                      Sequence{"Alt with a letter", "\x1bx", {}},
                      Sequence{"a sequence cut by Enter", "\x1b[1\r", {keys::kEnter}},
                      Sequence{"a sequence cut by the next one", "\x1b[1\x1b[C", {keys::kRight}}));

// What follows an ESC that no key's sequence continues with: Escape
// pressed just before Enter or Tab (the window keeps Alt with those for
// itself), or Alt with a key, whose modifier is ignored where the key is
// one of this keyboard's and which is dropped where it is a character.
INSTANTIATE_TEST_SUITE_P(
    AfterEscape, KeySequence,
    ::testing::Values(
        Sequence{"Escape then Enter", "\x1b\r", {keys::kEscape, keys::kEnter}},
        Sequence{"Escape then Enter as line feed", "\x1b\n", {keys::kEscape, keys::kEnter}},
        Sequence{"Escape then Tab", "\x1b\t", {keys::kEscape, keys::kTab}},
        Sequence{"Alt Escape then Enter", "\x1b\x1b\r", {keys::kEscape, keys::kEnter}},
        Sequence{"Escape then Enter between letters",
                 "a\x1b\rb",
                 {Key::Char('a'), keys::kEscape, keys::kEnter, Key::Char('b')}},
        Sequence{"Alt Backspace", "\x1b\x7f", {keys::kBackspace}},
        Sequence{"Alt Backspace as BS", "\x1b\b", {keys::kBackspace}},
        Sequence{"Alt with a control byte", "\x1b\x01x", {Key::Char('x')}},
        Sequence{"Alt with e acute", "\x1b\xc3\xa9x", {Key::Char('x')}},
        Sequence{"Alt with a character cut short", "\x1b\xe2\x96x", {Key::Char('x')}},
        Sequence{"Alt with a blank", "\x1b y", {Key::Char('y')}}));

// No Expire is needed here. A lone ESC could still begin a sequence, so nothing comes out at
// first; the carriage return continues none and settles it as Escape, which has to be delivered
// before Enter.
TEST(KeyDecoder, EscapeThenEnterInTheNextReadBeforeTheDelay) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed("\r");
  EXPECT_EQ(Drain(decoder), (std::vector<Key>{keys::kEscape, keys::kEnter}));
  EXPECT_FALSE(decoder.Incomplete());
}

TEST(KeyDecoder, ReadsSeveralKeysFromOneRead) {
  EXPECT_EQ(Decode("\x1b[C\x1b[D\x1bOPa\x1b[21~\r"),
            (std::vector<Key>{keys::kRight, keys::kLeft, kF1, Key::Char('a'), kF10, keys::kEnter}));
}

// The check before each piece proves that no part leaks out early, neither an Escape nor the
// digits 2 and 1 as typed characters.
TEST(KeyDecoder, JoinsASequenceSplitAcrossReads) {
  KeyDecoder decoder;
  for (const char* piece : {"\x1b", "[", "2", "1", "~"}) {
    EXPECT_FALSE(decoder.HasKey());
    decoder.Feed(piece);
  }
  EXPECT_EQ(Drain(decoder), std::vector<Key>{kF10});
  EXPECT_FALSE(decoder.Incomplete());
}

// The bytes e2 96 88 make U+2588, code 219. Two of the three must count as incomplete, not as
// broken.
TEST(KeyDecoder, JoinsACharacterSplitAcrossReads) {
  KeyDecoder decoder;
  decoder.Feed("\xe2");
  decoder.Feed("\x96");
  EXPECT_TRUE(decoder.Incomplete());
  decoder.Feed("\x88");
  EXPECT_EQ(Drain(decoder), std::vector<Key>{Key::Char(219)});  // █
}

// Incomplete is how a caller learns that it should wait, and Expire how it reports that nothing
// more came. Only then is the ESC a key.
TEST(KeyDecoder, EscapeAloneWaitsForTheDelay) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_TRUE(decoder.Incomplete());
  EXPECT_FALSE(decoder.HasKey());
  decoder.Expire();
  EXPECT_EQ(Drain(decoder), std::vector<Key>{keys::kEscape});
  EXPECT_FALSE(decoder.Incomplete());
}

// The first ESC is taken as the Alt prefix of the second, so the pair gives one key and not two.
TEST(KeyDecoder, AltEscapeIsOneEscape) {
  KeyDecoder decoder;
  decoder.Feed("\x1b\x1b");
  decoder.Expire();
  EXPECT_EQ(Drain(decoder), std::vector<Key>{keys::kEscape});
}

// Expire between the reads is what separates the keys. Without it the same bytes would be ESC ESC
// [ A, which the cursor table reads as Alt with Up and no Escape.
TEST(KeyDecoder, EscapeThenACursorKey) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  decoder.Expire();
  decoder.Feed("\x1b[A");
  EXPECT_EQ(Drain(decoder), (std::vector<Key>{keys::kEscape, keys::kUp}));
}

// If the beginning were kept, the 'A' would complete it as a cursor sequence and the typed letter
// would be lost.
TEST(KeyDecoder, AnUnfinishedSequenceIsDroppedWhenTheDelayRunsOut) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[1;");
  decoder.Expire();
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed("A");  // a letter typed later is only a letter
  EXPECT_EQ(Drain(decoder), std::vector<Key>{Key::Char('A')});
}

// Joined, c3 a9 would be code 130. After Expire the second byte is a lone continuation byte and is
// dropped as well.
TEST(KeyDecoder, AnUnfinishedCharacterIsDroppedWhenTheDelayRunsOut) {
  KeyDecoder decoder;
  decoder.Feed("\xc3");
  decoder.Expire();
  decoder.Feed("\xa9");
  EXPECT_FALSE(decoder.HasKey());
}

// Stops at 126 because 127 is Backspace, not a character.
TEST(KeyDecoder, EveryPrintableAsciiByteIsItsOwnKey) {
  for (int c = 32; c < 127; ++c) {
    const std::vector<Key> keys = Decode(std::string(1, static_cast<char>(c)));
    EXPECT_EQ(keys, std::vector<Key>{Key::Char(static_cast<std::uint8_t>(c))}) << "byte " << c;
  }
}

TEST(KeyDecoder, NoControlCharacterButTheEditingKeysGetsThrough) {
  for (int c = 0; c < 32; ++c) {
    // ESC gives no key until more bytes or Expire follow, so it has tests of its own above. A byte
    // that yields nothing passes, since the inner loop then has no key to check.
    if (c == 27)
      continue;
    const std::vector<Key> keys = Decode(std::string(1, static_cast<char>(c)));
    for (Key key : keys) {
      EXPECT_TRUE(key == keys::kEnter || key == keys::kBackspace || key == keys::kTab)
          << "byte " << c << " gave" << Describe(keys);
    }
  }
}

}  // namespace
}  // namespace korvand::hosts

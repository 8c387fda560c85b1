#include "hosts/terminal/key_decoder.h"

#include "hosts/terminal/glyphs.h"

namespace korvand::hosts {

namespace {

using platform::Key;
namespace keys = platform::keys;

constexpr unsigned char kEsc = 0x1b;
constexpr std::size_t kLongestParameters = 16;  // longer is nothing a key sends

bool IsParameterByte(unsigned char b) {
  return b >= 0x30 && b <= 0x3f;
}
bool IsFinalByte(unsigned char b) {
  return b >= 0x40 && b <= 0x7e;
}

// Digits and separators only, and some: what a key's sequence carries.
bool IsPlainNumbers(const std::string& parameters) {
  if (parameters.empty())
    return false;
  for (char c : parameters) {
    if (!((c >= '0' && c <= '9') || c == ';'))
      return false;
  }
  return true;
}

// The first number of "n;m..." (0 when absent); the modifier after it is
// ignored, so shifted, Ctrl and Alt forms act as the plain key.
int FirstNumber(const std::string& parameters) {
  int n = 0;
  for (char c : parameters) {
    if (c < '0' || c > '9' || n > 1000)
      break;
    n = n * 10 + (c - '0');
  }
  return n;
}

struct Named {
  int name;  // the final letter, or the number before ~
  Key key;
};

template <std::size_t N>
std::optional<Key> Lookup(const Named (&table)[N], int name) {
  for (const Named& entry : table) {
    if (entry.name == name)
      return entry.key;
  }
  return std::nullopt;
}

// The last letter of ESC [ ... or ESC O ... for the cursor and function
// keys; a to d are rxvt's shifted (after [) and Ctrl (after O) arrows.
constexpr Named kLettered[] = {
    {'A', keys::kUp},    {'a', keys::kUp},    {'B', keys::kDown}, {'b', keys::kDown},
    {'C', keys::kRight}, {'c', keys::kRight}, {'D', keys::kLeft}, {'d', keys::kLeft},
    {'H', keys::kHome},  {'F', keys::kEnd},   {'P', Key::F(1)},   {'Q', Key::F(2)},
    {'R', Key::F(3)},    {'S', Key::F(4)},
};

// ESC [ n ~ (and rxvt's n $, n ^, n @ for Shift, Ctrl and both). 25 to 34
// are F3 to F10 shifted on rxvt and the Linux console.
constexpr Named kNumbered[] = {
    {1, keys::kHome}, {7, keys::kHome}, {2, keys::kInsert},   {3, keys::kDelete},
    {4, keys::kEnd},  {8, keys::kEnd},  {5, keys::kPageUp},   {6, keys::kPageDown},
    {11, Key::F(1)},  {12, Key::F(2)},  {13, Key::F(3)},      {14, Key::F(4)},
    {15, Key::F(5)},  {17, Key::F(6)},  {18, Key::F(7)},      {19, Key::F(8)},
    {20, Key::F(9)},  {21, Key::F(10)}, {23, Key::Scan(133)}, {24, Key::Scan(134)},
    {25, Key::F(3)},  {26, Key::F(4)},  {28, Key::F(5)},      {29, Key::F(6)},
    {31, Key::F(7)},  {32, Key::F(8)},  {33, Key::F(9)},      {34, Key::F(10)},
};

// ESC O x: the keypad in application mode gives its digits and signs.
constexpr Named kKeypad[] = {
    {'p', Key::Char('0')}, {'q', Key::Char('1')}, {'r', Key::Char('2')}, {'s', Key::Char('3')},
    {'t', Key::Char('4')}, {'u', Key::Char('5')}, {'v', Key::Char('6')}, {'w', Key::Char('7')},
    {'x', Key::Char('8')}, {'y', Key::Char('9')}, {'M', keys::kEnter},   {'I', keys::kTab},
    {'j', Key::Char('*')}, {'k', Key::Char('+')}, {'l', Key::Char(',')}, {'m', Key::Char('-')},
    {'n', Key::Char('.')}, {'o', Key::Char('/')}, {'X', Key::Char('=')},
};

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  for (char c : bytes)
    Byte(static_cast<unsigned char>(c));
}

void KeyDecoder::Expire() {
  if (state_ == State::kEscape)
    Emit(keys::kEscape);
  Reset();
}

std::optional<platform::Key> KeyDecoder::Take() {
  if (keys_.empty())
    return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Reset() {
  state_ = State::kGround;
  parameters_.clear();
}

void KeyDecoder::AddParameter(unsigned char byte) {
  if (parameters_.size() >= kLongestParameters) {
    state_ = State::kDiscard;
  } else {
    parameters_.push_back(static_cast<char>(byte));
  }
}

void KeyDecoder::Byte(unsigned char byte) {
  switch (state_) {
    case State::kGround:
      Ground(byte);
      break;
    case State::kUtf8:
      Utf8(byte);
      break;
    case State::kAltCharacter:
      AltCharacter(byte);
      break;
    default:
      Sequence(byte);
      break;
  }
}

void KeyDecoder::Ground(unsigned char byte) {
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte == '\r' || byte == '\n') {
    Emit(keys::kEnter);
  } else if (byte == 8 || byte == 127) {
    Emit(keys::kBackspace);
  } else if (byte == '\t') {
    Emit(keys::kTab);
  } else if (byte >= 32 && byte < 127) {
    Emit(Key::Char(byte));
  } else if (byte >= 0xc2 && byte <= 0xf4) {
    state_ = State::kUtf8;
    continuation_bytes_ = byte >= 0xf0 ? 3 : byte >= 0xe0 ? 2 : 1;
    minimum_ = byte >= 0xf0 ? 0x10000 : byte >= 0xe0 ? 0x800 : 0x80;
    code_point_ = byte & (byte >= 0xf0 ? 0x07 : byte >= 0xe0 ? 0x0f : 0x1f);
  }
  // Other control bytes and stray UTF-8 bytes are nothing the player typed.
}

void KeyDecoder::Utf8(unsigned char byte) {
  if ((byte & 0xc0) != 0x80) {
    Reset();  // a broken character is dropped; the byte starts afresh
    Ground(byte);
    return;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3f);
  if (--continuation_bytes_ > 0)
    return;
  Reset();
  const bool valid = code_point_ >= minimum_ && code_point_ <= 0x10ffff &&
                     !(code_point_ >= 0xd800 && code_point_ <= 0xdfff);
  if (!valid)
    return;
  // Codes below 128 come only from the keys themselves: a typed picture
  // glyph such as ♪ (13) must not act as Enter.
  const auto code = UnicodeToCp437(code_point_);
  if (code && *code >= 128)
    Emit(Key::Char(*code));
}

void KeyDecoder::AltCharacter(unsigned char byte) {
  if ((byte & 0xc0) != 0x80) {
    Reset();  // cut short: the byte starts afresh
    Ground(byte);
    return;
  }
  if (--continuation_bytes_ == 0)
    Reset();
}

void KeyDecoder::Sequence(unsigned char byte) {
  // A control byte cuts a sequence short: what came before is dropped and
  // the byte counts on its own (ESC starts the next sequence).
  const bool control = byte < 0x20 || byte >= 0x7f;
  if (state_ == State::kEscape) {
    if (byte == '[') {
      state_ = State::kCsi;
    } else if (byte == 'O') {
      state_ = State::kSs3;
    } else if (byte == kEsc) {
      // ESC ESC: Alt with Escape, or Alt before a sequence; either way plain.
    } else if (byte == '\r' || byte == '\n' || byte == '\t') {
      // The window keeps Alt with Enter or Tab for itself (full screen, the
      // next window): these came from Escape pressed just before.
      Reset();
      Emit(keys::kEscape);
      Ground(byte);
    } else if (byte >= 0xc2 && byte <= 0xf4) {
      // Alt with a character beyond ASCII, as with one within it.
      state_ = State::kAltCharacter;
      continuation_bytes_ = byte >= 0xf0 ? 3 : byte >= 0xe0 ? 2 : 1;
    } else {
      // Alt with a character: not a key of this keyboard. Alt with
      // Backspace is Backspace, the modifier ignored as on every key.
      Reset();
      if (control)
        Ground(byte);
    }
    return;
  }
  if (control) {
    Reset();
    Ground(byte);
    return;
  }
  switch (state_) {
    case State::kCsi:
      if (byte == '[' && parameters_.empty()) {
        state_ = State::kLinuxFunction;
      } else if (IsFinalByte(byte) || (byte == '$' && IsPlainNumbers(parameters_))) {
        Finish(byte);
      } else {
        AddParameter(byte);
      }
      break;
    case State::kSs3:
      if (IsFinalByte(byte)) {
        Finish(byte);
      } else {
        AddParameter(byte);
      }
      break;
    case State::kLinuxFunction:
      // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
      if (byte >= 'A' && byte <= 'E')
        Emit(Key::F(byte - 'A' + 1));
      Reset();
      break;
    case State::kDiscard:
      if (IsFinalByte(byte))
        Reset();
      break;
    default:
      Reset();
      break;
  }
}

void KeyDecoder::Finish(unsigned char final_byte) {
  const bool ss3 = state_ == State::kSs3;
  const std::string parameters = parameters_;
  Reset();
  for (char c : parameters) {
    // Private markers (< = > ?) and intermediates belong to reports and
    // mouse events, never to a key.
    if (!(IsParameterByte(static_cast<unsigned char>(c)) && c <= ';'))
      return;
  }
  std::optional<Key> key;
  if (ss3) {
    key = Lookup(kKeypad, final_byte);
    if (!key)
      key = Lookup(kLettered, final_byte);
  } else if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
    key = Lookup(kNumbered, FirstNumber(parameters));
  } else {
    key = Lookup(kLettered, final_byte);
  }
  if (key)
    Emit(*key);
}

}  // namespace korvand::hosts

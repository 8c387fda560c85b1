/*
 * Turns recorded games into lines of words and back. WriteReplay closes each game's section with
 * an "end" line that holds its checksum. ReadReplay hands compact text to ReadCompactReplay and
 * takes the rest through ReadVersionLine and ReadGames, where a Parser asks Lines for one line
 * after another. The parser expects the lines in the order GameSection writes them, so the two
 * must change together. Faults in the text are thrown as Damaged or Truncated, and ReadGames turns
 * them into a ReplayReading.
 */
#include "platform/replay_file.h"

#include <charconv>
#include <cstdio>

#include "platform/replay_compact.h"
#include "platform/replay_digest.h"
#include "platform/replay_line_ends.h"
#include "platform/replay_sections.h"

namespace korvand::platform {

namespace {

constexpr std::string_view kMagic = "korvand-replay";
constexpr long kMostSteps = 100'000'000;
constexpr long kMostScore = 1'000'000'000;
constexpr std::uint16_t kTrapBits = 0x3FFE;  // traps 1 to 13

// `digits` is the least width: shorter values get leading zeros, longer ones are not cut. A 64-bit
// value needs 16 digits at most, so the array has room.
std::string Hex(std::uint64_t value, int digits) {
  char text[20];
  std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
  return text;
}

char SiteLetter(KeySite site) {
  switch (site) {
    case KeySite::kBoundary:
      return 'b';
    case KeySite::kWait:
      return 'w';
    case KeySite::kFrame:
      return 'f';
  }
  // Reached only by a value that no case names; the parser would refuse this letter.
  return '?';
}

// An extended key with code 0x48 becomes "s48", a plain one with 0x41 "c41". KeyOf reads them
// back.
std::string KeyWord(Key key) {
  return (key.extended ? "s" : "c") + Hex(key.code, 2);
}

}  // namespace

// The section of one game, without its "end" line.
std::string GameSection(const RecordedGame& game, ReplayForm form) {
  const CarriedState& c = game.carried;
  // Checksums are taken over these very bytes, so even one blank more or less changes the format.
  std::string out = "game\n";
  out += "options fps " + std::to_string(game.frames_per_second) + " alt-keys " +
         (game.alt_keys ? "on" : "off") + "\n";
  out += "seconds " + std::to_string(game.seconds) + "\n";
  out += "screen " + std::to_string(c.width) + " colour " + std::to_string(c.foreground) + " " +
         std::to_string(c.background) + " cursor " + std::to_string(c.cursor_row) + " " +
         std::to_string(c.cursor_col) + (c.cursor_visible ? " shown" : " hidden") + "\n";
  out += std::string("music ") + (c.music.foreground ? "foreground" : "background") + " octave " +
         std::to_string(c.music.octave) + " length " + std::to_string(c.music.length) + "\n";
  out += "random " + Hex(c.random, 6) + "\n";
  out += "traps on " + Hex(c.keyboard.on, 4) + " held " + Hex(c.keyboard.held, 4) + " bound " +
         Hex(c.keyboard.bound, 4) + "\n";
  // The keyword is written even when the list is empty, because the parser expects the line. Each
  // entry brings its own blank in front, which leaves none at the line's end for Lines::Next to
  // refuse.
  out += "remembered";
  for (const int trap : c.keyboard.remembered)
    out += " " + std::to_string(trap);
  out += "\nbuffered";
  for (const Key key : c.keyboard.buffered)
    out += " " + KeyWord(key);
  out += "\n";
  for (const RecordedField& field : game.fields)
    out += "field " + field.name + " " + field.value + "\n";
  for (const RecordedKey& key : game.keys) {
    out += "key " + std::to_string(key.position.step) + " " + SiteLetter(key.position.site) + " " +
           KeyWord(key.key) + "\n";
  }
  if (form == ReplayForm::kCompact) {
    out += "frames " + std::to_string(RecordedFrames(game)) + "\n";
  } else {
    for (const std::uint64_t digest : game.frame_digests)
      out += "frame " + Hex(digest, 16) + "\n";
  }
  out += "over " + Hex(game.game_over_digest, 16) + "\n";
  out += "tones " + std::to_string(game.tones) + " " + Hex(game.tone_digest, 16) + "\n";
  out += "score " + std::to_string(game.score) + "\n";
  return out;
}

// Hashes the text as it stands, line feeds included.
std::uint64_t Checksum(std::string_view section) {
  Fnv1a64 hash;
  hash.Text(section);
  return hash.value();
}

namespace {

// The text breaks a rule of the format. Thrown from any depth of the parser and caught in
// ReadGames.
struct Damaged {
  std::string detail;
};
// The text stops too early, either where another line is due or within a line that lacks its line
// feed.
struct Truncated {
  std::string detail;
};

// The file line by line, each split into its words.
class Lines {
 public:
  Lines(std::string_view text, int first_line) : text_(text), number_(first_line) {}

  bool AtEnd() const { return next_ >= text_.size(); }
  std::size_t offset() const { return next_; }
  std::string_view text() const { return text_; }
  int number() const { return number_; }

  // The next line's words; the line must end with a line feed.
  std::vector<std::string_view> Next(std::string_view what) {
    if (AtEnd())
      throw Truncated{"it ends where " + std::string(what) + " should follow"};
    const std::size_t end = text_.find('\n', next_);
    if (end == std::string_view::npos)
      throw Truncated{"its last line is cut off"};
    const std::string_view line = text_.substr(next_, end - next_);
    // Past the line feed, so that offset() gives the start of the next line, which the checksum
    // slices depend on.
    next_ = end + 1;
    ++number_;
    // The words are views into text_, valid as long as the caller's text is.
    std::vector<std::string_view> words;
    std::size_t from = 0;
    for (;;) {
      const std::size_t blank = line.find(' ', from);
      words.push_back(
          line.substr(from, blank == std::string_view::npos ? line.npos : blank - from));
      if (blank == std::string_view::npos)
        break;
      from = blank + 1;
    }
    // An empty word comes from a leading, trailing or doubled blank, or from an empty line. As
    // none gets through, the parser can read words[0] and a word's first character without a test.
    for (const std::string_view word : words) {
      if (word.empty())
        Fail("a blank too many");
    }
    return words;
  }

  // The first word of the next line, without taking it.
  std::string_view PeekWord() const {
    if (AtEnd())
      return {};
    const std::string_view rest = text_.substr(next_);
    return rest.substr(0, rest.find_first_of(" \n"));
  }

  // Reports the line last taken by Next. PeekWord does not move the number, so a check made after
  // a peek alone would name the line before.
  [[noreturn]] void Fail(const std::string& what) const {
    throw Damaged{"line " + std::to_string(number_) + ": " + what};
  }

 private:
  std::string_view text_;
  std::size_t next_ = 0;
  int number_;  // the line before the text's first
};

// Its reading methods return a checked value or throw, so Game uses each result without testing
// it.
class Parser {
 public:
  Parser(std::string_view text, ReplayForm form, int first_line, int format)
      : lines_(text, first_line), form_(form), format_(format) {}

  // The full form's games fill the text; the compact form's end where its
  // "check" line stands.
  Replay Read() {
    Replay replay;
    // In the full form "check" has no such meaning: Game then fails, as it expects "game".
    while (!lines_.AtEnd() && !(form_ == ReplayForm::kCompact && lines_.PeekWord() == "check"))
      replay.games.push_back(Game(static_cast<int>(replay.games.size()) + 1));
    return replay;
  }
  std::size_t offset() const { return lines_.offset(); }

 private:
  using Words = std::vector<std::string_view>;

  // `count` includes the keyword: Expect("options", 5) asks for four words after it. The caller
  // may then index up to count - 1.
  Words Expect(std::string_view keyword, std::size_t count) {
    Words words = lines_.Next("a \"" + std::string(keyword) + "\" line");
    if (words[0] != keyword)
      lines_.Fail("\"" + std::string(keyword) + "\" expected, not \"" + std::string(words[0]) +
                  "\"");
    if (words.size() != count)
      lines_.Fail("\"" + std::string(keyword) + "\" takes " + std::to_string(count - 1) + " words");
    return words;
  }

  void Word(std::string_view word, std::string_view expected) {
    if (word != expected)
      lines_.Fail("\"" + std::string(expected) + "\" expected");
  }

  // Takes the whole word or fails: "12x" leaves `end` before the word's end. The sign test matters
  // for "-0", which would parse as 0 and pass a lower limit of 0. The limits in the message are
  // decimal even when the word is read as hexadecimal.
  template <typename T>
  T Number(std::string_view word, T least, T most, int base = 10) {
    T value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (error != std::errc() || end != word.data() + word.size() || word[0] == '-' ||
        word[0] == '+' || value < least || value > most)
      lines_.Fail("\"" + std::string(word) + "\" is not a number from " + std::to_string(least) +
                  " to " + std::to_string(most));
    return value;
  }

  // Number alone would take a shorter word. The limits span all 64-bit values, so the range itself
  // refuses nothing.
  std::uint64_t Digest(std::string_view word) {
    if (word.size() != 16)
      lines_.Fail("a digest has 16 hex digits");
    return Number<std::uint64_t>(word, 0, ~std::uint64_t{0}, 16);
  }

  // Once the length is known to be 3, the code is two characters, and 255 is the most two hex
  // digits can give.
  Key KeyOf(std::string_view word) {
    if (word.size() != 3 || (word[0] != 'c' && word[0] != 's'))
      lines_.Fail("\"" + std::string(word) + "\" is not a key");
    return Key{word[0] == 's', Number<std::uint8_t>(word.substr(1), 0, 255, 16)};
  }

  bool OneOf(std::string_view word, std::string_view yes, std::string_view no) {
    if (word != yes && word != no)
      lines_.Fail("\"" + std::string(yes) + "\" or \"" + std::string(no) + "\" expected");
    return word == yes;
  }

  RecordedGame Game(int number) {
    // Taken before the "game" line is read, as the checksum covers that line too.
    const std::size_t start = lines_.offset();
    Expect("game", 1);
    RecordedGame game;
    // Kept with the game so that FormatOf can write the same version line again.
    game.format = format_;
    CarriedState& c = game.carried;

    Words w = Expect("options", 5);
    Word(w[1], "fps");
    game.frames_per_second = Number(w[2], 0, 1000);
    Word(w[3], "alt-keys");
    game.alt_keys = OneOf(w[4], "on", "off");

    game.seconds = Number(Expect("seconds", 2)[1], 0, 59);

    w = Expect("screen", 9);
    c.width = Number(w[1], 40, 80);
    // The range above would let a width such as 60 through.
    if (c.width != 40 && c.width != 80)
      lines_.Fail("the screen is 40 or 80 columns wide");
    Word(w[2], "colour");
    c.foreground = Number(w[3], 0, 31);
    c.background = Number(w[4], 0, 7);
    Word(w[5], "cursor");
    c.cursor_row = Number(w[6], 1, Screen::kRows);
    // The column may be one past the last, 81 on a screen 80 wide. This limit needs the width read
    // above.
    c.cursor_col = Number(w[7], 1, c.width + 1);
    c.cursor_visible = OneOf(w[8], "shown", "hidden");

    w = Expect("music", 6);
    c.music.foreground = OneOf(w[1], "foreground", "background");
    Word(w[2], "octave");
    c.music.octave = Number(w[3], 0, 6);
    Word(w[4], "length");
    c.music.length = Number(w[5], 1, 64);

    c.random = Number<std::uint32_t>(Expect("random", 2)[1], 0, 0xFFFFFF, 16);

    w = Expect("traps", 7);
    Word(w[1], "on");
    c.keyboard.on = Number<std::uint16_t>(w[2], 0, kTrapBits, 16);
    Word(w[3], "held");
    c.keyboard.held = Number<std::uint16_t>(w[4], 0, kTrapBits, 16);
    Word(w[5], "bound");
    c.keyboard.bound = Number<std::uint16_t>(w[6], 0, kTrapBits, 16);
    // The range keeps out bits 14 and 15 but not bit 0: "0001" is below 0x3FFE, yet 1 & ~0x3FFE is
    // 1, and it is refused here.
    if ((c.keyboard.on | c.keyboard.held | c.keyboard.bound) & ~kTrapBits)
      lines_.Fail("a trap past 13");

    // Read with Next instead of Expect because the number of words varies, from the keyword alone
    // up to 14.
    w = lines_.Next("the remembered presses");
    if (w[0] != "remembered" || w.size() > 14)
      lines_.Fail("\"remembered\" and at most 13 traps expected");
    // One bit for each trap met: trap 3 sets 0x0008, and a second 3 finds it set.
    std::uint16_t seen = 0;
    for (std::size_t i = 1; i < w.size(); ++i) {
      const int trap = Number(w[i], 1, 13);
      if (seen & (1u << trap))
        lines_.Fail("a trap remembered twice");
      seen = static_cast<std::uint16_t>(seen | (1u << trap));
      c.keyboard.remembered.push_back(trap);
    }

    w = lines_.Next("the buffered keys");
    if (w[0] != "buffered" || w.size() > 16)
      lines_.Fail("\"buffered\" and at most 15 keys expected");
    // Unlike a remembered trap, the same key may stand here more than once.
    for (std::size_t i = 1; i < w.size(); ++i)
      c.keyboard.buffered.push_back(KeyOf(w[i]));

    // Fields, and likewise keys and frames, may be absent. Each loop ends at the first line with
    // another keyword and leaves it untaken for the Expect that follows.
    while (lines_.PeekWord() == "field") {
      w = Expect("field", 3);
      for (const char ch : w[1]) {
        if (!((ch >= 'a' && ch <= 'z') || ch == '_'))
          lines_.Fail("a field's name is lower case letters and '_'");
      }
      // A value is "f" or "x" and hex digits; a control character in it
      // would not read back as written.
      for (const char ch : w[2]) {
        if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')))
          lines_.Fail("a field's value is lower case letters and digits");
      }
      game.fields.push_back(RecordedField{std::string(w[1]), std::string(w[2])});
    }

    while (lines_.PeekWord() == "key") {
      w = Expect("key", 4);
      RecordedKey key;
      // Both limits must have the same type for T to be deduced, hence 0L beside the long
      // kMostSteps.
      key.position.step = Number(w[1], 0L, kMostSteps);
      if (w[2] == "b") {
        key.position.site = KeySite::kBoundary;
      } else if (w[2] == "w") {
        key.position.site = KeySite::kWait;
      } else if (w[2] == "f") {
        key.position.site = KeySite::kFrame;
      } else {
        lines_.Fail("a key's place is b, w or f");
      }
      key.key = KeyOf(w[3]);
      // Steps may not go back, nor may places within a step, in the order of KeySite's values.
      // After a key at step 12, one at step 11 is refused, while another at the same step and
      // place is accepted. RecordedFeed looks only at its next key, so one out of order would hold
      // up all those behind it.
      if (!game.keys.empty()) {
        const KeyPosition last = game.keys.back().position;
        if (key.position.step < last.step ||
            (key.position.step == last.step && key.position.site < last.site))
          lines_.Fail("a key out of order");
      }
      game.keys.push_back(key);
    }

    if (form_ == ReplayForm::kCompact) {
      // The compact form gives just this count, and frame_digests stays empty.
      game.frames = Number(Expect("frames", 2)[1], 0L, kMostSteps);
    } else {
      while (lines_.PeekWord() == "frame")
        game.frame_digests.push_back(Digest(Expect("frame", 2)[1]));
    }

    game.game_over_digest = Digest(Expect("over", 2)[1]);
    w = Expect("tones", 3);
    game.tones = Number(w[1], 0L, kMostSteps);
    game.tone_digest = Digest(w[2]);
    game.score = Number(Expect("score", 2)[1], 0L, kMostScore);
    if (form_ == ReplayForm::kCompact)
      return game;  // one checksum over the whole text instead

    // Must be taken before the "end" line is read, so that start to end is exactly the section
    // WriteReplay hashed.
    const std::size_t end = lines_.offset();
    w = lines_.Next("the game's \"end\" line");
    if (w[0] != "end" || w.size() != 2)
      lines_.Fail("\"end\" and the game's checksum expected");
    const std::uint64_t checksum = Digest(w[1]);
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Under the fuzzer a mutated game goes on to be replayed: a checksum
    // it cannot forge would stop nearly every input here.
    if (checksum != Checksum(lines_.text().substr(start, end - start)))
      throw Damaged{"game " + std::to_string(number) + " does not match its checksum"};
#else
    (void)checksum;
    (void)number;
    (void)start;
    (void)end;
#endif
    return game;
  }

  Lines lines_;
  ReplayForm form_;
  int format_;
};

}  // namespace

// One version line serves the whole file, so the games of a replay must share a format; those read
// from one text do. With no game to ask, the current version is used.
int FormatOf(const Replay& replay) {
  return replay.games.empty() ? kReplayVersion : replay.games.front().format;
}

std::string WriteReplay(const Replay& replay) {
  std::string out = std::string(kMagic) + " " + std::to_string(FormatOf(replay)) + "\n";
  for (const RecordedGame& game : replay.games) {
    const std::string section = GameSection(game, ReplayForm::kFull);
    // The "end" line is added after hashing and is not part of its own checksum.
    out += section + "end " + Hex(Checksum(section), 16) + "\n";
  }
  return out;
}

ReplayReading ReadReplay(std::string_view text) {
  // What follows reads views into `plain`, so it lives to the end.
  std::string plain;
  text = PlainLineEnds(text, plain);
  // The blank keeps a longer word that merely begins with the magic from matching.
  if (text.starts_with(std::string(kCompactMagic) + " "))
    return ReadCompactReplay(text);
  std::string_view games;
  int format = 0;
  ReplayReading reading = ReadVersionLine(text, kMagic, games, format);
  if (reading.problem != ReplayProblem::kNone)
    return reading;
  // No end is asked for, because the full form's games must fill the text.
  return ReadGames(games, ReplayForm::kFull, 1, nullptr, format);
}

// Sets `rest` and `format` only when it reports no problem, so callers must look at the problem
// first.
ReplayReading ReadVersionLine(std::string_view text, std::string_view magic, std::string_view& rest,
                              int& format) {
  ReplayReading reading;
  const std::size_t first_end = text.find('\n');
  // Without a line feed this is the whole text, which is still tested for its magic and version
  // below.
  const std::string_view first = text.substr(0, first_end);
  if (!first.starts_with(std::string(magic) + " ")) {
    reading.problem = ReplayProblem::kNotAReplay;
    return reading;
  }
  const std::string_view version = first.substr(magic.size() + 1);
  int number = 0;
  const auto [end, error] =
      std::from_chars(version.data(), version.data() + version.size(), number);
  // A number too large for an int, such as 99999999999, counts as newer too, though it cannot be
  // compared. version[0] is read only after a successful parse, when there is at least one
  // character.
  if (error == std::errc::result_out_of_range ||
      (error == std::errc() && end == version.data() + version.size() && number > kReplayVersion &&
       version[0] != '-' && version[0] != '+')) {
    reading.problem = ReplayProblem::kNewerVersion;
    reading.detail = std::string(version);
    return reading;
  }
  // Refuses an empty version, 0 and a number with something after it, such as "1x".
  if (error != std::errc() || end != version.data() + version.size() || number < 1) {
    reading.problem = ReplayProblem::kDamaged;
    reading.detail = "line 1: no version of the format";
    return reading;
  }
  // Comes last, so that another kind of file or a newer version is named as such even when it has
  // no line feed.
  if (first_end == std::string_view::npos) {
    reading.problem = ReplayProblem::kTruncated;
    reading.detail = "its first line is cut off";
    return reading;
  }
  rest = text.substr(first_end + 1);
  format = number;
  return reading;
}

ReplayReading ReadGames(std::string_view text, ReplayForm form, int first_line, std::size_t* end,
                        int format) {
  ReplayReading reading;
  Parser parser(text, form, first_line, format);
  try {
    // When Read throws, this assignment does not happen: the games parsed before the fault are
    // dropped, and *end keeps its value.
    reading.replay = parser.Read();
    if (end != nullptr)
      *end = parser.offset();
  } catch (const Damaged& damaged) {
    reading.problem = ReplayProblem::kDamaged;
    reading.detail = damaged.detail;
  } catch (const Truncated& truncated) {
    reading.problem = ReplayProblem::kTruncated;
    reading.detail = truncated.detail;
  }
  return reading;
}

std::string DescribeProblem(const ReplayReading& reading, std::string_view name) {
  const std::string file(name);
  // For truncated and damaged texts the detail reads on after the colon; for a newer version it is
  // just the version as written in the text.
  switch (reading.problem) {
    case ReplayProblem::kNone:
      return file + " is a replay";
    case ReplayProblem::kNotAReplay:
      return file + " is not a replay file";
    case ReplayProblem::kNewerVersion:
      return file + " is a replay of a newer version (format " + reading.detail +
             "; this program reads formats 1 to " + std::to_string(kReplayVersion) + ")";
    case ReplayProblem::kTruncated:
      return file + " is truncated: " + reading.detail;
    case ReplayProblem::kDamaged:
      return file + " is damaged: " + reading.detail;
  }
  return file + " cannot be read";
}

}  // namespace korvand::platform

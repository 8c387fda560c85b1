// Replays shared as links: a link read back to the games it was made from
// and verified; a link changed, cut, of a newer format or too large is
// refused for what it is, and one whose games or start are not as the
// program makes them is never "verified".
#include <gtest/gtest.h>

#include <string>

#include "app/link/base64url.h"
#include "app/link/replay_link.h"
#include "app/run/shared_check.h"
#include "platform/replay_compact.h"
#include "platform/replay_digest.h"
#include "tests/app/replay/recorded_run.h"
#include "tests/support/replay_text.h"

namespace korvand::testing {
namespace {

using test_support::Rechecked;
using test_support::Replaced;

using link::LinkReading;
using link::ReadReplayLink;
using platform::Replay;

constexpr char kAddress[] = "https://korvand.example/play/";

// One game, steered and fired at, answered "n".
Replay OneGame() {
  const std::vector<platform::RecordedGame> games = GunnerGames("x", {"n\r"}, [](RecordedRun& run) {
    run.host.PressAt(20 * kSecond, platform::keys::kLeft);
    run.host.PressAt(24 * kSecond, platform::keys::kUp);
  });
  // An EXPECT, because gtest's fatal ASSERT_ macros can only return from a void function; the
  // tests index games[0] relying on this count.
  EXPECT_EQ(games.size(), 1u);
  return Replay{games};
}

// Empty for no lines, so a missing verdict fails the comparison instead of calling back() on an
// empty vector.
std::string LastLine(const std::vector<std::string>& lines) {
  return lines.empty() ? "" : lines.back();
}

// The compact text in a link keeps a frame count and no frame digests, so the replay read back
// does not equal the recorded one as a whole; it is compared part by part, and then as text.
TEST(ReplayLink, AGameReadBackFromItsLinkIsVerified) {
  const Replay game = OneGame();
  const std::string address = link::MakeReplayLink(game, kAddress);
  ASSERT_TRUE(address.starts_with(std::string(kAddress) + "#replay=")) << address;
  EXPECT_TRUE(link::IsReplayLink(address));
  EXPECT_LT(address.size(), 1000u) << "a one-game link is a few hundred bytes";
  std::printf("a one-game link of %zu keys: %zu bytes (the compact text %zu, the full %zu)\n",
              game.games[0].keys.size(), address.size(), platform::WriteCompactReplay(game).size(),
              platform::WriteReplay(game).size());

  const LinkReading reading = ReadReplayLink(address);
  ASSERT_TRUE(reading.replay) << reading.problem;
  ASSERT_EQ(reading.replay->games.size(), 1u);
  EXPECT_EQ(reading.replay->games[0].keys, game.games[0].keys);
  EXPECT_EQ(reading.replay->games[0].carried, game.games[0].carried);
  // The recorded game counts its digests through RecordedFrames, while the one read back has the
  // number in `frames`.
  EXPECT_EQ(reading.replay->games[0].frames, platform::RecordedFrames(game.games[0]));
  EXPECT_EQ(reading.text, platform::WriteCompactReplay(game));

  const run::SharedCheck check = run::CheckShared(*reading.replay);
  EXPECT_TRUE(check.Verified());
  const std::vector<std::string> lines = run::SharedCheckLines(check);
  // One line for the game, one for the starts, then the verdict; the count is asserted first
  // because the lines are indexed below.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "game 1: score " + std::to_string(game.games[0].score) + " in " +
                          std::to_string(platform::RecordedFrames(game.games[0])) +
                          " frames: as recorded");
  EXPECT_EQ(lines[1], "every game starts as the program starts it");
  EXPECT_EQ(lines[2], "verified");
  // The fragment alone is the same link.
  EXPECT_EQ(ReadReplayLink(address.substr(address.find('#'))).replay, reading.replay);
}

// Every change to what a link holds is refused or told, never "verified".
TEST(ReplayLink, ALinkWithAKeyChangedIsNeverVerified) {
  const Replay game = OneGame();
  const std::string text = platform::WriteCompactReplay(game);
  const std::size_t fire = text.find(" s44\n");
  ASSERT_NE(fire, std::string::npos);
  // The line runs from just after the previous newline through its own: fire + 5 takes in the five
  // characters of the match, so replacing key_line with nothing leaves no blank line behind.
  const std::size_t line = text.rfind('\n', fire) + 1;
  const std::string key_line = text.substr(line, fire + 5 - line);
  // The digits between "key " and the next space: in a line "key 120 s44" that space is at 7, so
  // substr(4, 3) gives 120.
  const std::string step = key_line.substr(4, key_line.find(' ', 4) - 4);
  struct Change {
    const char* what;
    std::string text;
  };
  // The newline before "score " keeps the search off the "field score" line, and a 1 put before
  // the digits turns a score of 900 into 1900. The changed start must stay fifth, since the end of
  // the test takes it again as changes[4].
  const Change changes[] = {
      {"F10 made Left", Replaced(text, key_line, Replaced(key_line, " s44", " s4b"))},
      {"a key a step later",
       Replaced(text, key_line,
                Replaced(key_line, "key " + step, "key " + std::to_string(std::stol(step) + 1)))},
      {"a key dropped", Replaced(text, key_line, "")},
      {"the score raised", Replaced(text, "\nscore ", "\nscore 1")},
      {"the first game's start otherwise",
       Replaced(text, "field score f00000000", "field score f447a0000")},
  };
  for (const Change& change : changes) {
    // A replacement that matched nothing would leave a good replay, and the refusals below would
    // then fail for a reason that has nothing to do with the reader.
    ASSERT_NE(change.text, text) << change.what;
    // As it would come: its check no longer matches.
    LinkReading reading = ReadReplayLink(link::LinkOfText(change.text, kAddress));
    EXPECT_FALSE(reading.replay) << change.what;
    EXPECT_EQ(reading.problem, "the link is damaged: it does not match its checksum")
        << change.what;
    // Made anew by hand over the change: it reads, and is told for what it is.
    reading = ReadReplayLink(link::LinkOfText(Rechecked(change.text), kAddress));
    ASSERT_TRUE(reading.replay) << change.what << ": " << reading.problem;
    // The checksum agrees with the changed text now, so the reader accepts it and only the check
    // of the games and their starts can tell the change.
    const run::SharedCheck check = run::CheckShared(*reading.replay);
    EXPECT_FALSE(check.Verified()) << change.what;
    EXPECT_EQ(LastLine(run::SharedCheckLines(check)), "not verified") << change.what;
  }
  // A first game that plays as recorded from a start no program makes.
  const LinkReading forged = ReadReplayLink(link::LinkOfText(Rechecked(changes[4].text), kAddress));
  ASSERT_TRUE(forged.replay);
  // The two halves of the check are separate: the game comes out as recorded even from this start,
  // so `starts` alone keeps the replay from being verified.
  const run::SharedCheck check = run::CheckShared(*forged.replay);
  EXPECT_TRUE(check.games.AsRecorded());
  EXPECT_FALSE(check.starts.made);
  EXPECT_EQ(run::SharedCheckLines(check)[1],
            "game 1 does not start as the program starts it: a fresh program starts with `field "
            "score f00000000` where the game has `field score f447a0000`");
}

// Takes the text by value, so the good link stays whole for the other cases; `at` must be inside
// it.
std::string WithAt(std::string text, std::size_t at, char c) {
  text[at] = c;
  return text;
}

struct BadLink {
  const char* what;
  std::string link;
  const char* problem;  // how the message begins
};

TEST(ReplayLink, NamesWhatIsWrongWithABadLink) {
  const Replay game = OneGame();
  const std::string text = platform::WriteCompactReplay(game);
  const std::string good = link::MakeReplayLink(game, kAddress);
  // The index of the first base64url letter, just after the fragment's name.
  const std::size_t payload = good.find('#') + std::string(link::kFragment).size();
  std::string flipped = good;
  // Flipping the lowest bit turns B into C but A into @, which is outside the alphabet. Which
  // message follows depends on the letter in the middle, so the case expects only the beginning
  // they share.
  flipped[payload + (good.size() - payload) / 2] ^= 0x01;  // one letter for another
  // The check line is not made anew for this text, so the case also shows that the version is
  // judged before the checksum.
  const std::string newer = Replaced(text, std::to_string(platform::kReplayVersion) + "\n",
                                     std::to_string(platform::kReplayVersion + 1) + "\n");
  // Each case should fail for one reason only. The extra "zz" is added to the decoded bytes and
  // encoded again, so every letter is still valid and the fault shows only on inflating. The text
  // over the cap is one repeated character, which deflates to a short link and so does not meet
  // the length limit first. The link that is too long is made of A, a valid letter, and passes the
  // limit by the length of what stands before the payload.
  const BadLink cases[] = {
      {"a letter not of base64url", WithAt(good, payload + 10, '%'),
       "the link is damaged: its replay has a character that is not of base64url"},
      {"padding", good + "==", "the link is damaged: its replay has a character"},
      {"base64's own letter", WithAt(good, payload + 3, '+'),
       "the link is damaged: its replay has a character"},
      {"one letter changed", flipped, "the link is damaged: "},
      {"bytes after its end",
       good.substr(0, payload) +
           link::EncodeBase64Url(*link::DecodeBase64Url(good.substr(payload)) + "zz"),
       "the link is damaged: its replay does not inflate"},
      {"a newer format", link::LinkOfText(newer, kAddress),
       "the link is a replay of a newer version"},
      {"a full replay", link::LinkOfText(platform::WriteReplay(game), kAddress),
       "the link is damaged: it holds no compact replay"},
      {"over the cap", link::LinkOfText(std::string(link::kMostInflatedBytes + 1, '\n'), kAddress),
       "the link is too large: its replay inflates to more than 1048576 bytes"},
      {"too long", std::string(kAddress) + "#replay=" + std::string(link::kMostLinkBytes, 'A'),
       "the link is too long"},
      {"nothing in it", std::string(kAddress) + "#replay=", "the link holds no replay"},
      {"no fragment", kAddress, "the link holds no replay"},
  };
  for (const BadLink& bad : cases) {
    const LinkReading reading = ReadReplayLink(bad.link);
    EXPECT_FALSE(reading.replay) << bad.what;
    EXPECT_TRUE(reading.problem.starts_with(bad.problem)) << bad.what << ": " << reading.problem;
  }
  // Up to the cap a text is read for what it is, not refused for its size.
  EXPECT_EQ(ReadReplayLink(link::LinkOfText(std::string(link::kMostInflatedBytes, '\n'), kAddress))
                .problem,
            "the link is damaged: it holds no compact replay");
}

// A link cut anywhere inside its payload says it is cut short.
TEST(ReplayLink, ALinkCutAnywhereIsCutShort) {
  const std::string good = link::MakeReplayLink(OneGame(), kAddress);
  const std::size_t payload = good.find('#') + std::string(link::kFragment).size();
  // Starts with one letter of payload, because a link with none gets another message, "the link
  // holds no replay". The lengths pass through every remainder by four, including a single letter
  // left over, which cannot encode a whole byte and must still be told as a cut.
  for (std::size_t length = payload + 1; length < good.size(); ++length) {
    const LinkReading reading = ReadReplayLink(good.substr(0, length));
    ASSERT_FALSE(reading.replay) << length;
    // An ASSERT, so that the first length that fails ends the loop instead of reporting one
    // failure for each length after it.
    ASSERT_EQ(reading.problem, "the link is cut short: its replay stops before its end")
        << "cut to " << length << " of " << good.size();
  }
}

TEST(ReplayLink, Base64UrlRoundTripsEveryByte) {
  std::string bytes;
  for (int i = 0; i < 256; ++i)
    bytes += static_cast<char>(i);
  // Lengths 0 to 7 meet every remainder by three at least twice, and so both kinds of short last
  // group as well as none.
  for (std::size_t length = 0; length <= 7; ++length) {
    const std::string some = bytes.substr(100, length);
    const std::string text = link::EncodeBase64Url(some);
    // Without padding the size is the bits divided by six, rounded up: 4 bytes are 32 bits, and
    // (32 + 5) / 6 gives 6 letters.
    EXPECT_EQ(text.size(), (length * 8 + 5) / 6) << length;
    EXPECT_EQ(link::DecodeBase64Url(text), some) << length;
  }
  // The bytes FB to FF begin with the six-bit values 62 and 63, written "-" and "_" here where
  // plain base64 has "+" and "/". The last two bytes make three letters and no padding.
  EXPECT_EQ(link::EncodeBase64Url(bytes.substr(0xFB, 5)), "-_z9_v8");
  EXPECT_EQ(link::DecodeBase64Url(link::EncodeBase64Url(bytes)), bytes);
  // Four letters are a valid length, so it is the "/" alone that is refused.
  EXPECT_EQ(link::DecodeBase64Url("ab/c"), std::nullopt);
}

}  // namespace
}  // namespace korvand::testing

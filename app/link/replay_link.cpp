/*
 * Packs a replay's compact text into a link by deflating it, encoding it and putting it after the
 * address and "#replay=". Reading undoes these steps in reverse and stops at the first that fails,
 * with a problem worded for the user. Sizes are bounded on the way in, both for the link and for
 * what it inflates to, since a short link can inflate to a very long text. Running out of memory
 * is thrown instead of being reported as a problem of the link.
 */
#include "app/link/replay_link.h"

#include <zlib.h>

#include <new>

#include "app/link/base64url.h"
#include "platform/replay_compact.h"

namespace korvand::link {

namespace {

constexpr int kRawDeflate = -15;  // a window of 32 KiB, no zlib header or trailer
constexpr int kMemoryLevel = 9;
constexpr std::string_view kName = "the link";

// `text` is given only once inflation succeeded, so the caller can still see what the link held.
LinkReading Problem(const std::string& what, std::string text = {}) {
  return LinkReading{
      .replay = std::nullopt, .text = std::move(text), .problem = std::string(kName) + " " + what};
}

std::string Deflated(std::string_view text) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kRawDeflate, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::bad_alloc();
  // With room for the worst case, a single deflate call with Z_FINISH completes the stream and no
  // output loop is needed.
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END)
    throw std::bad_alloc();  // deflateBound leaves room for the whole stream
  return out;
}

// kCutShort is kept apart from kDamaged because a link that lost its tail in copying deserves a
// different message from one with altered content.
enum class Inflation { kDone, kCutShort, kDamaged, kTooLarge };

// At most kMostInflatedBytes; more is refused as soon as it shows.
Inflation Inflate(std::string_view bytes, std::string& text) {
  z_stream stream{};
  if (inflateInit2(&stream, kRawDeflate) != Z_OK)
    throw std::bad_alloc();
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  // The one byte beyond the limit tells a text of exactly kMostInflatedBytes, which is accepted,
  // from a longer one, which reaches into that byte. It also caps the memory used, whatever the
  // stream would grow to.
  text.assign(kMostInflatedBytes + 1, '\0');
  stream.next_out = reinterpret_cast<Bytef*>(text.data());
  stream.avail_out = static_cast<uInt>(text.size());
  const int result = inflate(&stream, Z_FINISH);
  const std::size_t made = stream.total_out;
  const bool all_read = stream.avail_in == 0;
  inflateEnd(&stream);
  text.resize(made);
  if (made > kMostInflatedBytes)
    return Inflation::kTooLarge;
  // Bytes left after the stream's own end do not belong to it, so they count as damage.
  if (result == Z_STREAM_END)
    return all_read ? Inflation::kDone : Inflation::kDamaged;
  if (result == Z_MEM_ERROR)
    throw std::bad_alloc();
  // Z_BUF_ERROR with all the input read: the stream stops before its end.
  return result == Z_BUF_ERROR && all_read ? Inflation::kCutShort : Inflation::kDamaged;
}

}  // namespace

std::string MakeReplayLink(const platform::Replay& replay, std::string_view address) {
  return LinkOfText(platform::WriteCompactReplay(replay), address);
}

std::string LinkOfText(std::string_view text, std::string_view address) {
  return std::string(address) + std::string(kFragment) + EncodeBase64Url(Deflated(text));
}

// The fragment may stand anywhere, so a bare "#replay=..." without an address is a link too.
bool IsReplayLink(std::string_view text) {
  return text.find(kFragment) != std::string_view::npos;
}

LinkReading ReadReplayLink(std::string_view link) {
  // Checked first, so that no work is spent on an overlong link and its size fits zlib's uInt
  // counter.
  if (link.size() > kMostLinkBytes)
    return Problem("is too long: a link holds at most " + std::to_string(kMostLinkBytes) +
                   " characters");
  const std::size_t at = link.find(kFragment);
  if (at == std::string_view::npos)
    return Problem("holds no replay: it has no \"" + std::string(kFragment) + "\"");
  const std::string_view payload = link.substr(at + kFragment.size());
  if (payload.empty())
    return Problem("holds no replay: nothing follows \"" + std::string(kFragment) + "\"");
  const std::optional<std::string> bytes = DecodeBase64Url(payload);
  if (!bytes)
    return Problem("is damaged: its replay has a character that is not of base64url");
  std::string text;
  switch (Inflate(*bytes, text)) {
    case Inflation::kDone:
      break;
    case Inflation::kCutShort:
      return Problem("is cut short: its replay stops before its end");
    case Inflation::kDamaged:
      return Problem("is damaged: its replay does not inflate");
    case Inflation::kTooLarge:
      return Problem("is too large: its replay inflates to more than " +
                     std::to_string(kMostInflatedBytes) + " bytes");
  }
  // Only the compact form may go on to ReadReplay; the text is handed back with the problem.
  if (!text.starts_with(platform::kCompactMagic))
    return Problem("is damaged: it holds no compact replay", std::move(text));
  platform::ReplayReading reading = platform::ReadReplay(text);
  // The description is made for an empty name and loses its first character, because Problem puts
  // "the link" and a space in front. It must hold at least one character, or substr throws.
  if (!reading.replay)
    return Problem(platform::DescribeProblem(reading, "").substr(1), std::move(text));
  return LinkReading{.replay = std::move(reading.replay), .text = std::move(text), .problem = {}};
}

}  // namespace korvand::link

/*
 * Turns the text of a board's address and of a player's name into checked values, or into one
 * sentence in `why`. An address goes through its tests in order: length, characters, scheme, the
 * split into host, port and path, and last the rule for http, which needs the host. Nothing is
 * shared between calls, and `why` is written only when nothing is returned.
 */
#include "app/board/board_address.h"

#include <algorithm>
#include <cctype>

namespace korvand::board_client {

namespace {

constexpr std::size_t kLongestAddress = 2048;
constexpr std::size_t kLongestName = 16;

bool IsLoopbackV4(std::string_view host) {
  if (!host.starts_with("127."))
    return false;
  int parts = 0;
  std::size_t digits = 0;
  for (const char c : host) {
    if (c == '.') {
      if (digits == 0 || digits > 3)
        return false;
      ++parts;
      digits = 0;
    } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
      ++digits;
    } else {
      return false;
    }
  }
  return parts == 3 && digits > 0 && digits <= 3;
}

bool IsHostCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_';
}

}  // namespace

std::optional<BoardAddress> ParseBoardAddress(std::string_view text, std::string& why) {
  if (text.size() > kLongestAddress) {
    why = "the board's address is longer than 2048 characters";
    return std::nullopt;
  }
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned they fail the second.
    if (c <= ' ' || c >= 0x7f) {
      why = "the board's address holds a space or a character that is not printable ASCII";
      return std::nullopt;
    }
  }
  const bool secure = text.starts_with("https://");
  if (!secure && !text.starts_with("http://")) {
    why = "the board's address must start with https:// (or http:// on this machine)";
    return std::nullopt;
  }
  const std::string_view rest = text.substr(secure ? 8 : 7);
  const std::size_t end = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, end);
  const std::string_view path = end == std::string_view::npos ? "" : rest.substr(end);
  if (path.find_first_of("?#") != std::string_view::npos ||
      authority.find('@') != std::string_view::npos) {
    why = "the board's address is a server and a path, with no user, query or fragment";
    return std::nullopt;
  }
  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) {
      why = "the board's address has an unclosed '['";
      return std::nullopt;
    }
    // The brackets stay on the host: they choose the character set below, and "[::1]" is compared
    // with them.
    host = authority.substr(0, close + 1);
    port = authority.substr(close + 1);
  } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    // The colon stays on the port, so 2 to 6 characters below mean one to five digits: ":8461"
    // passes, and the lone ":" of "localhost:" does not.
    port = authority.substr(colon);
  }
  const bool host_ok =
      host.starts_with('[')
          ? host.find_first_not_of("[]0123456789abcdefABCDEF:.") == std::string_view::npos
          : !host.empty() && std::all_of(host.begin(), host.end(), IsHostCharacter);
  const bool port_ok =
      port.empty() || (port.size() >= 2 && port.size() <= 6 &&
                       port.substr(1).find_first_not_of("0123456789") == std::string_view::npos);
  if (!host_ok || !port_ok) {
    why = "the board's address names no server, or a port that is not a number";
    return std::nullopt;
  }
  BoardAddress address;
  address.local = host == "localhost" || host == "[::1]" || IsLoopbackV4(host);
  if (!secure && !address.local) {
    why = "a board that is not on this machine is reached only over https://, not http://";
    return std::nullopt;
  }
  address.url = std::string(text);
  // Callers append paths such as "/api/runs", and tokens are filed under this text, so an address
  // typed with and without a final '/' must come out the same.
  while (address.url.ends_with('/'))
    address.url.pop_back();
  return address;
}

std::optional<std::string> CheckedName(std::string_view text, std::string& why) {
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  // For "  Ann " first is 2 and last is 4, which gives three characters; text of spaces alone
  // becomes empty and is refused below.
  const std::string_view name =
      first == std::string_view::npos ? "" : text.substr(first, last - first + 1);
  const auto allowed = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == ' ' || c == '-' || c == '_' ||
           c == '.';
  };
  if (name.empty() || name.size() > kLongestName ||
      !std::all_of(name.begin(), name.end(), allowed)) {
    why = "a board's name is 1 to 16 ASCII letters, digits, spaces, '-', '_' or '.'";
    return std::nullopt;
  }
  return std::string(name);
}

}  // namespace korvand::board_client

/*
 * Draws random identifiers from the kernel and hashes text with OpenSSL, both given in hex; a
 * failure of either throws instead of returning a partial value.
 */
#include "board/secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace korvand::board {

namespace {

std::string Hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    // The high half goes first: byte 0x3f gives "3f".
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

}  // namespace

std::string RandomId() {
  unsigned char bytes[16];
  std::size_t got = 0;
  // getrandom may be interrupted or give fewer bytes than asked, so the loop goes on from got
  // until all 16 are there.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      throw std::runtime_error("the kernel's random generator does not answer");
    got += static_cast<std::size_t>(n);
  }
  return Hex(bytes, sizeof bytes);
}

std::string Sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return Hex(digest, size);
}

bool SameSecret(std::string_view a, std::string_view b) {
  // The sizes are compared first, since CRYPTO_memcmp reads a.size() bytes of both.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace korvand::board

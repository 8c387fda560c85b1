// POST of a JSON body to a board, through libcurl found at run time: only a
// player who uses a board loads it, and a build without its headers still
// builds and says that boards are unavailable.
#pragma once

#include <memory>
#include <string>

namespace korvand::board_client {

struct HttpReply {
  long status = 0;      // 0: no answer (not reached, timed out, not HTTP)
  std::string body;     // at most 64 KiB of it
  std::string failure;  // with status 0: why, in words
};

class BoardHttp {
 public:
  // Loaded once, on the thread that starts the run; nullptr with `why`
  // set ("boards are unavailable: ...") where libcurl is missing.
  [[nodiscard]] static std::shared_ptr<BoardHttp> Load(std::string& why);

  // `url` is the board's address and the path; each request is bounded by
  // `timeout_ms` in all, redirects are not followed, and only http and
  // https are spoken. Safe from several threads, one request each.
  [[nodiscard]] HttpReply Post(const std::string& url, const std::string& json,
                               long timeout_ms) const;

  struct Api;
  explicit BoardHttp(std::unique_ptr<Api> api);
  ~BoardHttp();
  BoardHttp(const BoardHttp&) = delete;
  BoardHttp& operator=(const BoardHttp&) = delete;

 private:
  std::unique_ptr<Api> api_;
};

}  // namespace korvand::board_client

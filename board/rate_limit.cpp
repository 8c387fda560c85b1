/*
 * Keeps, for each hashed address, the times of the requests it admitted in the last minute, and
 * admits another while fewer than the limit remain.
 */
#include "board/rate_limit.h"

#include "board/secrets.h"

namespace korvand::board {

namespace {
constexpr Micros kWindow = 60'000'000;
}

RateLimit::RateLimit(std::int64_t per_minute) : per_minute_(per_minute), key_(RandomId()) {}

bool RateLimit::Allow(const std::string& address, Micros now) {
  const std::string hashed = Sha256Hex(key_ + '\n' + address);
  std::lock_guard lock(mutex_);
  if (now - last_sweep_ > kWindow) {
    // Forget every address whose last request left the window.
    for (auto it = seen_.begin(); it != seen_.end();) {
      if (it->second.empty() || now - it->second.back() >= kWindow)
        it = seen_.erase(it);
      else
        ++it;
    }
    last_sweep_ = now;
  }
  std::deque<Micros>& times = seen_[hashed];
  while (!times.empty() && now - times.front() >= kWindow)
    times.pop_front();
  // A refused request is not recorded: with a limit of 2 and requests at 0, 10 and 20 s, the third
  // is refused and one at 60 s passes.
  if (static_cast<std::int64_t>(times.size()) >= per_minute_)
    return false;
  times.push_back(now);
  return true;
}

}  // namespace korvand::board

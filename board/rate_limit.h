// At most so many requests a minute from one address. Addresses are kept
// only hashed with a key made at start-up, and only for the minute.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "board/clock.h"

namespace korvand::board {

class RateLimit {
 public:
  explicit RateLimit(std::int64_t per_minute);
  // Counts one request from `address` at `now`; false when it is over the limit.
  bool Allow(const std::string& address, Micros now);

 private:
  std::int64_t per_minute_;
  std::string key_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<Micros>> seen_;
  Micros last_sweep_ = 0;
};

}  // namespace korvand::board

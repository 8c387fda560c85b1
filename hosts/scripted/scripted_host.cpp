/*
 * Simulates a host without real time or input. The clock moves in Wait alone, straight to the next
 * timed key or the deadline. Timed and frame keys join one ready queue when due, and TakeKey
 * empties it from the front.
 */
#include "hosts/scripted/scripted_host.h"

#include <algorithm>

namespace korvand::hosts {

namespace {
constexpr Micros kDay = Micros{24} * 60 * 60 * 1'000'000;
}

ScriptedHost::ScriptedHost(Micros time_of_day) : start_time_of_day_(time_of_day) {}

void ScriptedHost::PressAt(Micros time, Key key) {
  // Inserting after equal times keeps the order of the calls, which TypeAt needs for its text.
  auto later = std::upper_bound(timed_.begin(), timed_.end(), time,
                                [](Micros t, const Timed& e) { return t < e.time; });
  timed_.insert(later, Timed{time, key});
}

void ScriptedHost::PressAtFrame(long frame, Key key) {
  framed_.push_back(Framed{frame, key});
}

void ScriptedHost::Press(Key key) {
  ready_.push_back(key);
}

void ScriptedHost::TypeAt(Micros time, std::string_view text) {
  for (char c : text)
    PressAt(time, Key::Char(static_cast<std::uint8_t>(c)));
}

void ScriptedHost::Present(const Screen& screen) {
  ++presents_;
  if (record_screens_)
    shown_.push_back(Shown{now_, frame_, screen});
}

void ScriptedHost::Wait(Micros deadline) {
  ++waits_;
  if (!ready_.empty())
    return;
  if (!timed_.empty() && timed_.front().time <= deadline) {
    // An overdue key must not turn the clock back: at 500 with a key for 300, it stays 500.
    now_ = std::max(now_, timed_.front().time);
    return;
  }
  if (deadline == platform::kForever)
    throw ScriptEnded{};
  now_ = std::max(now_, deadline);
}

std::optional<Key> ScriptedHost::TakeKey() {
  // Ready keys go first; a due timed key joins once they are gone.
  if (ready_.empty() && !timed_.empty() && timed_.front().time <= now_) {
    ready_.push_back(timed_.front().key);
    timed_.erase(timed_.begin());
  }
  if (ready_.empty())
    return std::nullopt;
  Key key = ready_.front();
  ready_.pop_front();
  return key;
}

Micros ScriptedHost::TimeOfDay() {
  // Wraps at midnight: 23:59:59 plus two seconds gives 00:00:01.
  return (start_time_of_day_ + now_) % kDay;
}

void ScriptedHost::FrameBegins(long frame) {
  frame_ = frame;
  if (frame_hook_)
    frame_hook_(frame);
  // The hook has run by now, so keys it pressed come ahead of these.
  for (auto it = framed_.begin(); it != framed_.end();) {
    if (it->frame == frame) {
      ready_.push_back(it->key);
      it = framed_.erase(it);
    } else {
      ++it;
    }
  }
}

void ScriptedHost::StepBoundary() {
  if (boundary_hook_)
    boundary_hook_();
}

void ScriptedHost::GameOverShown(float score) {
  ++game_overs_shown_;
  if (game_over_hook_)
    game_over_hook_(score);
}

}  // namespace korvand::hosts

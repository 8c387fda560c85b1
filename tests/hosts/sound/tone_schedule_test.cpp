#include "hosts/sound/tone_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace korvand::hosts {
namespace {

using platform::Micros;
using platform::Tone;

// Tones numbered by their start, so that order and identity can be read back.
Tone Numbered(std::uint64_t n) {
  return Tone{static_cast<Micros>(n), 1, 440};
}

std::vector<Micros> TakeAll(ToneSchedule& schedule) {
  std::vector<Micros> starts;
  while (const Tone* tone = schedule.Front()) {
    starts.push_back(tone->start);
    schedule.Pop();
  }
  return starts;
}

TEST(ToneSchedule, HandsOverInOrder) {
  ToneSchedule schedule;
  EXPECT_EQ(schedule.Front(), nullptr);
  for (std::uint64_t n = 0; n < 5; ++n) {
    ASSERT_TRUE(schedule.Append(Numbered(n)));
  }
  EXPECT_EQ(TakeAll(schedule), (std::vector<Micros>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(schedule.TakeStop());
}

TEST(ToneSchedule, ClearVoidsWhatCameBeforeItOnly) {
  ToneSchedule schedule;
  ASSERT_TRUE(schedule.Append(Numbered(0)));
  ASSERT_TRUE(schedule.Append(Numbered(1)));
  schedule.Clear(777);
  ASSERT_TRUE(schedule.Append(Numbered(2)));
  EXPECT_EQ(schedule.TakeStop(), Micros{777});
  EXPECT_FALSE(schedule.TakeStop()) << "a stop is taken once";
  EXPECT_EQ(TakeAll(schedule), (std::vector<Micros>{2}));
}

TEST(ToneSchedule, ClearWithATakenToneStillReportsTheStop) {
  // The callback holds a tone it already took: only the stop can end it.
  ToneSchedule schedule;
  ASSERT_TRUE(schedule.Append(Numbered(0)));
  ASSERT_EQ(TakeAll(schedule).size(), 1u);
  schedule.Clear(5);
  EXPECT_EQ(schedule.TakeStop(), Micros{5});
}

TEST(ToneSchedule, FullRingRefusesUntilTonesAreTakenOrVoided) {
  ToneSchedule schedule;
  for (std::uint64_t n = 0; n < ToneSchedule::kCapacity; ++n) {
    ASSERT_TRUE(schedule.Append(Numbered(n)));
  }
  EXPECT_FALSE(schedule.Append(Numbered(9999)));
  schedule.Pop();
  EXPECT_TRUE(schedule.Append(Numbered(ToneSchedule::kCapacity)));
  EXPECT_FALSE(schedule.Append(Numbered(9999)));
  schedule.Clear(0);
  ASSERT_TRUE(schedule.TakeStop());
  for (std::uint64_t n = 0; n < ToneSchedule::kCapacity; ++n) {
    ASSERT_TRUE(schedule.Append(Numbered(n))) << "slot " << n << " was not freed";
  }
}

// The game thread appends and clears while the callback takes, as they run
// in the program; under the sanitizers this also checks the memory order.
TEST(ToneSchedule, HandsOverBetweenThreadsWithoutLossOrDisorder) {
  constexpr std::uint64_t kTones = 200'000;
  constexpr std::uint64_t kClearEvery = 997;
  ToneSchedule schedule;
  std::atomic<bool> done{false};
  std::vector<std::uint64_t> refused;

  std::thread game([&] {
    for (std::uint64_t n = 0; n < kTones; ++n) {
      if (!schedule.Append(Numbered(n))) {
        refused.push_back(n);
      }
      // The stop's time says how many tones it voids.
      if (n % kClearEvery == kClearEvery - 1) {
        schedule.Clear(static_cast<Micros>(n + 1));
      }
    }
    done.store(true);
  });

  std::vector<Micros> taken;
  Micros voided_below = 0;
  bool order_kept = true;
  bool void_tone_taken = false;
  for (;;) {
    const bool finished = done.load();
    if (const auto stop = schedule.TakeStop()) {
      voided_below = *stop;
    }
    while (const Tone* tone = schedule.Front()) {
      if (!taken.empty() && tone->start <= taken.back()) {
        order_kept = false;
      }
      // A stop may be taken a little late, but once taken nothing before it comes.
      if (tone->start < voided_below) {
        void_tone_taken = true;
      }
      taken.push_back(tone->start);
      schedule.Pop();
    }
    if (finished && schedule.Front() == nullptr) {
      break;
    }
  }
  game.join();

  EXPECT_TRUE(order_kept);
  EXPECT_FALSE(void_tone_taken);
  // Everything after the last stop arrives unless the ring was full.
  const std::uint64_t last_clear = (kTones / kClearEvery) * kClearEvery;
  std::uint64_t expected = 0;
  for (std::uint64_t n = last_clear; n < kTones; ++n) {
    if (std::find(refused.begin(), refused.end(), n) == refused.end()) {
      ++expected;
    }
  }
  std::uint64_t after_last_clear = 0;
  for (Micros start : taken) {
    if (start >= static_cast<Micros>(last_clear)) {
      ++after_last_clear;
    }
  }
  EXPECT_EQ(after_last_clear, expected);
  EXPECT_LE(taken.size() + refused.size(), kTones);
}

}  // namespace
}  // namespace korvand::hosts

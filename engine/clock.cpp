/*
 * Keeps the clocks playing on a thread in a doubly linked list whose newest end answers
 * PlayingFrame, and turns system time into local 100 ns ticks.
 */
#include "engine/clock.h"

#include <ctime>

namespace engine {

namespace {
thread_local PlayingClock* newestClock = nullptr;
}  // namespace

std::optional<std::uint64_t> PlayingFrame() {
  if (!newestClock) return std::nullopt;
  return newestClock->clock_.frame;
}

PlayingClock::PlayingClock(const SimClock& clock) : clock_(clock), older_(newestClock) {
  if (older_) older_->newer_ = this;
  newestClock = this;
}

PlayingClock::~PlayingClock() {
  // Only the newest clock has no newer neighbour, so only it moves the head back to an older one.
  if (newer_) newer_->older_ = older_;
  else newestClock = older_;
  if (older_) older_->newer_ = newer_;
}

WallTicks WallClock::SystemNow() {
  auto now = std::chrono::system_clock::now();
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&secs, &local);
  return kUnixEpochTicks + micros * 10 + WallTicks(local.tm_gmtoff) * kTicksPerSecond;
}

}  // namespace engine

#include "engine/clock.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace engine {

namespace {
/// Worlds may end in any order, so the newest living one is the last here.
thread_local std::vector<const SimClock*> playingClocks;
}  // namespace

std::optional<std::uint64_t> PlayingFrame() {
  if (playingClocks.empty()) return std::nullopt;
  return playingClocks.back()->frame;
}

PlayingClock::PlayingClock(const SimClock& clock) : clock_(clock) { playingClocks.push_back(&clock_); }

PlayingClock::~PlayingClock() {
  const auto it = std::find(playingClocks.rbegin(), playingClocks.rend(), &clock_);
  if (it != playingClocks.rend()) playingClocks.erase(std::next(it).base());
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

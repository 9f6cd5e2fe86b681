#include "engine/clock.h"

#include <ctime>

namespace engine {

WallTicks WallClock::SystemNow() {
  auto now = std::chrono::system_clock::now();
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&secs, &local);
  return kUnixEpochTicks + micros * 10 + WallTicks(local.tm_gmtoff) * kTicksPerSecond;
}

}  // namespace engine

#include "window/frame_pacer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/clock.h"

namespace window {

WallClock WallClock::Steady() {
  // The engine's stopwatch, uninjected: the machine's monotonic clock.
  return WallClock{[] { return double(engine::Stopwatch{}.NowNanos()) / 1e9; },
                   [](double seconds) {
                     if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
                   }};
}

FramePacer::FramePacer(double step, WallClock clock) : step_(step > 0 ? step : 1.0 / 60), clock_(std::move(clock)) {}

void FramePacer::Catch() {
  const double now = clock_.now();
  if (!started_) {
    started_ = true;
    last_ = now;
  }
  owed_ = std::min(kMostOwed, owed_ + std::max(0.0, now - last_));
  last_ = now;
}

void FramePacer::BeforeStep(const std::function<void()>& draw) {
  Catch();
  // Behind by a step or more: play on undrawn, but not for ever.
  if (owed_ < step_ || ++undrawn_ > kMostStepsUndrawn) {
    undrawn_ = 0;
    if (draw) draw();
    ++drawn_;
    Catch();
    // Ahead: the step waits for its moment on the wall.
    if (owed_ < step_) {
      clock_.sleep(step_ - owed_);
      Catch();
    }
  }
  owed_ -= step_;
}

}  // namespace window

/*
 * Keeps the moment a countdown ends rather than a running count, so time left and progress are
 * worked out from the clock on each call, while completion is a separate flag set by Finish.
 */
#include "economy/buildings/serializable_timer.h"

#include <cmath>

namespace economy {

SerializableTimer::SerializableTimer(engine::Preferences& prefs, const engine::WallClock& clock, std::string key)
    : key_(std::move(key)),
      clock_(clock),
      dueTime_(prefs, DueTimeKey(key_), core::DateTime{clock.Now()}.AddSeconds(-10)),
      timerCompleted_(prefs, CompletedKey(key_), true) {}

engine::WallTicks SerializableTimer::TimeLeft() { return dueTime_.Val().ticks - clock_.Now(); }

void SerializableTimer::Start(double seconds) {
  timeNeeded_ = seconds;
  const core::DateTime due = Now().AddSeconds(seconds);
  const core::DateTime whole = due.TruncatedToSecond();
  dueTime_.SetVal(whole < due ? whole.AddSeconds(1) : whole);
  timerCompleted_.SetVal(false);
}

// With 600 needed and 150 left this gives 0.75; just after Start it can be slightly negative, as
// the due time is rounded up.
float SerializableTimer::GetProgress() { return float((timeNeeded_ - SecondsLeft()) / timeNeeded_); }

void SerializableTimer::Cancel() {
  dueTime_.SetVal(Now().AddSeconds(-10));
  Finish();
}

}  // namespace economy

#pragma once
// A countdown whose due time and completed flag live in the preference store
// ("timer_" + key, "is_timer_" + key + "_completed"), so it keeps running while
// the game is closed. It reads the device clock (the world's WallClock) for
// everything, so a countdown and its due time never disagree.
//
//   SerializableTimer timer(world.Prefs(), world.Wall(), "Barracks");
//   timer.Start(600);  // due in ten minutes of wall time

#include <string>

#include "core/stored/stored_var.h"
#include "core/util/date_time.h"
#include "engine/clock.h"
#include "engine/storage.h"
#include "screens/windows/upgrade_building_window_context.h"

namespace economy {

class SerializableTimer final : public screens::IUpgradeTimer {
 public:
  /// The due time's default (a timer never started) is ten seconds before now.
  SerializableTimer(engine::Preferences& prefs, const engine::WallClock& clock, std::string key);

  static std::string DueTimeKey(const std::string& key) { return "timer_" + key; }
  static std::string CompletedKey(const std::string& key) { return "is_timer_" + key + "_completed"; }

  const std::string& Key() const { return key_; }
  bool IsCompleted() override { return timerCompleted_.Val(); }
  /// The due time is later than now.
  bool HasTimeLeft() { return TimeLeft() > 0; }
  /// Due time minus now, in 100 ns ticks; negative once the due time has passed.
  engine::WallTicks TimeLeft() override;
  double SecondsLeft() { return double(TimeLeft()) / double(engine::kTicksPerSecond); }
  core::DateTime DueTime() { return dueTime_.Val(); }

  /// Due in `seconds` (rounded up to the whole second the store keeps, so a
  /// restart finds the same due time and the countdown never ends early).
  void Start(double seconds);
  /// The countdown's length for GetProgress (a resumed one counts from the resume).
  void SetTimeNeeded(double seconds) { timeNeeded_ = seconds; }
  void Finish() { timerCompleted_.SetVal(true); }
  /// Share of the time needed that has passed; not clamped.
  float GetProgress();
  /// Due ten seconds ago, and finished.
  void Cancel();

 private:
  core::DateTime Now() const { return core::DateTime{clock_.Now()}; }

  std::string key_;
  const engine::WallClock& clock_;
  core::StorageDateVar dueTime_;
  core::StorageBoolVar timerCompleted_;
  double timeNeeded_ = 0;
};

}  // namespace economy

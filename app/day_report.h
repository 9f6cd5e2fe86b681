#pragma once
// castle's lines for the start of play and the day cycle: where play starts
// from, one line per change of the world's mode, each wave called, every
// enemy at the wall, the siege engines' news, each unit trained, each war's
// end, what the hero takes up doing, each window opened or closed, and the
// played summary. Times are game time since play began.

#include <string>
#include <vector>

#include "app/day_cycle.h"
#include "engine/observable.h"
#include "engine/world.h"

namespace app {

/// "mm:ss", or "h:mm:ss" from an hour.
std::string Clock(double seconds);
/// "peace", "preparation", "war" or "none".
const char* ModeName(core::WorldModes mode);

/// Prints the day cycle's events while it lives.
class DayReport {
 public:
  explicit DayReport(DayCycle& days);

 private:
  std::vector<engine::Subscription> subscriptions_;
};

/// "play from a new game (data folder ...)", or from the saved mode.
void PrintPlayFrom(engine::World& world);
/// "played 05:00: 2 mode changes, now war", and why the run stopped early.
void PrintPlayed(engine::World& world, const PlayResult& play);

}  // namespace app

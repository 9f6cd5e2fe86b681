#pragma once
// Building upgrades in input scripts (`castle --input FILE`), tapped in the
// building's upgrade window as a player would:
//
//   {"t": 10, "upgrade": "Farm"}
//
// "upgrade" is a building's Id (the UpgradableBuilding of that Id in the
// loaded scenes): the line opens the building's upgrade window, taps its
// upgrade button and closes it. What happened is told as one line:
// "upgrade: Farm to level 2 started (6 beans), ready in 2 min", or the
// refusal ("upgrade: Farm refused (Not enough beans)"); an Id no building
// has is told ("upgrade: no building Farm9") and changes nothing. When an
// upgrade ends, whoever started it, UpgradeNews tells "Farm upgraded to
// level 2".
//
//   {"t": 1, "beans": 50}
//
// grants beans (1 to 1000000), saved at once as beans are, so a short run
// can pay for its upgrades.
//
// Both wait for play to begin.

#include <string>
#include <vector>

#include "engine/observable.h"
#include "engine/world.h"

namespace economy {

class UpgradableBuilding;

/// The upgrades' news, one line each, for a reporter. An upgrade that ended
/// while the game was closed is seen as the town loads, before a reporter
/// listens: such lines are kept until the first TakeEarly.
class UpgradeNews final : public engine::WorldSystem {
 public:
  explicit UpgradeNews(engine::World&) {}
  engine::Event<const std::string&> told;
  void Tell(const std::string& line) {
    if (!taken_) early_.push_back(line);
    told.Invoke(line);
  }
  /// The lines told before the first call; none after it.
  std::vector<std::string> TakeEarly() {
    taken_ = true;
    return std::move(early_);
  }

 private:
  std::vector<std::string> early_;
  bool taken_ = false;
};

/// "2 min", "1 min 30 s", "1 h 2 min 5 s"; whole seconds rounded up; "0 s" for none.
std::string DurationText(double seconds);

/// The "upgrade" line's taps on the building of that Id; returns the told line.
std::string TapUpgrade(engine::World& world, const std::string& id);

/// Adds the "upgrade" and "beans" line kinds to the world's input; call before loading a script.
void AddUpgradeScriptLines(engine::World& world);

}  // namespace economy

#pragma once
// What the quests ask of a path guide: lead the hero to a point (the active
// quest's target, then its giver once the target is reached), or show no
// way (no quest, or a target the town does not hold). The guide is a scene
// component that implements this; the quest journal finds it by type and
// skips it when the scene has none.

#include "engine/math.h"

namespace progression {

class IQuestGuide {
 public:
  virtual ~IQuestGuide() = default;
  /// Lead the hero to this point from now on (a new point replaces the last).
  virtual void ShowPathTo(const engine::Vec3& destination) = 0;
  /// Show no way until the next ShowPathTo.
  virtual void HidePath() = 0;
};

}  // namespace progression

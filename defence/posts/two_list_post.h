#pragma once
// What the wall and the defence line share: one list of melee units
// (swordsmen and knights) and one of archers, counted under the post's
// location, with places that a refresh empties. Each post lays out its own
// places.

#include <array>
#include <vector>

#include "core/partners.h"
#include "defence/posts/defend_place.h"
#include "engine/handle.h"
#include "engine/object.h"

namespace defence {

class TwoListPost : public engine::Component, public core::IPostManager, public IUnitPost {
 public:
  std::vector<engine::Handle<battle::Defender>> curMelleeDefendersList;  ///< Swordsmen and knights ordered here.
  std::vector<engine::Handle<battle::Defender>> curArcherDefendersList;  ///< Archers ordered here.

  void AddUnit(battle::Defender& def) override;
  void RemoveUnit(battle::Defender& def) override;
  void SendTo(int soldierType, int targetPos) override;
  void SetArmyMode(int modeNum) override;
  void RefreshPositions() override;

 protected:
  /// The melee and archer places, in that order.
  virtual std::array<std::vector<DefendPlacePtr>*, 2> Places() = 0;
};

}  // namespace defence

#pragma once
// Marks the player's character. The quest giver and the quest place find it
// to put the player on their cut-scene spot.

#include "engine/component.h"
#include "engine/world.h"

namespace core {

class PlayerMarker final : public engine::Component {
 public:
  /// The most recently created marker, or null once it is gone.
  static PlayerMarker* I(const engine::World& world) { return world.Instance<PlayerMarker>(); }
  void OnCreated() override { world().SetInstance<PlayerMarker>(this); }
};

}  // namespace core

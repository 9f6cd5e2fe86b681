#pragma once
// Scene markers that publish a place to the rest of the game: the main
// camera (the hero moves relative to it) and the hero's spawn point (the
// day cycle's teleport and the respawn put the hero there). Each publishes
// itself when created and withdraws when destroyed.

#include "engine/component.h"
#include "engine/object.h"
#include "engine/world.h"

namespace core {

class MainCamera final : public engine::Component {
 public:
  /// The live marker, or null.
  static MainCamera* I(const engine::World& world) { return world.Instance<MainCamera>(); }
  engine::Transform& MainCamTransform() const { return transform(); }
  void OnCreated() override { world().SetInstance<MainCamera>(this); }
  void OnDestroyed() override { world().ClearInstance<MainCamera>(this); }
};

class PlayerSpawnPoint final : public engine::Component {
 public:
  /// The live marker, or null.
  static PlayerSpawnPoint* I(const engine::World& world) { return world.Instance<PlayerSpawnPoint>(); }
  /// Where the hero is put.
  engine::Transform& T() const { return transform(); }
  void OnCreated() override { world().SetInstance<PlayerSpawnPoint>(this); }
  void OnDestroyed() override { world().ClearInstance<PlayerSpawnPoint>(this); }
};

}  // namespace core

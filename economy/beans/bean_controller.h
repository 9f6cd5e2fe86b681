#pragma once
// A bean: it lies on a row's place or pops out of a chest, and once the hero
// touches it (or a collector's trigger catches it) it flies to its target and
// pays one bean and a little experience, once.

#include <functional>
#include <string>
#include <utility>

#include "battle/layers.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/observable.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "hero/chest_throw.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace economy {

class BeansSpawnPoint;

class BeanController final : public engine::Component {
 public:
  // --- Set on the template ---
  float _startSpeed = 2;           ///< Pull speed at the start. m/s. [Limit: > 0]
  float _maxSpeed = 14;            ///< The pull speeds up to this. m/s.
  float _speedIncreaseKoef = 1.06f;  ///< Pull speed factor per physics step. [Limit: >= 1]
  float _disappearDist = 0.35f;    ///< Collected this near its target point. Metres. [Limit: > 0]
  float _beanHeight = 0.25f;       ///< Above the target the pull aims at; a popped bean rests this high. Metres.
  engine::LayerMask _ground = engine::LayerBit(battle::kGroundLayer);
  float _spawnChestHeightSpeed = 6;  ///< The pop's first rise. m/s.
  float _spawnChestMoveSpeed = 3;    ///< The pop's drift, drawn once when made. m/s.
  float _moveSpeedRange = 1;
  float _heightKoef = 1.15f;  ///< The pop's vertical speed factor per step.
  float XPforOpen = 5;        ///< Experience a bean pays.

  // --- State ---
  bool _hasSpawnPlace = true;  ///< Lies on a row's place.
  bool _active = false;        ///< Being pulled.
  bool _spawningFromChest = false;
  float _moveSpeed = 0;
  std::string _saveName;  ///< Its row's count key; empty for a chest's bean.

  static void Fields(engine::FieldList<BeanController>& f) {
    using B = BeanController;
    f("_startSpeed", &B::_startSpeed)("_maxSpeed", &B::_maxSpeed)("_speedIncreaseKoef", &B::_speedIncreaseKoef)(
        "_disappearDist", &B::_disappearDist)("_beanHeight", &B::_beanHeight)("_ground", &B::_ground)(
        "_spawnChestHeightSpeed", &B::_spawnChestHeightSpeed)("_spawnChestMoveSpeed", &B::_spawnChestMoveSpeed)(
        "_moveSpeedRange", &B::_moveSpeedRange)("_heightKoef", &B::_heightKoef)("XPforOpen", &B::XPforOpen);
  }

  void OnCreated() override;
  void OnPhysicsStep() override;
  void OnTriggerEnter(engine::Collider& other) override;

  /// The pop out of a chest: forward of the spawn point turned by up to 30 degrees, and up.
  void SpawnFromChest(const engine::Transform& spawnPoint);
  /// Starts the pull toward the collector and frees its row place.
  void Activate(engine::GameObject& collector);
  void SetSaveName(std::string name) { _saveName = std::move(name); }
  /// Lies on that row's place.
  void SetPlace(BeansSpawnPoint& row, int place);
  bool Collected() const { return collected_; }

  /// Whoever still owes this bean elsewhere (a chest's list of loot owed):
  /// told once, when the bean pays, inside the save point of its payout.
  std::function<void(bool taken)> whenSettled;

 private:
  void Pull(float dt);
  void Collect();

  hero::ChestThrow throw_;
  engine::Handle<engine::GameObject> collector_;
  engine::Handle<BeansSpawnPoint> row_;
  int place_ = -1;
  bool collected_ = false;
};

/// A trigger that pulls beans (objects on the beans' layer) to itself.
class BeansCollector final : public engine::Component {
 public:
  static void Fields(engine::FieldList<BeansCollector>&) {}
  void OnTriggerEnter(engine::Collider& other) override;
};

/// The beans collected in the current peace, for castle's one line a peace.
class BeanNews final : public engine::WorldSystem {
 public:
  explicit BeanNews(engine::World&) {}
  int collectedThisPeace = 0;
  /// The peace's count, started again.
  int Take() { return std::exchange(collectedThisPeace, 0); }
};

}  // namespace economy

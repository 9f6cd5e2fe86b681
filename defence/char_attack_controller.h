#pragma once
// The hero's target scanner: a repeating scan that picks the nearest enemy
// around the hero and keeps it as the hero record's current target. The hero
// controller and the mode switch start and stop it.

#include <vector>

#include "engine/handle.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"

namespace battle {
class EnemyUnit;
class Defender;
}  // namespace battle

namespace defence {


class CharAttackController : public engine::Component {
 public:
  engine::LayerMask _enemyCollidersLayer = 0;  ///< Layers of enemy colliders.
  float _enemyDetectRadius = 1.5f;  ///< Scan radius around the hero. Metres. [Limit: >= 0]
  float _realHitDistance = 0.8f;    ///< Not read by the scan. Metres.
  float _enemyUpdatesTime = 0.3f;   ///< Scan period. Seconds. [Limit: > 0]
  engine::Handle<engine::GameObject> _sphereCastPos;  ///< Not read by the scan.

  static void Fields(engine::FieldList<CharAttackController>& f) {
    f("_enemyCollidersLayer", &CharAttackController::_enemyCollidersLayer)(
        "_enemyDetectRadius", &CharAttackController::_enemyDetectRadius)("_realHitDistance", &CharAttackController::_realHitDistance)(
        "_enemyUpdatesTime", &CharAttackController::_enemyUpdatesTime)("_sphereCastPos", &CharAttackController::_sphereCastPos);
  }

  void OnCreated() override;

  void StartLookingForEnemies();
  void StopLookingForEnemies();
  bool IsLooking() const;
  void FindNearbyEnemies();
  void FindClosestTarget();

  const std::vector<engine::Handle<battle::EnemyUnit>>& NearbyEnemies() const { return _nearbyEnemies; }

 private:
  engine::Handle<battle::Defender> _defender;
  std::vector<engine::Handle<battle::EnemyUnit>> _nearbyEnemies;
};

}  // namespace defence

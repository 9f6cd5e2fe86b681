#pragma once
// The scene's zones that tell defenders where the enemies are: the zone
// before the wall (its first enemy starts the archers' battle) and the lists
// of enemies on the wall and inside the castle.
//
// Enemies are recognised by their collider's tag "EnemyUnit"; the record is
// on that collider's parent object.

#include <vector>

#include "battle/partners.h"
#include "engine/handle.h"
#include "engine/reflect.h"

namespace engine {
class Collider;
}

namespace battle {

class EnemyUnit;

/// The enemy record behind an "EnemyUnit" collider, or null.
EnemyUnit* EnemyOfCollider(const engine::Collider& collider);

/// The trigger zone in front of the wall.
class BeforeWallArchersArea : public engine::Component {
 public:
  /// Seconds between the first enemy's entry and the archers' battle.
  static constexpr double kArchersStartDelay = 2;

  bool battleActive = false;  ///< Read by the defenders to choose battle behaviour.

  static void Fields(engine::FieldList<BeforeWallArchersArea>& f) { f("battleActive", &BeforeWallArchersArea::battleActive); }

  void OnCreated() override;
  void OnDestroyed() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  void AddMob(EnemyUnit* mob);
  /// Removes the record if listed.
  void RemoveMob(EnemyUnit* mob);
  /// After a victory or for a replay: battle off, the list empty.
  void ResetArea();
  bool Holds(const EnemyUnit* mob) const;
  const std::vector<engine::Handle<EnemyUnit>>& EnemiesBeforeWall() const { return _enemiesBeforeWall; }

 private:
  engine::Routine StartArchers();
  std::vector<engine::Handle<EnemyUnit>> _enemiesBeforeWall;
};

/// The lists of enemies on the wall and inside the castle; its trigger is the
/// castle's inside. An enemy is listed once, and leaves when it dies.
class InsideCasleEnemiesArea : public engine::Component {
 public:
  void OnCreated() override;
  void OnDestroyed() override;
  void OnTriggerEnter(engine::Collider& other) override;

  void RefreshAreas();
  void AddMobToWallArea(EnemyUnit* mob);
  void RemoveMobFromWallArea(EnemyUnit* mob);
  /// Moves the enemy from the wall list (if there) to the end of the inside list.
  void AddMobInsideCastleArea(EnemyUnit* mob);
  void RemoveMobInsideCastleArea(EnemyUnit* mob);
  const std::vector<engine::Handle<EnemyUnit>>& EnemiesOnWall() const { return _enemiesOnWall; }
  const std::vector<engine::Handle<EnemyUnit>>& EnemiesInsideCastle() const { return _enemiesInsideCastle; }

 private:
  std::vector<engine::Handle<EnemyUnit>> _enemiesOnWall, _enemiesInsideCastle;
};

}  // namespace battle

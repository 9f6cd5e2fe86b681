#pragma once
// Rebuilds the defending army from the saved post counters at the start of
// play and when a lost wave is replayed: post after post (wall, defence
// line, guard, patrol, rest), each post's swordsmen, archers and knights,
// with _intervalBetweenTime seconds between posts. Each unit is put at a
// random ground point of _spawnArea by the barracks' placement, which holds
// the unit templates and gives the unit its post; the post's manager counts
// it there.
//
// A scene component, the world's IArmyStartSpawner while it lives.

#include "core/partners.h"
#include "core/state/game_enums.h"
#include "engine/physics/collider.h"
#include "engine/reflect.h"
#include "engine/routine.h"
#include "engine/world.h"

namespace core {

class SavesManager;

class ArmyStartSpawner final : public engine::Component, public IArmyStartSpawner {
 public:
  engine::Handle<engine::BoxCollider> _spawnArea;  ///< Where the units appear.
  int _intervalBetweenTime = 1;                    ///< Seconds between two posts. [Limit: >= 0]

  static void Fields(engine::FieldList<ArmyStartSpawner>& f) {
    f("_spawnArea", &ArmyStartSpawner::_spawnArea)("_intervalBetweenTime", &ArmyStartSpawner::_intervalBetweenTime);
  }

  void OnCreated() override;
  void OnDestroyed() override;

  /// Zeroes the population's live counters and starts the rebuild; the wall
  /// is placed inside this call.
  void SpawnArmy() override;
  /// The rebuild's routine is still running.
  bool Rebuilding() const override;

  /// One post and type: n = the saved counter, bounded by what the post
  /// holds (the larger of the placer's PlacesAt and its places in the game
  /// data; a counter outside that is stored bounded, with a warning); n units
  /// are placed, and in peace the counter is lowered by 1 for each unit made,
  /// since the post manager adds 1 for every unit ordered there.
  void Spawn(UnitLocation post, UnitType type);

#define CASTLE_SPAWN_OPS(Post, PostValue)                                  \
  void Spawn##Post##Soldiers() { Spawn(UnitLocation::PostValue, UnitType::Swordsmen); } \
  void Spawn##Post##Archers() { Spawn(UnitLocation::PostValue, UnitType::Archer); }     \
  void Spawn##Post##Knights() { Spawn(UnitLocation::PostValue, UnitType::Knight); }
  CASTLE_SPAWN_OPS(Wall, Wall)
  CASTLE_SPAWN_OPS(Castle, Castle)
  CASTLE_SPAWN_OPS(Guard, Guard)
  CASTLE_SPAWN_OPS(Patrol, Patrol)
  CASTLE_SPAWN_OPS(Rest, Rest)
#undef CASTLE_SPAWN_OPS

 private:
  engine::Routine SpawnRoutine();
  engine::Vec3 SpawnPoint();
  int SavedCount(SavesManager& saves, const IArmyUnitPlacer& placer, UnitLocation post, UnitType type);

  engine::RoutineHandle rebuild_;
};

}  // namespace core

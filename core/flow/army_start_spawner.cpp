#include "core/flow/army_start_spawner.h"

#include <algorithm>
#include <string>

#include "core/config/game_data.h"
#include "core/flow/universal_methods.h"
#include "core/partners.h"
#include "core/saves/saves_manager.h"

namespace core {

CASTLE_COMPONENT(ArmyStartSpawner);

void ArmyStartSpawner::OnCreated() { world().SetInstance<IArmyStartSpawner>(this); }

void ArmyStartSpawner::OnDestroyed() { world().ClearInstance<IArmyStartSpawner>(this); }

void ArmyStartSpawner::SpawnArmy() {
  if (auto* population = world().FindObjectOfType<IPopulationReset>()) population->ResetAllValues();
  rebuild_ = StartRoutine(SpawnRoutine(), "SpawnArmy");
}

bool ArmyStartSpawner::Rebuilding() const { return rebuild_ && IsRoutineRunning(rebuild_); }

engine::Routine ArmyStartSpawner::SpawnRoutine() {
  constexpr UnitLocation kPosts[] = {UnitLocation::Wall, UnitLocation::Castle, UnitLocation::Guard,
                                     UnitLocation::Patrol, UnitLocation::Rest};
  for (UnitLocation post : kPosts) {
    Spawn(post, UnitType::Swordsmen);
    Spawn(post, UnitType::Archer);
    Spawn(post, UnitType::Knight);
    if (post != UnitLocation::Rest) co_await engine::Wait(std::max(0, _intervalBetweenTime));
  }
}

engine::Vec3 ArmyStartSpawner::SpawnPoint() {
  auto* area = _spawnArea.Get();
  if (!area) return transform().Position();
  if (auto* methods = UniversalMethods::I(world())) return methods->RandomPointInBoundsOnGround(*area);
  return area->transform().Position();
}

int ArmyStartSpawner::SavedCount(SavesManager& saves, const IArmyUnitPlacer& placer, UnitLocation post,
                                 UnitType type) {
  const int n = saves.GetArmyCounter(post, type);
  // The larger of the post's spots in the game data and the town's own
  // limit: the rest holds more than its spots, and a post may hold more
  // than the town's limit (units ordered there outside the barracks' count).
  // Only what neither allows is damage.
  const UnitLocationData* row = GameData::Data(world()).LocationRow(post);
  const int most = std::max({0, row ? row->SpotsAvailable : 0, placer.PlacesAt(type, post)});
  const int bounded = std::clamp(n, 0, most);
  if (bounded == n) return n;
  // A damaged or edited save: the post cannot hold it, and the counter
  // keeps what was placed from now on.
  world().GetLog().Warning(std::string("Army counter ") + SavesManager::ArmyCounterWord(post, type) + " holds " +
                           std::to_string(n) + ", outside 0 to " + std::to_string(most) +
                           " (the places of its post); " + std::to_string(bounded) + " used");
  saves.SetArmyCounter(post, type, bounded);
  return bounded;
}

void ArmyStartSpawner::Spawn(UnitLocation post, UnitType type) {
  auto* saves = SavesManager::I(world());
  auto* placer = world().Instance<IArmyUnitPlacer>();
  // Without anyone to place the units the saved counters must stay as they are.
  if (!saves || !placer) return;
  const int n = SavedCount(*saves, *placer, post, type);
  for (int i = 0; i < n; ++i) {
    // In peace the post saves every unit ordered to it, so the counter
    // gives up one for each unit that was really made.
    if (placer->PlaceUnitAt(type, post, SpawnPoint()) && CurrentWorldMode(world()) == WorldModes::PIECE)
      saves->SaveArmyCounter(post, type, -1);
  }
}

}  // namespace core

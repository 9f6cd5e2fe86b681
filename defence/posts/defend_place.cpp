#include "defence/posts/defend_place.h"

#include <cmath>

#include "battle/defender.h"
#include "core/partners.h"
#include "core/saves/saves_manager.h"
#include "defence/population/new_population_controller.h"
#include "defence/soldier/new_archer_ai.h"
#include "defence/soldier/new_soldier_ai.h"
#include "engine/physics/physics.h"
#include "engine/world.h"

namespace defence {

std::optional<core::UnitType> ClassifyUnit(const battle::Defender& def) {
  const engine::GameObject& o = def.gameObject();
  const bool melee = o.GetComponent<NewSoldierAI>() != nullptr;
  if (melee && def.GetKind() == battle::Defender::Kind::SOLDIER) return core::UnitType::Swordsmen;
  if (o.GetComponent<NewArcherAI>()) return core::UnitType::Archer;
  if (melee && def.GetKind() == battle::Defender::Kind::KNIGHT) return core::UnitType::Knight;
  // The older standalone knight is no soldier: no counter follows it, so the
  // saved army never holds a knight that the barracks would rebuild as a bought one.
  return std::nullopt;
}

bool IsUnitOfType(const battle::Defender& def, int soldierType) {
  if (soldierType < 0 || soldierType > 2) return false;
  const auto type = ClassifyUnit(def);
  return type && static_cast<int>(*type) == soldierType;
}

float SideBySideOffset(int i, float d, bool halfPattern) {
  const float sign = (i % 2 == 0) ? -1.0f : 1.0f;
  const float steps = float(i / 2) + (halfPattern ? 0.5f : 1.0f);
  return sign * steps * d;
}

void CountUnit(engine::World& world, core::UnitLocation post, core::UnitType type, int delta) {
  if (auto* population = NewPopulationController::I(world))
    if (int* counter = population->Counter(static_cast<int>(post), static_cast<int>(type))) *counter += delta;
  // The army is rebuilt from the saved counters; preparation and war moves
  // are temporary and the war's end stores the live counts anyway.
  if (core::CurrentWorldMode(world) != core::WorldModes::PIECE) return;
  if (auto* saves = core::SavesManager::I(world)) saves->SaveArmyCounter(post, type, delta);
}

}  // namespace defence

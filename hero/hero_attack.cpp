#include "hero/hero_attack.h"

#include "core/config/game_data.h"
#include "engine/world.h"

namespace hero {

int HeroAttackValue(engine::World& world) {
  if (const auto* attack = world.Instance<IHeroAttack>()) return attack->GetAttackValue();
  // No equipment yet: the arsenal's first weapon is the free one a new game starts with.
  const auto& weapons = core::GameData::Data(world).ArsenalData.Weapons;
  return weapons.empty() ? 0 : weapons.front().Attack;
}

}  // namespace hero

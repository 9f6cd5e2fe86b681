/*
 * Looks the attack source up on every call and stores nothing.
 */
#include "hero/hero_attack.h"

#include "engine/world.h"

namespace hero {

int HeroAttackValue(engine::World& world) {
  const auto* attack = world.Instance<IHeroAttack>();
  return attack ? attack->GetAttackValue() : 0;
}

}  // namespace hero

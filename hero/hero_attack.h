#pragma once
// The one place the hero's attack value comes from.
//
// The worn weapon's stat makes his blows: the equipment registers itself as
// the world's IHeroAttack. Without one (or bare-handed) his blows do nothing.

namespace engine {
class World;
}

namespace hero {

/// The attack value of what the hero wields (a single world instance).
class IHeroAttack {
 public:
  virtual int GetAttackValue() const = 0;

 protected:
  ~IHeroAttack() = default;
};

/// The hero's attack value: the registered IHeroAttack's, else 0.
int HeroAttackValue(engine::World& world);

}  // namespace hero

#pragma once
// The one place the hero's attack value comes from.
//
// The worn weapon's stat makes his blows: the equipment registers itself as
// the world's IHeroAttack. Until a piece of equipment answers, his blows are
// made with the starting sword of the game data's arsenal.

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

/// The hero's attack value: the registered IHeroAttack's, else the arsenal's
/// first weapon's (the starting sword), else 0 with an empty arsenal.
int HeroAttackValue(engine::World& world);

}  // namespace hero

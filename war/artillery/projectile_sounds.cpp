/*
 * Plays the hit sounds of heavy arrows and catapult rocks from groups of sources found under a
 * child of the projectile. Both components collect their groups at creation, so the sounds child
 * must be in place by then. A missing child leaves the groups empty. The arrow's combined calls
 * layer two single sounds for each kind of hit.
 */
#include "war/artillery/projectile_sounds.h"

#include "engine/world.h"

namespace war {

CASTLE_COMPONENT(BallistaArrowSounds);
CASTLE_COMPONENT(CatapultRockSounds);

namespace {

using Group = std::vector<engine::Handle<engine::AudioSource>>;

/// The sources on the children of one child of the sounds parent.
Group GroupOf(const engine::GameObject* parent, std::size_t i) { return parent ? engine::SourcesOnChildrenOf(*parent, i) : Group{}; }

// A negative number must be caught before the cast, where -1 would become a huge index; it yields
// null, which GroupOf turns into an empty group.
engine::GameObject* SoundsParent(engine::GameObject& o, int child) { return child >= 0 ? o.Child(std::size_t(child)) : nullptr; }

}  // namespace

void BallistaArrowSounds::OnCreated() {
  engine::GameObject* p = SoundsParent(gameObject(), _soundsChildNumber);
  _liveTargetHitSounds = GroupOf(p, 0);
  _woodHitSounds = GroupOf(p, 1);
  _groundHitSounds = GroupOf(p, 2);
  _arrowBreakSounds = GroupOf(p, 3);
  _woodDamageSounds = GroupOf(p, 4);
}

void BallistaArrowSounds::LiveTargetHitSound() { engine::PlayRandom(_liveTargetHitSounds, world().Rng()); }
void BallistaArrowSounds::WoodHitSound() { engine::PlayRandom(_woodHitSounds, world().Rng()); }
void BallistaArrowSounds::GroundHitSound() { engine::PlayRandom(_groundHitSounds, world().Rng()); }
void BallistaArrowSounds::ArrowBreakSound() { engine::PlayRandom(_arrowBreakSounds, world().Rng()); }
void BallistaArrowSounds::WoodDamageSound() { engine::PlayRandom(_woodDamageSounds, world().Rng()); }

void BallistaArrowSounds::HitWalls() {
  WoodHitSound();
  ArrowBreakSound();
}

void BallistaArrowSounds::DamageSiegeWeapon() {
  WoodHitSound();
  WoodDamageSound();
}

void BallistaArrowSounds::HitLiveTarget() {
  LiveTargetHitSound();
  ArrowBreakSound();
}

void CatapultRockSounds::OnCreated() {
  engine::GameObject* p = SoundsParent(gameObject(), _soundsChildNumber);
  _mainHitSounds = GroupOf(p, 0);
  _helpHitSounds = GroupOf(p, 1);
}

// The pick doubles as the rule for the help hit: with three main sources, 0 plays alone, while 1
// or 2 also brings a help hit. The empty check guards the indexing and also keeps the help hit
// silent.
void CatapultRockSounds::HitSound() {
  if (_mainHitSounds.empty()) return;
  const int picked = world().Rng().Range(0, int(_mainHitSounds.size()));
  if (auto* s = _mainHitSounds[std::size_t(picked)].Get()) s->Play();
  if (picked >= 1) HelpHitSound();
}

void CatapultRockSounds::HelpHitSound() { engine::PlayRandom(_helpHitSounds, world().Rng()); }

}  // namespace war

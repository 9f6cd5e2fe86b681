/*
 * Looks up an archer's audio sources once, through handles, and plays them on request. Single
 * sources play directly; groups go through PlayRandom with the world's random generator.
 */
#include "defence/soldier/archer_sounds.h"

#include "engine/world.h"

namespace defence {

CASTLE_COMPONENT(ArcherSounds);
CASTLE_METHODS(ArcherSounds);

namespace {
// The values are child positions under the sounds node, so reordering a template's children
// changes which sound is played.
enum Group : std::size_t { kStep = 0, kDrawnArrow = 1, kBowLoads = 2, kArrowLooses = 3, kBowLooses = 4, kDeaths = 5 };
}  // namespace

void ArcherSounds::Methods(engine::MethodList<ArcherSounds>& m) {
  // These strings are the names by which the methods can be called, so renaming one breaks
  // whatever refers to it by name.
  m("PlayStepSound", &ArcherSounds::PlayStepSound)("DrawnArrowSound", &ArcherSounds::DrawnArrowSound)(
      "BowLoadSound", &ArcherSounds::BowLoadSound)("BowLooseSound", &ArcherSounds::BowLooseSound)(
      "DeathSound", &ArcherSounds::DeathSound);
}

void ArcherSounds::OnCreated() {
  const engine::GameObject* parent = gameObject().Child(kSoundsChild);
  if (!parent) return;  // a unit without sounds plays nothing
  _stepSound = engine::SourceOnChild(*parent, kStep);
  _drawnArrowSound = engine::SourceOnChild(*parent, kDrawnArrow);
  _bowLoadSounds = engine::SourcesOnChildrenOf(*parent, kBowLoads);
  _arrowLooseSounds = engine::SourcesOnChildrenOf(*parent, kArrowLooses);
  _bowLooseSounds = engine::SourcesOnChildrenOf(*parent, kBowLooses);
  _deathSounds = engine::SourcesOnChildrenOf(*parent, kDeaths);
}

void ArcherSounds::PlayStepSound() {
  // An unfilled handle gives null, and the step stays silent.
  if (auto* s = _stepSound.Get()) s->Play();
}

void ArcherSounds::DrawnArrowSound() {
  if (auto* s = _drawnArrowSound.Get()) s->Play();
}

void ArcherSounds::BowLoadSound() { engine::PlayRandom(_bowLoadSounds, world().Rng()); }

void ArcherSounds::BowLooseSound() {
  engine::PlayRandom(_bowLooseSounds, world().Rng());
  engine::PlayRandom(_arrowLooseSounds, world().Rng());
}

void ArcherSounds::DeathSound() { engine::PlayRandom(_deathSounds, world().Rng()); }

}  // namespace defence

/*
 * Plays a unit's sounds through handles gathered once at creation, so later calls search no
 * children. Hits step through their list in order through a shared index, while armour, death and
 * talk sounds are drawn at random. The armour rattle runs as a routine so that it can trail its
 * step.
 */
#include "defence/soldier/soldier_sounds.h"

#include "engine/world.h"

namespace defence {

CASTLE_COMPONENT(SoldierSounds);
CASTLE_METHODS(SoldierSounds);

namespace {
// The values are child positions under the sounds parent, so reordering them or the children swaps
// the sounds.
enum Group : std::size_t { kStep = 0, kHits = 1, kDeaths = 2, kArmour = 3, kInteract = 4 };
}  // namespace

void SoldierSounds::Methods(engine::MethodList<SoldierSounds>& m) {
  m("PlayStepSound", &SoldierSounds::PlayStepSound)("KnightStepSound", &SoldierSounds::KnightStepSound)(
      "KnightStepSoundRun", &SoldierSounds::KnightStepSoundRun)("HitMeleeSound", &SoldierSounds::HitMeleeSound)(
      "DeathSound", &SoldierSounds::DeathSound)("InteractSound", &SoldierSounds::InteractSound);
}

void SoldierSounds::OnCreated() {
  const engine::GameObject* parent = gameObject().Child(kSoundsChild);
  if (!parent) return;  // a unit without sounds plays nothing
  _stepSound = engine::SourceOnChild(*parent, kStep);
  _hitSounds = engine::SourcesOnChildrenOf(*parent, kHits);
  _deathSounds = engine::SourcesOnChildrenOf(*parent, kDeaths);
  _armourSounds = engine::SourcesOnChildrenOf(*parent, kArmour);
  // Talk is optional: only a sounds parent with a fifth child has it.
  if (parent->ChildCount() > kInteract) _interactSounds = engine::SourcesOnChildrenOf(*parent, kInteract);
}

void SoldierSounds::PlayStepSound() {
  if (auto* s = _stepSound.Get()) s->Play();
}

void SoldierSounds::KnightStepSound() {
  PlayStepSound();
  StartRoutine(ArmourSoundAfterPause(0), "ArmourSoundAfterPause");
}

void SoldierSounds::KnightStepSoundRun() {
  PlayStepSound();
  StartRoutine(ArmourSoundAfterPause(1), "ArmourSoundAfterPause");
}

engine::Routine SoldierSounds::ArmourSoundAfterPause(int state) {
  co_await engine::Wait(kArmourDelay);
  ArmourSound(state);
}

void SoldierSounds::ArmourSound(int state) {
  if (_armourSounds.empty()) return;
  // The draw indexes the list unchecked, so it must stay below the size: 0 to 3 for four sources.
  const int i = world().Rng().Range(0, int(_armourSounds.size()));
  if (auto* s = _armourSounds[std::size_t(i)].Get()) {
    // Walking and running share these sources, so the volume is set before each play; otherwise
    // the last gait's level would remain.
    s->SetVolume(state != 0 ? kRunArmourVolume : kWalkArmourVolume);
    s->Play();
  }
}

void SoldierSounds::HitMeleeSound() {
  if (_hitSounds.empty()) return;
  if (_curAttackNum < 0 || std::size_t(_curAttackNum) >= _hitSounds.size()) _curAttackNum = 0;
  if (auto* s = _hitSounds[std::size_t(_curAttackNum)].Get()) s->Play();
  // With three sources the index runs 0, 1, 2, 0. It advances even when the handle is null, so a
  // lost source costs one silent hit and does not block the rest.
  _curAttackNum = std::size_t(_curAttackNum + 1) == _hitSounds.size() ? 0 : _curAttackNum + 1;
}

void SoldierSounds::DeathSound() { engine::PlayRandom(_deathSounds, world().Rng()); }

void SoldierSounds::InteractSound() { engine::PlayRandom(_interactSounds, world().Rng()); }

}  // namespace defence

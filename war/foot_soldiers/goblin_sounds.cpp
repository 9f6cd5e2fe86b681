/*
 * Plays a foot soldier's sounds through audio sources that are looked up once at creation and kept
 * as handles. Steps and the ladder climb have one source each, and the climb is started and
 * stopped by separate calls. Wood hits, roars and deaths pick from their group at random, while
 * both kinds of strike take turns through PlayStrike and one counter.
 */
#include "war/foot_soldiers/goblin_sounds.h"

#include "engine/presentation/methods.h"
#include "engine/world.h"

namespace war {

CASTLE_COMPONENT(GoblinSounds);
CASTLE_METHODS(GoblinSounds);

void GoblinSounds::Methods(engine::MethodList<GoblinSounds>& m) {
  // The strings are the names that callers by name use, so they must stay the same if a C++ method
  // is renamed.
  m("PlayStepSound", &GoblinSounds::PlayStepSound)("LadderClimbStart", &GoblinSounds::LadderClimbStart)(
      "LadderClimbStop", &GoblinSounds::LadderClimbStop)("WoodHitSound", &GoblinSounds::WoodHitSound)(
      "HitSound", &GoblinSounds::HitSound)("HitAirSound", &GoblinSounds::HitAirSound)(
      "SmallRoarSound", &GoblinSounds::SmallRoarSound)("RoarSound", &GoblinSounds::RoarSound)(
      "DeathSound", &GoblinSounds::DeathSound);
}

void GoblinSounds::OnCreated() {
  engine::GameObject* parent = gameObject().Child(kSoundsChild);
  _soundsParent = engine::Handle<engine::GameObject>(parent);
  if (!parent) return;  // a unit without sounds plays nothing
  // The numbers are child positions, so reordering the children changes which sound plays.
  _stepSound = engine::SourceOnChild(*parent, 0);
  _ladderClimbSound = engine::SourceOnChild(*parent, 1);
  _woodHitSounds = engine::SourcesOnChildrenOf(*parent, 2);
  _hitSounds = engine::SourcesOnChildrenOf(*parent, 3);
  _hitAirSounds = engine::SourcesOnChildrenOf(*parent, 4);
  _smallRoarsSounds = engine::SourcesOnChildrenOf(*parent, 5);
  _roarsSounds = engine::SourcesOnChildrenOf(*parent, 6);
  _deathSounds = engine::SourcesOnChildrenOf(*parent, 7);
}

void GoblinSounds::PlayStepSound() {
  if (auto* s = _stepSound.Get()) s->Play();
}

void GoblinSounds::LadderClimbStart() {
  if (auto* s = _ladderClimbSound.Get()) s->Play();
}

// Both the jump from the top and a fall call this, since either one ends the climb.
void GoblinSounds::LadderClimbStop() {
  if (auto* s = _ladderClimbSound.Get()) s->Stop();
}

void GoblinSounds::WoodHitSound() { engine::PlayRandom(_woodHitSounds, world().Rng()); }

void GoblinSounds::PlayStrike(const std::vector<engine::Handle<engine::AudioSource>>& group) {
  if (group.empty()) return;
  // Guards the shared index against a shorter group: 3 left by a group of four becomes 0 in a
  // group of two.
  if (_curAttackNum < 0 || std::size_t(_curAttackNum) >= group.size()) _curAttackNum = 0;
  if (auto* s = group[std::size_t(_curAttackNum)].Get()) s->Play();
  // A group of three plays 0, 1, 2, then 0 again.
  _curAttackNum = std::size_t(_curAttackNum + 1) == group.size() ? 0 : _curAttackNum + 1;
}

void GoblinSounds::HitSound() { PlayStrike(_hitSounds); }
void GoblinSounds::HitAirSound() { PlayStrike(_hitAirSounds); }
void GoblinSounds::SmallRoarSound() { engine::PlayRandom(_smallRoarsSounds, world().Rng()); }
void GoblinSounds::RoarSound() { engine::PlayRandom(_roarsSounds, world().Rng()); }
void GoblinSounds::DeathSound() { engine::PlayRandom(_deathSounds, world().Rng()); }

}  // namespace war

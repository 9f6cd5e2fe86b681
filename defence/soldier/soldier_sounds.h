#pragma once
// The sound set of a swordsman, knight, captain or princess. It reads its
// sources once, when created, from a fixed layout: the unit's child 5 holds,
// in order, the step (0) and groups of hits (1), death cries (2), armour
// rattles (3) and, when present, talk (4). The unit AI plays the hits and
// the death; the walk and run animations' events play the steps.

#include <vector>

#include "engine/presentation/audio.h"
#include "engine/presentation/methods.h"
#include "engine/reflect.h"

namespace defence {

class SoldierSounds : public engine::Component {
 public:
  /// The child of the unit that holds the sources.
  static constexpr std::size_t kSoundsChild = 5;
  /// Armour rattle volumes and the delay after the step. Seconds.
  static constexpr float kWalkArmourVolume = 0.25f;
  static constexpr float kRunArmourVolume = 0.55f;
  static constexpr double kArmourDelay = 0.2;

  static void Methods(engine::MethodList<SoldierSounds>& m);

  void OnCreated() override;

  void PlayStepSound();
  /// Step, then the armour rattle at walking volume 0.2 s later.
  void KnightStepSound();
  /// Step, then the armour rattle at running volume 0.2 s later.
  void KnightStepSoundRun();
  /// A random armour source; state 0 walking, anything else running.
  void ArmourSound(int state);
  /// The hit sources in turn.
  void HitMeleeSound();
  void DeathSound();
  /// A random talk source; nothing without any.
  void InteractSound();

  int CurAttackNum() const { return _curAttackNum; }
  std::size_t HitCount() const { return _hitSounds.size(); }
  std::size_t InteractCount() const { return _interactSounds.size(); }

 private:
  engine::Routine ArmourSoundAfterPause(int state);

  engine::Handle<engine::AudioSource> _stepSound;
  std::vector<engine::Handle<engine::AudioSource>> _hitSounds;
  std::vector<engine::Handle<engine::AudioSource>> _deathSounds;
  std::vector<engine::Handle<engine::AudioSource>> _armourSounds;
  std::vector<engine::Handle<engine::AudioSource>> _interactSounds;
  int _curAttackNum = 0;
};

}  // namespace defence

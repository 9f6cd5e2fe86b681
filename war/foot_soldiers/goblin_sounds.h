#pragma once
// The sound set of an enemy foot soldier, goblins and orcs alike. It reads
// its sources once, when created, from a fixed layout: the unit's child 5
// holds, in order, the step (0), the ladder-climb loop (1), and groups of
// wood hits (2), landing strikes (3), strikes into the air (4), small roars
// (5), roars (6) and death cries (7). The two strike groups share one cyclic
// index, so they hold the same number of sources.

#include <vector>

#include "engine/presentation/audio.h"
#include "engine/presentation/methods.h"
#include "engine/reflect.h"

namespace war {

class GoblinSounds : public engine::Component {
 public:
  /// The child of the unit that holds the sources.
  static constexpr std::size_t kSoundsChild = 5;

  static void Methods(engine::MethodList<GoblinSounds>& m);

  void OnCreated() override;

  /// Called by the walk animations' events.
  void PlayStepSound();
  void LadderClimbStart();
  void LadderClimbStop();
  void WoodHitSound();
  /// The strike that lands, then the shared index moves on.
  void HitSound();
  /// The strike into the air, then the shared index moves on.
  void HitAirSound();
  void SmallRoarSound();
  void RoarSound();
  void DeathSound();

  int CurAttackNum() const { return _curAttackNum; }
  engine::GameObject* SoundsParent() const { return _soundsParent.Get(); }

 private:
  void PlayStrike(const std::vector<engine::Handle<engine::AudioSource>>& group);

  engine::Handle<engine::GameObject> _soundsParent;
  engine::Handle<engine::AudioSource> _stepSound;
  engine::Handle<engine::AudioSource> _ladderClimbSound;
  std::vector<engine::Handle<engine::AudioSource>> _woodHitSounds;
  std::vector<engine::Handle<engine::AudioSource>> _hitSounds;
  std::vector<engine::Handle<engine::AudioSource>> _hitAirSounds;
  std::vector<engine::Handle<engine::AudioSource>> _smallRoarsSounds;
  std::vector<engine::Handle<engine::AudioSource>> _roarsSounds;
  std::vector<engine::Handle<engine::AudioSource>> _deathSounds;
  int _curAttackNum = 0;
};

}  // namespace war

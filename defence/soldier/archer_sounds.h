#pragma once
// The sound set of an archer. It reads its sources once, when created, from
// a fixed layout: the unit's child 5 holds, in order, the step (0), the drawn
// arrow (1) and groups of bow loads (2), arrow looses (3), bow looses (4) and
// death cries (5). The shooting animations' events play the bow; the
// archer's death plays a cry.

#include <vector>

#include "engine/presentation/audio.h"
#include "engine/presentation/methods.h"
#include "engine/reflect.h"

namespace defence {

class ArcherSounds : public engine::Component {
 public:
  /// The child of the unit that holds the sources.
  static constexpr std::size_t kSoundsChild = 5;

  static void Methods(engine::MethodList<ArcherSounds>& m);

  void OnCreated() override;

  void PlayStepSound();
  void DrawnArrowSound();
  /// A random bow load.
  void BowLoadSound();
  /// A random bow loose and a random arrow loose together.
  void BowLooseSound();
  void DeathSound();

 private:
  engine::Handle<engine::AudioSource> _stepSound;
  engine::Handle<engine::AudioSource> _drawnArrowSound;
  std::vector<engine::Handle<engine::AudioSource>> _bowLoadSounds;
  std::vector<engine::Handle<engine::AudioSource>> _arrowLooseSounds;
  std::vector<engine::Handle<engine::AudioSource>> _bowLooseSounds;
  std::vector<engine::Handle<engine::AudioSource>> _deathSounds;
};

}  // namespace defence

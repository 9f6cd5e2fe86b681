#pragma once
// The sound sets of the siege artillery's projectiles, read once from a
// child of the projectile that holds the groups of sources.

#include <vector>

#include "engine/handle.h"
#include "engine/presentation/audio.h"
#include "engine/reflect.h"

namespace war {

/// Sounds of a heavy arrow, also used by the manned ballista's bolts. The
/// sounds child holds five groups: live-target hits (0), wood hits (1),
/// ground hits (2), arrow breaks (3), wood damage (4).
class BallistaArrowSounds : public engine::Component {
 public:
  int _soundsChildNumber = 0;  ///< Child of the object that holds the groups. [Limit: >= 0]
  static void Fields(engine::FieldList<BallistaArrowSounds>& f) { f("_soundsChildNumber", &BallistaArrowSounds::_soundsChildNumber); }

  void OnCreated() override;

  void LiveTargetHitSound();
  void WoodHitSound();
  void GroundHitSound();
  void ArrowBreakSound();
  void WoodDamageSound();
  void HitWalls();
  void DamageSiegeWeapon();
  void HitLiveTarget();

 private:
  using Group = std::vector<engine::Handle<engine::AudioSource>>;
  Group _liveTargetHitSounds, _woodHitSounds, _groundHitSounds, _arrowBreakSounds, _woodDamageSounds;
};

/// Sounds of a catapult stone: main hits (group 0) and help hits (group 1).
class CatapultRockSounds : public engine::Component {
 public:
  int _soundsChildNumber = 0;  ///< [Limit: >= 0]
  static void Fields(engine::FieldList<CatapultRockSounds>& f) { f("_soundsChildNumber", &CatapultRockSounds::_soundsChildNumber); }

  void OnCreated() override;
  /// One main hit; a main hit other than the first also brings a help hit.
  void HitSound();
  void HelpHitSound();

 private:
  std::vector<engine::Handle<engine::AudioSource>> _mainHitSounds, _helpHitSounds;
};

}  // namespace war

#pragma once
// The older physics stone, the forerunner of the reusable siege stone. Kept
// for scenes that place it.

#include "engine/handle.h"
#include "engine/physics/collider.h"
#include "engine/presentation/particles.h"
#include "engine/reflect.h"

namespace war {

class CatapultStone : public engine::Component {
 public:
  float _rotateSpeedMin = 90, _rotateSpeedMax = 270;  ///< Degrees a second.
  engine::Handle<engine::ParticleSystem> _stoneBreak, _woodBreak, _groundBreak;
  static void Fields(engine::FieldList<CatapultStone>& f) {
    f("_rotateSpeedMin", &CatapultStone::_rotateSpeedMin)("_rotateSpeedMax", &CatapultStone::_rotateSpeedMax)(
        "_stoneBreak", &CatapultStone::_stoneBreak)("_woodBreak", &CatapultStone::_woodBreak)(
        "_groundBreak", &CatapultStone::_groundBreak);
  }
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void Fly(float force);
  bool IsFlying() const { return _isFlying; }

 private:
  void ShowBreak(engine::ParticleSystem* effect);
  float _force = 0, _rotateSpeed = 0;
  bool _isFlying = false;
};

}  // namespace war

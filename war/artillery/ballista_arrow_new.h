#pragma once
// The siege artillery's reusable projectile, a catapult stone or a heavy
// ballista arrow. It waits in its launcher's magazine, is launched as a
// physics body under gravity, and on a wall or the ground leaves its break
// effects and two short-lived damage areas where it struck, then hides until
// the launcher makes it ready again.
//
// Template layout: the visible body is child 0; the root carries the rigid
// body and a trigger collider; the break effects and the damage areas are
// children named by the fields below.

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/presentation/particles.h"
#include "engine/reflect.h"
#include "war/artillery/projectile_sounds.h"

namespace engine {
class RigidBody;
}

namespace war {

/// Tag of colliders that projectiles fly through (scenery that must not stop a shot).
inline constexpr const char* kIgnoreTag = "Ignore";

class BallistaArrowNew : public engine::Component {
 public:
  enum class TYPE { STONE = 0, ARROW = 1 };

  float _rotateSpeedMin = 90;   ///< A stone's spin range. Degrees a second.
  float _rotateSpeedMax = 270;
  engine::Handle<engine::ParticleSystem> _stoneBreak, _woodBreak, _groundBreak;
  engine::Handle<engine::GameObject> _smallDamageArea, _bigDamageArea;
  TYPE _type = TYPE::STONE;
  static void Fields(engine::FieldList<BallistaArrowNew>& f) {
    f("_rotateSpeedMin", &BallistaArrowNew::_rotateSpeedMin)("_rotateSpeedMax", &BallistaArrowNew::_rotateSpeedMax)(
        "_stoneBreak", &BallistaArrowNew::_stoneBreak)("_woodBreak", &BallistaArrowNew::_woodBreak)(
        "_groundBreak", &BallistaArrowNew::_groundBreak)("_smallDamageArea", &BallistaArrowNew::_smallDamageArea)(
        "_bigDamageArea", &BallistaArrowNew::_bigDamageArea)("_type", &BallistaArrowNew::_type);
  }

  void OnCreated() override;
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;

  /// Launches along startRot's forward, turned by -20..19 whole degrees about
  /// its own up, at 0.8 to 1.2 times the force in metres a second.
  void Fly(float force, const engine::Quat& startRot);
  /// Ready to be loaded again: at rest, inactive, effects and areas back as children.
  void Restructure();
  /// Stops and hides where it is.
  void Disappear();

  bool IsFlying() const { return _isFlying; }
  float Force() const { return _force; }
  float RotateSpeed() const { return _rotateSpeed; }
  engine::RigidBody* Body() const;

 private:
  void Prepare();
  void Impact(engine::ParticleSystem* surfaceBreak);
  void PlaceEffect(engine::ParticleSystem* effect);
  void PlaceArea(engine::GameObject* area);
  void TakeBack(engine::GameObject* child, const engine::Vec3& localPos, bool activeAfter);

  float _force = 0;
  float _rotateSpeed = 0;
  bool _isFlying = false;
  bool _prepared = false;
  engine::Vec3 _stoneParticlePos{0}, _woodParticlePos{0}, _groundParticlePos{0};
  engine::Handle<engine::GameObject> _mesh;
  engine::Handle<BallistaArrowSounds> _sounds;
  engine::Handle<CatapultRockSounds> _rockSounds;
};

}  // namespace war

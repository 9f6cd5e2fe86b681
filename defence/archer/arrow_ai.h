#pragma once
// The archer's arrow: a straight shot at a point above its target, or a lob
// over the wall under gravity. It damages the first enemy body it touches,
// sticks in it and is gone 0.6 s later; an arrow that hits nothing is gone
// after its life time. Both flights ride the arrow's rigid body, so a fast
// arrow cannot pass a body unseen between two steps.
//
// Template layout: a RigidBody and a trigger collider on the arrow's object;
// the hit sounds are the audio sources under its first child.

#include <vector>

#include "engine/handle.h"
#include "engine/presentation/audio.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace engine {
class Collider;
class RigidBody;
}  // namespace engine

namespace defence {

/// Enemies brought down by archers' arrows since the world began; the day's
/// report reads the difference over a war.
class ArcherKills final : public engine::WorldSystem {
 public:
  explicit ArcherKills(engine::World&) {}
  static ArcherKills& Of(engine::World& w) { return w.System<ArcherKills>(); }
  int count = 0;
};

class ArrowAI : public engine::Component {
 public:
  float _speed = 20;             ///< Straight flight, metres a second. [Limit: > 0]
  float _overWallSpeedMin = 9;   ///< Launch speed of a lob, metres a second. [Limit: > 0]
  float _overWallSpeedMax = 12;  ///< [Limit: >= _overWallSpeedMin]
  engine::TemplateRef _hitParticle;  ///< Effect left where the arrow strikes.
  float _minDamage = 0;          ///< Set by the archer for straight shots; the template's for lobs.
  float _maxDamage = 0;          ///< [Limit: >= _minDamage]
  float _destroyAfterTouchTime = 0;  ///< Read by nothing.
  float _heightOffset = 0.5f;    ///< Aim this far above the target's position. Metres.
  float _destroyTime = 2;        ///< Seconds, for DestroyAfterTime.
  float _lifeTime = 4.5f;        ///< Seconds until an arrow that hit nothing goes. [Limit: > 0]

  /// Seconds between sticking in a body and being removed.
  static constexpr double kStuckLifeTime = 0.6;
  /// Yaw spread of a lob, whole degrees from -20 to 19.
  static constexpr int kLobYawMin = -20, kLobYawMaxExclusive = 20;

  static void Fields(engine::FieldList<ArrowAI>& f) {
    f("_speed", &ArrowAI::_speed)("_overWallSpeedMin", &ArrowAI::_overWallSpeedMin)(
        "_overWallSpeedMax", &ArrowAI::_overWallSpeedMax)("_hitParticle", &ArrowAI::_hitParticle)(
        "_minDamage", &ArrowAI::_minDamage)("_maxDamage", &ArrowAI::_maxDamage)(
        "_destroyAfterTouchTime", &ArrowAI::_destroyAfterTouchTime)("_heightOffset", &ArrowAI::_heightOffset)(
        "_destroyTime", &ArrowAI::_destroyTime)("_lifeTime", &ArrowAI::_lifeTime);
  }

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;

  void SetDamage(float minDamage, float maxDamage);
  /// Aims at the target's position raised by the height offset and flies
  /// there in a fixed direction; the arrow does not follow the target.
  void SetTarget(engine::GameObject* target, int battleState);
  /// Launches along the arrow's forward direction, turned by a random yaw,
  /// at a random speed of the lob range, under gravity.
  void FlyOverWall();
  void DestroySelf();

  bool StuckInBody() const { return _stuckInBody; }
  bool OverWall() const { return _overWall; }
  engine::Vec3 MoveVec() const { return _moveVec; }
  /// The launch speed of the last lob. Metres a second.
  float LaunchSpeed() const { return launchSpeed_; }

 private:
  engine::Routine DestroyAfter(double seconds);
  engine::Routine DestroyAfterTime();
  engine::RigidBody* Body();

  engine::Handle<engine::GameObject> _cutTarget;
  bool hasTarget_ = false;  ///< SetTarget was called (the target may be gone since).
  engine::Vec3 _moveVec{0};
  engine::Vec3 _heightOffsetVec{0};
  bool _stuckInBody = false;
  bool _overWall = false;
  float launchSpeed_ = 0;
  std::vector<engine::Handle<engine::AudioSource>> _hitSounds;
};

}  // namespace defence

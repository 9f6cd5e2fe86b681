#pragma once
// The manned ballista on the castle wall: the hero takes control of it from
// the HUD, turns and raises it step by step from its overlay and shoots
// bolts at the wave, one of the player's arrows a shot. Bolts are reused:
// they wait hidden in the ballista's rack (its children, the first one next
// to load), fly as rigid bodies, stick or break where they hit and come back
// into the rack.
//
// Scene conventions: the hero's interaction collider carries "InteractLayer";
// a foot soldier's collider carries "EnemyUnit" with the record on its
// parent; a ram's or tower's own class sits on its collider's object; the
// ground is layer 8, the walls layer 16.

#include "core/zones/interact_tag.h"
#include "defence/partners.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/collider.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/audio.h"
#include "engine/presentation/particles.h"
#include "engine/reflect.h"

namespace engine {
class RigidBody;
}

namespace defence {

class DragonBallistaNew;

/// One reusable bolt of a manned ballista's rack.
class BlackArrowNew : public engine::Component {
 public:
  // Set on the template.
  float _flySpeed = 40;      ///< Launch speed, metres a second. [Limit: > 0]
  int _minDamage = 10;       ///< Damage range, upper bound excluded. [Limit: >= 0]
  int _maxDamage = 20;       ///< [Limit: > _minDamage]
  engine::Handle<engine::ParticleSystem> _woodBreak;    ///< Splinters on siege engines and walls.
  engine::Handle<engine::ParticleSystem> _groundBreak;  ///< Dust on the ground.
  engine::Handle<engine::ParticleSystem> _orcBreak;     ///< The hit on a soldier.
  float _disappearTime = 2;  ///< Seconds it stays after a hit. [Limit: >= 0]
  float _lifetime = 4.5f;    ///< Longest flight, seconds. [Limit: > 0]
  // Its sounds (the projectile sound set's groups).
  engine::Handle<engine::AudioSource> _groundHitSound;
  engine::Handle<engine::AudioSource> _wallHitSound;
  engine::Handle<engine::AudioSource> _liveTargetHitSound;
  engine::Handle<engine::AudioSource> _siegeDamageSound;

  static void Fields(engine::FieldList<BlackArrowNew>& f) {
    f("_flySpeed", &BlackArrowNew::_flySpeed)("_minDamage", &BlackArrowNew::_minDamage)(
        "_maxDamage", &BlackArrowNew::_maxDamage)("_woodBreak", &BlackArrowNew::_woodBreak)(
        "_groundBreak", &BlackArrowNew::_groundBreak)("_orcBreak", &BlackArrowNew::_orcBreak)(
        "_disappearTime", &BlackArrowNew::_disappearTime)("_lifetime", &BlackArrowNew::_lifetime)(
        "_groundHitSound", &BlackArrowNew::_groundHitSound)("_wallHitSound", &BlackArrowNew::_wallHitSound)(
        "_liveTargetHitSound", &BlackArrowNew::_liveTargetHitSound)("_siegeDamageSound", &BlackArrowNew::_siegeDamageSound);
  }

  void OnCreated() override;
  void OnTriggerEnter(engine::Collider& other) override;

  /// Leaves the rack and flies straight ahead.
  void Fly();
  /// Back under the rack at its saved pose, whole and hidden.
  void BackIntoStack();

  bool InFlight() const { return _flying; }
  /// The whole number a hit takes: _minDamage up to but excluding _maxDamage.
  int GetDamage();

 private:
  struct EffectPose {
    engine::Vec3 position{0};
    engine::Quat rotation{1, 0, 0, 0};
  };
  engine::Routine FlyTime();
  engine::Routine Disappear();
  /// Stops where it is, its collider off; the visible model hidden when asked.
  void Stop(bool hideModel);
  void PlayDetached(engine::Handle<engine::ParticleSystem>& effect);
  void PutBack(engine::Handle<engine::ParticleSystem>& effect, const EffectPose& pose);
  void SetColliders(bool on);

  engine::Handle<engine::RigidBody> _rb;
  engine::Vec3 startPos{0};
  engine::Quat startRot{1, 0, 0, 0};
  engine::Handle<engine::GameObject> parentObject;
  EffectPose _woodParticle, _groundParticle, _orcHitParticle;
  engine::RoutineHandle _flight;
  bool _flying = false;
  bool _hit = false;  ///< One hit a flight: the first contact decides.
};

class DragonBallistaNew : public engine::Component {
 public:
  static constexpr float kMaxElevation = 55;   ///< Degrees up.
  static constexpr float kMinElevation = -45;  ///< Degrees down.
  static constexpr float kMaxTurn = 90;        ///< Degrees to each side.
  /// Seconds from the shot to the bolt's launch, and from there to the reload.
  static constexpr double kLaunchDelay = 0.03;
  static constexpr double kReloadDelay = 1;

  // Set in the scene.
  engine::Handle<engine::GameObject> _arrows;          ///< The rack; its children are the bolts.
  engine::Handle<engine::Animator> _animatedPart;      ///< The bow: "Shoot", "Reload".
  engine::Handle<engine::Animator> _rotateWheel;       ///< The winch wheel: the same triggers.
  engine::Handle<engine::GameObject> _reloadUI;        ///< Reload bar, shown only while reloading.
  engine::Handle<engine::GameObject> _reloadFillBar;   ///< Its fill; local x scale is the progress.
  float _reloadTime = 3;     ///< Whole shot cycle, seconds. [Limit: >= 1]
  float _rotateSpeed = 0.5f; ///< Degrees per aiming step. [Limit: > 0]
  // Its sounds (the artillery sound set's sources).
  engine::Handle<engine::AudioSource> _moveSound;
  engine::Handle<engine::AudioSource> _arrowLoadedSound;
  engine::Handle<engine::AudioSource> _loadSound;
  engine::Handle<engine::AudioSource> _shootSound;

  static void Fields(engine::FieldList<DragonBallistaNew>& f) {
    f("_arrows", &DragonBallistaNew::_arrows)("_animatedPart", &DragonBallistaNew::_animatedPart)(
        "_rotateWheel", &DragonBallistaNew::_rotateWheel)("_reloadUI", &DragonBallistaNew::_reloadUI)(
        "_reloadFillBar", &DragonBallistaNew::_reloadFillBar)("_reloadTime", &DragonBallistaNew::_reloadTime)(
        "_rotateSpeed", &DragonBallistaNew::_rotateSpeed)("_moveSound", &DragonBallistaNew::_moveSound)(
        "_arrowLoadedSound", &DragonBallistaNew::_arrowLoadedSound)("_loadSound", &DragonBallistaNew::_loadSound)(
        "_shootSound", &DragonBallistaNew::_shootSound);
  }

  void OnFirstFrame() override;
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // --- The overlay's operations ---
  void MoveUp();
  void MoveDown();
  void MoveLeft();
  void MoveRight();
  void StopMoveSound();
  /// Shoots when a bolt is loaded and the player has arrows; otherwise nothing.
  void ShootArrow();
  void TakeControlOfBallista();
  void ReleaseControlOfBallista();

  /// A bolt came back into the rack: loads it when the ballista waits for one.
  void BoltReturned();

  // --- Readers ---
  bool ReadyToShoot() const { return _readyToShoot; }
  bool IsReloading() const { return _isReloading; }
  /// From the shot until the reload has ended.
  bool ShotCycleRunning() const { return _shotCycle; }
  float ReloadProgress() const { return _scaleProgressBar.x; }
  float Elevation() const { return _curVerticalRotate; }
  float Turn() const { return _curHorizontalRotate; }
  BlackArrowNew* CurrentArrow() const { return _curArrow.Get(); }

 private:
  engine::Routine Shot();
  /// Loads the rack's first bolt; nothing when the rack is empty.
  void ArrowAppear();
  void TurnOffArrow();
  BlackArrowNew* FirstBolt() const;
  bool PlayerHasArrows() const;
  void SetCanShoot(bool on);
  void ShowReloadBar(bool on);
  void SetFill(float progress);
  void Trigger(const char* name);
  /// Starts the turning sound after a step; stops it at a limit.
  void StepSound(bool stepped);

  float _curReloadTime = 0;
  bool _isReloading = false;
  bool _shotCycle = false;
  engine::Vec3 _scaleProgressBar{1, 1, 1};
  engine::Handle<BlackArrowNew> _curArrow;
  bool _readyToShoot = false;
  engine::Handle<engine::GameObject> _leftRightRotationPoint;
  engine::Handle<engine::GameObject> _upDownRotationPoint;
  float _curHorizontalRotate = 0;
  float _curVerticalRotate = 0;
};

}  // namespace defence

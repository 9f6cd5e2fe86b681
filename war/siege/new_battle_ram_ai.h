#pragma once
// A battering ram of the wave, at most two a wave. The spawner places them
// in preparation, numbers them 1 and 2 and sends each to its gather place.
// At the attack ram 1 drives to the gate and ram 2 to ram 1's gather place,
// where it waits its turn. At the gate the ram strikes in a fixed rhythm,
// each strike a random damage to the gate; the strike that brings the gate
// down ends its work, and 2 s later it breaks itself, taking ram 2 with it.
// The manned ballista damages it; a ram at no health breaks apart, pays
// experience, and the spawner moves the next ram up or calls the gate
// breakers.
//
// Layout: the animator on the ram's own object (triggers "IsIdle", "IsWalk",
// "IsHit", clip "BatteringRaw_Attack"); child 3 the sounds (move, prepare to
// hit, gate destroyed, then groups of gate hits and break sounds).

#include <vector>

#include "battle/layers.h"
#include "engine/handle.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/layers.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/audio.h"
#include "engine/presentation/methods.h"
#include "engine/presentation/render.h"
#include "engine/presentation/tween.h"
#include "engine/reflect.h"
#include "war/siege/siege_engine.h"
#include "war/waves/wave_formation.h"

namespace war {

class NewGateController;
class NewWaveSpawner;

class BattleRamSounds : public engine::Component {
 public:
  static constexpr std::size_t kSoundsChild = 3;

  static void Methods(engine::MethodList<BattleRamSounds>& m);
  void OnCreated() override;

  // The animation's cues.
  void StartMoving();
  void StopMoving();
  void PrepareToHitSound();
  void DestroyGateSound();
  /// One of the gate hits, picked at random.
  void HitGateSound();
  /// One of the break sounds, picked at random.
  void DestroySound();

  engine::Handle<engine::AudioSource> _moveSound, _prepareToHitSound, _destroyGateSound;
  std::vector<engine::Handle<engine::AudioSource>> _hitGateSounds, _destroySounds;

 private:
  engine::Handle<engine::GameObject> _soundsParent;
};

class NewBattleRamAI : public engine::Component, public ISiegeEngine {
 public:
  enum class OrderState { WALK_OUT_OF_PORTAL = 0, STAND_WAIT_GATHER_WAVE = 1, GO_TO_GATE = 2, GO_TO_FIRST_POS = 3, ATTACK_GATE = 4 };
  enum class BehaviourType { WAVE_TYPICAL = 0 };
  /// The animation the ram shows; each fires its animator trigger.
  enum class ActionState { IDLE = 0, WALK = 1, HIT = 2 };

  /// Seconds from the breaking strike to the ram's own break.
  static constexpr int kAfterGateBroken = 2;
  /// Seconds the broken ram stays before it goes.
  static constexpr double kBreakTime = 2;

  // --- Set on the template ---
  engine::Handle<engine::Renderer> _meshRenderer;  ///< Body: faded in, hidden when broken.
  float _materializeTime = 3;                      ///< Fade-in. Seconds.
  float _fadeOutTime = 1;                          ///< Fade-out. Seconds.
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  float _attackTimeRate = 4;                       ///< One strike cycle beyond the pause, plus 2. Seconds.
  int _maxHP = 100;                                ///< Full health. [Limit: > 0]
  int _minDamage = 10, _maxDamage = 20;            ///< One strike's damage; the upper bound excluded. [Limit: _maxDamage > _minDamage]
  engine::Handle<engine::GameObject> _healthBar;   ///< Its local y scale shows health.
  engine::Handle<engine::GameObject> _breakParticle;  ///< Shown when the ram breaks.
  float _pauseBeforeHits = 1;                      ///< At the start of every strike cycle. Seconds.
  int _xpPoints = 0;                               ///< Paid when destroyed by damage.
  engine::Vec3 _heightVec{0, 5, 0};                ///< Terrain ray start above a point. Metres.
  float _raycastDist = 10;                         ///< Terrain ray length. Metres.

  static void Fields(engine::FieldList<NewBattleRamAI>& f) {
    f("_meshRenderer", &NewBattleRamAI::_meshRenderer)("_materializeTime", &NewBattleRamAI::_materializeTime)(
        "_fadeOutTime", &NewBattleRamAI::_fadeOutTime)("_groundLayer", &NewBattleRamAI::_groundLayer)(
        "_attackTimeRate", &NewBattleRamAI::_attackTimeRate)("_maxHP", &NewBattleRamAI::_maxHP)(
        "_minDamage", &NewBattleRamAI::_minDamage)("_maxDamage", &NewBattleRamAI::_maxDamage)(
        "_healthBar", &NewBattleRamAI::_healthBar)("_breakParticle", &NewBattleRamAI::_breakParticle)(
        "_pauseBeforeHits", &NewBattleRamAI::_pauseBeforeHits)("_xpPoints", &NewBattleRamAI::_xpPoints)(
        "_heightVec", &NewBattleRamAI::_heightVec)("_raycastDist", &NewBattleRamAI::_raycastDist);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  void InitValues(const engine::Vec3& spawnPoint, const engine::Vec3& enterWorldPoint, EnemyPlacePtr gatherPlace,
                  const engine::Vec3& underWallPlace, const engine::Vec3& firstPos, NewWaveSpawner* newWaveSpawner);
  void GoToGatherPlace();
  /// Drives to the gate and strikes it; a ram already striking there goes on as it was.
  void GoToGate();
  void GoToFirstPosition();
  /// The manned ballista's bolts. A broken ram takes no more.
  void GetDamage(int damage);
  /// Stops everything and breaks (once).
  void DestroySelf() override;
  SiegeEngineKind EngineKind() const override { return SiegeEngineKind::Ram; }
  void SetRamNum(int num) { _ramNum = num; }
  int GetRamNum() const { return _ramNum; }
  /// Sets the idle flag (idle but for WALK) and fires the state's trigger; other values do nothing.
  void SetActionState(ActionState state);

  OrderState GetOrderState() const { return _currentOrderState; }
  int CurHP() const { return _curHP; }
  bool IsBroken() const { return broken_; }
  float HitAnimTime() const { return _hitAnimTime; }
  engine::Vec3 UnderGatePoint() const { return _underGatePoint; }
  engine::Vec3 FirstPosition() const { return _firstPosition; }
  EnemyPlacePtr GatherPlace() const { return _gatherPlace; }
  engine::NavAgent* Agent() const { return _navMeshAgent.Get(); }
  engine::Animator* GetAnimator() const { return _animator.Get(); }

  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos) const;

 private:
  bool Arrived() const;
  void SetDestination(const engine::Vec3& p);
  /// An unbroken ram drives off to a point, its wheels and sound going again.
  void DriveTo(OrderState order, const engine::Vec3& point);
  void Stop();
  void RestoreAnimSpeed();
  void SetAlpha(float a);
  void Break();
  engine::Routine Hit();
  engine::Routine DestroyIn(int seconds);
  engine::Routine BreakRoutine();

  engine::PropertyBlock _materialBlock;
  engine::Handle<engine::NavAgent> _navMeshAgent;
  engine::Handle<engine::Animator> _animator;
  engine::Handle<BattleRamSounds> _sounds;
  engine::Handle<NewGateController> _newGateController;
  engine::Handle<NewWaveSpawner> _newWaveSpawner;
  bool _isOnIdle = true;
  int _curHP = 0;
  engine::Vec3 _spawnPoint{0}, _enterWorldPoint{0}, _underGatePoint{0}, _firstPosition{0};
  EnemyPlacePtr _gatherPlace;
  float _hitAnimTime = 0;
  int _ramNum = 0;
  OrderState _currentOrderState = OrderState::WALK_OUT_OF_PORTAL;
  BehaviourType _currentBehaviourType = BehaviourType::WAVE_TYPICAL;
  float _prevAnimSpeed = 0;
  bool speedSaved_ = false;
  bool broken_ = false;
  engine::RoutineHandle hit_;
  engine::TweenHandle _fade;
};

}  // namespace war

#pragma once
// A wheeled siege tower of the wave. The spawner places it in preparation;
// it drives out of the portal by two waypoints to its gather place and waits
// there frozen. At the attack it drives to the wall (a second-row tower first
// to its waiting place), opens its bridge onto the wall and then asks the
// dispatcher again and again for a soldier to climb through it. The manned
// ballista damages it; when it breaks, the soldiers walking to it lose their
// way, those inside vanish with it, and a first-row tower calls the
// second-row towers of its side.
//
// Layout: child 0 carries the animator (triggers "IsBattleIdleShort",
// "IsWalk", "IsOpen", clip "SiegeT_FallingCover"); child 1 the sounds (move,
// connect to wall, drop bridge, then a group of break sounds).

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

class NewWaveSpawner;

class SiegeTowerSounds : public engine::Component {
 public:
  static constexpr std::size_t kSoundsChild = 1;

  static void Methods(engine::MethodList<SiegeTowerSounds>& m);
  void OnCreated() override;

  // The animation's cues.
  void StartMoving();
  void StopMoving();
  void ConnectToWallSound();
  void DropBridgeSound();
  /// One of the break sounds, picked at random.
  void DestroySound();

  engine::Handle<engine::AudioSource> _moveSound, _connectToWallSound, _dropBridgeSound;
  std::vector<engine::Handle<engine::AudioSource>> _destroySounds;

 private:
  engine::Handle<engine::GameObject> _soundsParent;
};

class NewSiegeTowerAI : public engine::Component, public ISiegeEngine {
 public:
  enum class OrderState { WALK_OUT_OF_PORTAL = 0, STAND_WAIT_GATHER_WAVE = 1, GO_TO_WALL = 2, GO_TO_FIRST_POS = 3, STAND_NEAR_WALL = 4 };
  enum class Side { RIGHT = 0, LEFT = 1 };
  enum class BehaviourType { WAVE_TYPICAL = 0 };
  /// The animation the tower shows; each fires its animator trigger (OPEN lowers the bridge).
  enum class ActionState { IDLE = 0, WALK = 1, OPEN = 2 };

  /// Share of the opening clip after which the bridge is down.
  static constexpr double kBridgeDownFraction = 0.73;
  /// Seconds the broken tower stays before it goes.
  static constexpr double kBreakTime = 2;

  // --- Set on the template ---
  engine::Handle<engine::Renderer> _meshRenderer;    ///< Body: faded in, hidden when broken.
  int _maxHP = 100;                                  ///< Full health. [Limit: > 0]
  engine::Handle<engine::GameObject> _healthBar;     ///< Its local y scale shows health.
  float _materializeTime = 3;                        ///< Fade-in. Seconds.
  float _fadeOutTime = 0.3f;                         ///< Fade-out. Seconds.
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  engine::Handle<engine::GameObject> _particleHitWall;  ///< Shown when the bridge hits the wall.
  engine::Handle<engine::GameObject> _breakParticle;    ///< Shown when the tower breaks.
  int _xpPoints = 0;                                 ///< Paid when destroyed by damage.
  engine::Vec3 _heightVec{0, 5, 0};                  ///< Terrain ray start above a point. Metres.
  float _raycastDist = 10;                           ///< Terrain ray length. Metres.
  int _timeBetweenMobsCall = 4;                      ///< Seconds between calls for a climber. [Limit: > 0]
  int _timeBeforeCallFirstMob = 3;                   ///< Seconds from the bridge down to the first call. [Limit: >= 0]

  static void Fields(engine::FieldList<NewSiegeTowerAI>& f) {
    f("_meshRenderer", &NewSiegeTowerAI::_meshRenderer)("_maxHP", &NewSiegeTowerAI::_maxHP)(
        "_healthBar", &NewSiegeTowerAI::_healthBar)("_materializeTime", &NewSiegeTowerAI::_materializeTime)(
        "_fadeOutTime", &NewSiegeTowerAI::_fadeOutTime)("_groundLayer", &NewSiegeTowerAI::_groundLayer)(
        "_particleHitWall", &NewSiegeTowerAI::_particleHitWall)("_breakParticle", &NewSiegeTowerAI::_breakParticle)(
        "_xpPoints", &NewSiegeTowerAI::_xpPoints)("_heightVec", &NewSiegeTowerAI::_heightVec)(
        "_raycastDist", &NewSiegeTowerAI::_raycastDist)("_timeBetweenMobsCall", &NewSiegeTowerAI::_timeBetweenMobsCall)(
        "_timeBeforeCallFirstMob", &NewSiegeTowerAI::_timeBeforeCallFirstMob);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  void InitValues(const engine::Vec3& spawnPoint, const engine::Vec3& enterWorldPoint, EnemyPlacePtr gatherPlace,
                  const engine::Vec3& underWallPlace, const engine::Vec3& transferPoint, const engine::Vec3& firstPos,
                  NewWaveSpawner* newWaveSpawner);
  /// Out of the portal: the enter-world point, the transfer point, the gather place.
  void GoToGatherPlace();
  void GoToWall();
  void GoToFirstPosition();
  /// The manned ballista's bolts. A broken tower takes no more.
  void GetDamage(int damage);
  /// The spawner's cleanup: breaks at once.
  void DestroySelf() override;
  SiegeEngineKind EngineKind() const override { return SiegeEngineKind::Tower; }
  /// Asks the dispatcher for the next climber.
  void CallToTower();
  /// Sets the idle flag (idle but for WALK) and fires the state's trigger; other values do nothing.
  void SetActionState(ActionState state);
  /// Stops and freezes in its pose.
  void SetWaitIdle();

  void SetFirstRow(bool on) { _isFirstRow = on; }
  bool IsFirstRow() const { return _isFirstRow; }
  Side GetTowerSide() const { return _towerSide; }
  void SetTowerSide(Side side) { _towerSide = side; }
  void Activate(bool on) { _isActive = on; }
  bool IsActive() const { return _isActive; }
  bool IsBroken() const { return broken_; }
  OrderState GetOrderState() const { return _currentOrderState; }
  int CurHP() const { return _curHP; }
  float OpenAnimTime() const { return _openAnimTime; }
  engine::Vec3 UnderWallPoint() const { return _underWallPoint; }
  engine::Vec3 FirstPosition() const { return _firstPosition; }
  EnemyPlacePtr GatherPlace() const { return _gatherPlace; }
  engine::NavAgent* Agent() const { return _navMeshAgent.Get(); }
  engine::Animator* GetAnimator() const { return _animator.Get(); }
  float Alpha() const { return alpha_; }

  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos) const;

  /// Soldiers sent to it and not yet inside; the dead stay listed.
  std::vector<engine::Handle<engine::GameObject>> enemiesGoingToSiegeTower;
  /// Soldiers inside it, until they land on the wall.
  std::vector<engine::Handle<engine::GameObject>> enemiesInsideSiegeTower;

 private:
  bool Arrived() const;
  void SetDestination(const engine::Vec3& p);
  void FaceForward();
  void RestoreAnimSpeed();
  void SetAlpha(float a);
  void Break();
  void DropEverybodyFromSiegeTower();
  engine::Routine ConnectToWall();
  engine::Routine BreakRoutine();

  engine::PropertyBlock _materialBlock;
  engine::Handle<engine::NavAgent> _navMeshAgent;
  engine::Handle<engine::Animator> _animator;
  engine::Handle<SiegeTowerSounds> _sounds;
  engine::Handle<NewWaveSpawner> _newWaveSpawner;
  bool _isOnIdle = true;
  int _curHP = 0;
  engine::Vec3 _spawnPoint{0}, _enterWorldPoint{0}, _transferPoint{0}, _underWallPoint{0}, _firstPosition{0};
  EnemyPlacePtr _gatherPlace;
  float _openAnimTime = 0;
  Side _towerSide = Side::RIGHT;
  OrderState _currentOrderState = OrderState::WALK_OUT_OF_PORTAL;
  BehaviourType _currentBehaviourType = BehaviourType::WAVE_TYPICAL;
  bool _isActive = false;
  float _prevAnimSpeed = 0;
  bool speedSaved_ = false;
  int _midwayState = 0;
  bool _isFirstRow = false;
  bool broken_ = false;
  engine::TweenHandle _fade;
  float alpha_ = 1;
};

}  // namespace war

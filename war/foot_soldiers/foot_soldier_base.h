#pragma once
// What the two enemy foot soldiers have in common, NewOrcAI and the older
// NewGoblinAI: their orders, states and animations, the walk out of the
// portal to the formation place, the idles and cries while the wave gathers,
// the war-start screams and the march to the wall, the ways over the wall
// (ladders and siege towers, foot_soldier_siege_routes.cpp), the gate
// (foot_soldier_gate.cpp), the walk lines inside the castle, the battle-walk
// speeds, the fades, and the leaving of every list at death. How a unit
// sees, chooses and strikes defenders is its own, and so is what it does on
// landing on the wall walk.
//
// Beside it on the unit's object: the combat record (EnemyUnit), a
// navigation agent and an animator.

#include <vector>

#include "battle/enemy_unit.h"
#include "battle/layers.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/render.h"
#include "engine/presentation/tween.h"
#include "engine/reflect.h"
#include "war/siege/orc_laddar_ai.h"
#include "war/waves/wave_formation.h"

namespace battle {
class Defender;
}  // namespace battle

namespace war {

class GoblinSounds;
class NewGateController;
class NewSiegeTowerAI;
class NewWaveSpawner;

class FootSoldierBase : public engine::Component, public ISiegeClimber {
 public:
  enum class OrderState { WALK_OUT_OF_PORTAL = 0, STAND_WAIT_GATHER_WAVE = 1, PREPARE_ATTACK = 2, ATTACK = 3 };
  enum class Animations {
    BATTLE_IDLE = 0, WALK = 1, BATTLECRY_SHORT = 2, BATTLECRY_LONG = 3, BATTLE_IDLE_SHORT = 4, BATTLE_IDLE_LONG = 5,
    BATTLE_WALK_1 = 6, BATTLE_WALK_2 = 7, ATTACK = 8, TAKE_DAMAGE_SM = 9, TAKE_DAMAGE_BIG = 10, DEATH = 11, CLIMB = 12,
    DEATH_2 = 13, BATTLE_WALK_FAST = 14, JUMP = 15, JUMP_FROM_LADDER = 16, FALL_FROM_LADDER = 17,
  };

  /// Steps within the attack (`_attackState`).
  struct AttackStates {
    static constexpr int kNone = -1;              ///< Not attacking; dead.
    static constexpr int kToFirstPosition = 0;    ///< Second block, to its first attack position.
    static constexpr int kToWall = 1;             ///< To its place under the wall.
    static constexpr int kUnderWall = 2;          ///< Under the wall, gate breakers asked for.
    static constexpr int kClimbing = 3;
    static constexpr int kTowardsPrincess = 4;    ///< On the wall top or inside.
    static constexpr int kToLadder = 5;
    static constexpr int kThroughGate = 9;        ///< In through the gate to walk line 1.
    static constexpr int kToWalkLine2 = 10;
    static constexpr int kToSiegeTower = 15;
    static constexpr int kToGateBreakPlace = 25;
    static constexpr int kLostItsWay = 50;
    static constexpr int kChasing = 100;
    static constexpr int kStriking = 101;
  };
  /// Steps within the routes over the wall (`_attackState`), beside AttackStates.
  struct SiegeStates {
    static constexpr int kOnTowerFloor = 16;      ///< Walking along the tower's upper floor.
    static constexpr int kBeforeJump = 17;        ///< About to jump from a tower or a ladder top.
    static constexpr int kJumpFromTower = 18;
    static constexpr int kIntoTower = 19;         ///< Walking up the tower's ramp.
    static constexpr int kFalling = 20;
    static constexpr int kJumpFromLadder = 21;
  };

  // --- Set on the unit's template ---
  engine::Handle<engine::Renderer> _meshRenderer;       ///< Body faded in and out.
  engine::Handle<engine::CapsuleCollider> _bodyCollider;  ///< Scan centre; off while climbing and after death.
  engine::Handle<engine::GameObject> _ladderPoint;      ///< Where a carried ladder is held.
  engine::TemplateRef _ladder;                          ///< Ladder template; none: the unit carries nothing.
  float _materializeTime;             ///< Fade-in. Seconds.
  float _fadeOutTime = 2;             ///< Fade-out. Seconds.
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);  ///< Layers the terrain ray hits.
  engine::Vec3 _heightVec{0, 5, 0};   ///< Terrain ray start above the point. Metres.
  float _raycastDist = 10;            ///< Terrain ray length. Metres.
  int _enemiesFightingLimit = 2;      ///< Kept for the template; the record holds the live limit.
  float _battleWalkSpeedCoef = 4;     ///< Speed divisor of the battle walk. [Limit: > 0]
  float _battleWalkFastSpeedCoef;     ///< Speed divisor of the fast battle walk. [Limit: > 0]

  /// The shared template fields, for the soldiers' own Fields().
  template <class T>
  static void BaseFields(engine::FieldList<T>& f) {
    using B = FootSoldierBase;
    f("_meshRenderer", static_cast<engine::Handle<engine::Renderer> T::*>(&B::_meshRenderer))(
        "_bodyCollider", static_cast<engine::Handle<engine::CapsuleCollider> T::*>(&B::_bodyCollider))(
        "_ladderPoint", static_cast<engine::Handle<engine::GameObject> T::*>(&B::_ladderPoint))(
        "_ladder", static_cast<engine::TemplateRef T::*>(&B::_ladder))(
        "_materializeTime", static_cast<float T::*>(&B::_materializeTime))(
        "_fadeOutTime", static_cast<float T::*>(&B::_fadeOutTime))(
        "_groundLayer", static_cast<engine::LayerMask T::*>(&B::_groundLayer))(
        "_heightVec", static_cast<engine::Vec3 T::*>(&B::_heightVec))("_raycastDist", static_cast<float T::*>(&B::_raycastDist))(
        "_enemiesFightingLimit", static_cast<int T::*>(&B::_enemiesFightingLimit))(
        "_battleWalkSpeedCoef", static_cast<float T::*>(&B::_battleWalkSpeedCoef))(
        "_battleWalkFastSpeedCoef", static_cast<float T::*>(&B::_battleWalkFastSpeedCoef));
  }

  // Set on the template: the climb fits the wall it is meant for.
  float _climbSpeed = 0.2f;            ///< Along the climb direction. Metres a second. [Limit: > 0]
  float _distToClimbe = 1.4f;          ///< Climb length before the jump onto the wall. Metres.
  float _jumpFromLadderDist = 0.6f;    ///< Forward reach of the jump off a ladder. Metres.
  engine::Vec3 _ladderPlaceOffset{0, -0.2f, 0.58f};  ///< Shift of a ladder when set. Metres.
  float _battleWalkSpeed = 0.25f;      ///< Scripted walks inside a tower. Metres a second.
  float _timeInSiegeTower = 4;         ///< Wait inside a tower. Seconds.
  engine::Vec3 _towerFloorOffset{0, 1.75f, 1.2f};  ///< Upper floor from the tower's entry point. Metres.
  float _jumpDist = 0.65f;             ///< Reach of the jump off a tower. Metres.
  float _jumpSpeed = 0.95f;            ///< Metres a second. [Limit: > 0]
  float _startfallSpeed = 1.5f;        ///< Metres a second.
  float _maxFallSpeed = 5;             ///< Bound of the fall speed. Metres a second.
  float _fallSpeedIncreaseCoef = 1.08f;  ///< Per step of the fall.

  /// The template fields of the ways over the wall, for the soldiers' own Fields().
  template <class T>
  static void RouteFields(engine::FieldList<T>& f) {
    using B = FootSoldierBase;
    using V = engine::Vec3;
    f("_climbSpeed", static_cast<float T::*>(&B::_climbSpeed))("_distToClimbe", static_cast<float T::*>(&B::_distToClimbe))(
        "_jumpFromLadderDist", static_cast<float T::*>(&B::_jumpFromLadderDist))(
        "_ladderPlaceOffset", static_cast<V T::*>(&B::_ladderPlaceOffset))(
        "_battleWalkSpeed", static_cast<float T::*>(&B::_battleWalkSpeed))(
        "_timeInSiegeTower", static_cast<float T::*>(&B::_timeInSiegeTower))(
        "_towerFloorOffset", static_cast<V T::*>(&B::_towerFloorOffset))("_jumpDist", static_cast<float T::*>(&B::_jumpDist))(
        "_jumpSpeed", static_cast<float T::*>(&B::_jumpSpeed))("_startfallSpeed", static_cast<float T::*>(&B::_startfallSpeed))(
        "_maxFallSpeed", static_cast<float T::*>(&B::_maxFallSpeed))(
        "_fallSpeedIncreaseCoef", static_cast<float T::*>(&B::_fallSpeedIncreaseCoef));
  }

  // --- Set up by the spawner, between creation and the first frame ---
  void InitValues(const engine::Vec3& spawnPoint, const engine::Vec3& enterWorldPoint, EnemyPlacePtr gatherPlace,
                  const engine::Vec3& underWallPlace, const engine::Vec3& firstWavePlace, NewWaveSpawner* newWaveSpawner);
  void IsSecondBlock() { _isSecondBlock = true; }
  void SetLadderCarrierNumber(int num) { _ladderPosNumber = num; }
  int GetLadderCarrierNumber() const { return _ladderPosNumber; }

  // --- Orders ---
  /// War start: idle, scream, then march to the wall.
  void SetWarMode(int screamTime);
  /// The second block's march to the wall.
  void CallSeconBlockToWall();
  /// Takes a copy of the ladder template onto the back, when the unit has one.
  void CarryLadder();
  /// A carrier given another job: its ladder is destroyed.
  void DropLadder();
  /// Dispatcher: walk to a placed ladder and climb it.
  void GoToLadder(OrcLaddarAI* ladder);
  /// Dispatcher: walk to an open tower and climb through it.
  void GoToSiegeTower(NewSiegeTowerAI* tower);
  /// To the first free gate-break place, then strikes at the gate until it falls.
  void GoBreakGate();
  /// In through the broken gate along the walk lines.
  virtual void GoInsideCastle() = 0;
  /// The ladder broke under the unit.
  void FallFromLadder() override;
  /// Its tower broke while it was inside: it vanishes.
  void DieInsideSiegeTower() override;
  /// Leaves the climber list of its ladder, or else the passenger list of its tower.
  void RemoveFromLadderOrSiegeTower();

  // --- Readers ---
  bool IsLadderCarrier() const { return _ladderCarrier; }
  bool IsGateBreaker() const { return _isGateBreaker; }
  void SetGateBreaker(bool b) { _isGateBreaker = b; }
  bool IsInSecondBlock() const { return _isSecondBlock; }
  int GetAttackState() const { return _attackState; }
  OrderState GetOrderState() const { return _currentOrderState; }
  int GetNearbyDefenders() const { return int(_nearbyEnemies.size()); }
  bool HasTarget() const { return _hasCurrentTarget; }
  bool IsOnIdle() const { return _isOnIdle; }
  battle::EnemyUnit* Record() const { return _enemyUnit.Get(); }
  engine::NavAgent* Agent() const { return _navMeshAgent.Get(); }
  EnemyPlacePtr GatherPlace() const { return _gatherPlace; }
  float AttackAnimTime() const { return _attackAnimTime; }
  /// The opacity last written to the body.
  float Alpha() const { return alpha_; }
  bool IsClimbingLadder() const { return _isClimbingLadder; }
  bool IsInsideSiegeTower() const { return _isInsideSiegeTower; }
  bool IsFalling() const { return _isFalling; }
  float DistClimbed() const { return _distClimbed; }
  OrcLaddarAI* MyLadder() const;
  NewSiegeTowerAI* MySiegeTower() const;
  engine::Vec3 JumpToPoint() const { return _jumpToPoint; }
  engine::Vec3 FallToPoint() const { return _fallToPoint; }
  float CurFallSpeed() const { return _curFallSpeed; }
  /// The gate-break place held; null when none.
  EnemyPlacePtr GateBreakPos() const { return _gateBreakPos; }

  /// The ground point under a point; (0, 0, 0) when nothing is hit.
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos) const;
  /// Fires the state's animator trigger, sets the idle flag and the walking speed.
  virtual void SetActionState(Animations state);

 protected:
  /// The two defaults the soldiers' templates start from apart.
  FootSoldierBase(float materializeTime, float battleWalkFastSpeedCoef)
      : _materializeTime(materializeTime), _battleWalkFastSpeedCoef(battleWalkFastSpeedCoef) {}

  /// The animator, agent, record, the castle's walk lines, the climb and ramp directions.
  void FindCommonParts();
  /// Reads the lengths of the cry, attack and death clips of orcs or of goblins.
  void ReadClipTimes(bool orcClips);
  virtual void SetDestination(const engine::Vec3& point);
  void FaceForward();
  bool AgentEnabled() const;
  bool Arrived() const;
  /// Halts the agent's path and switches the agent off, as a dying unit does.
  void StopAgent();
  void SetBodyCollider(bool on);
  /// Climbing, riding a tower or breaking the gate: no defenders are chosen.
  bool Busy() const { return _isClimbingLadder || _isInsideSiegeTower || _isGateBreaker; }
  bool HoldsNearby(const battle::Defender* d) const;
  void DropNearby(const battle::Defender* d);
  engine::Vec3 RandomPointOnWalkLine(const engine::BoxCollider* box);

  /// Out of the portal: halfway first, then on to the formation place.
  void WalkOutOfPortal();
  /// Every arrival: the walk out of the portal ends at the formation place;
  /// in the attack the soldier's own ArrivedInAttack takes it.
  void ArrivalStep();
  virtual void ArrivedInAttack() = 0;
  /// The wall march of the first block, after the soldier's destination and state are set.
  virtual void MarchedToWall() {}
  /// Under the wall at a fast battle walk.
  void RunUnderWall();
  /// In through the broken gate towards a random point of walk line 1.
  void WalkThroughGate();
  /// From walk line 1 on to line 2, keeping the soldier's lane.
  void WalkToLine2();
  /// A chase begins; the route it interrupts is kept for afterwards.
  void StartChase();
  /// A chase or a swing ends: back to the route it interrupted.
  void EndChase();

  /// Leaves the spawner's lists, the target (when `releaseTarget`) and every battle zone.
  void RemoveFromAllLists(bool releaseTarget);
  void Fade(float from, float to, double seconds);
  void SetAlpha(float alpha);
  /// A job from the dispatcher ends the war-start cries and a march still to come.
  void StopMarch();

  // --- Ways over the wall (foot_soldier_siege_routes.cpp) ---
  /// The unit's death has begun: it takes no more jobs.
  virtual bool IgnoresOrders() const = 0;
  /// Sets the carried ladder against the wall; false when there is none to set.
  bool SetLadderAgainstWall();
  /// Onto its ladder: off the field and out of reach. False (and lost its way) without a ladder.
  bool MountLadder();
  /// The climb, the jumps and the fall, each moving by its speed times the physics step.
  void SiegeRouteStep(float towerJumpSpeed, float ladderJumpSpeed);
  /// The walks inside a tower, by the frame's time.
  void SiegeRouteFrame();
  void StartWalkIntoSiegeTower();
  /// Where a jump of `reach` forward lands, and its direction.
  void AimJump(float reach);
  /// One step of a jump or fall towards its point; true once it is there.
  bool MoveTowardsPoint(const engine::Vec3& point, const engine::Vec3& dir, float speed);
  /// Off the ladder's top onto the wall walk.
  virtual void StandOnWall() = 0;
  /// Off the tower's bridge onto the wall walk.
  virtual void LandFromTower() = 0;
  /// The wait before a jump is over: it leaves in `jumpState`.
  virtual void BeginJump(int jumpState) { _attackState = jumpState; }
  /// Out of the tower's inside onto its upper floor.
  virtual void ShowUpOnTowerFloor() {}
  virtual engine::Routine JumpFromSiegeTowerToWall() = 0;
  virtual void StartRandomRoars() {}
  virtual void StopRandomRoars() {}
  /// Out of the wave and the world at once, with no kill counted.
  virtual void LeaveBattle();
  engine::Routine JumpFromLadderOnWall();
  engine::Routine WalkIntoSiegeTower();
  engine::Routine InsideSiegeTower();
  engine::Routine DieAfterFalling();

  // --- The gate (foot_soldier_gate.cpp) ---
  NewGateController* Gate() const;
  bool GateDestroyed() const;
  void AskGateForBreakers();
  /// At the gate-break place: face the gate and start striking.
  void ReachedGateBreakPlace();
  /// A dying breaker frees its place and, while the gate stands, is replaced.
  void RemoveGateBreaker();
  /// What the next strike on the gate deals.
  virtual float GateStrikeDamage() = 0;
  engine::Routine HitGate();

  engine::Routine WaitIdle();
  engine::Routine WarStart(int screamTime);
  engine::Routine Scream();
  engine::Routine GoToWall();
  engine::Routine GoToWallSecondBlock();
  /// The death clip, the fade and the removal of the unit's object.
  engine::Routine FallAndFadeOut();

  engine::PropertyBlock _materialBlock;
  engine::Handle<engine::NavAgent> _navMeshAgent;
  engine::Handle<engine::Animator> _animator;
  engine::Handle<engine::BoxCollider> _castleWalkLine1, _castleWalkLine2;
  engine::Handle<battle::EnemyUnit> _enemyUnit;
  engine::Handle<NewWaveSpawner> _newWaveSpawner;
  engine::Handle<GoblinSounds> _sounds;  ///< The voice; none for a soldier without one.

  engine::Vec3 _spawnPoint{0};
  engine::Vec3 _enterWorldPoint{0};
  engine::Vec3 _underWallPos{0};
  engine::Vec3 _firstWavePos{0};
  EnemyPlacePtr _gatherPlace;
  engine::Handle<engine::GameObject> _myLadder;
  engine::Handle<NewSiegeTowerAI> _mySiegeTower;

  float _battlecryShortAnimTime = 0, _battlecryLongAnimTime = 0, _attackAnimTime = 0, _deathAnimTime = 0;

  OrderState _currentOrderState = OrderState::WALK_OUT_OF_PORTAL;
  int _attackState = AttackStates::kNone;
  int _attackStateBeforeHit = 0;
  bool _isClimbingLadder = false;
  bool _isInsideSiegeTower = false;
  bool _walkTargetSet = false;
  engine::Vec3 _walkTargetPoint{0};
  bool _isGateBreaker = false;
  EnemyPlacePtr _gateBreakPos;
  int _ladderPosNumber = 0;
  bool _ladderCarrier = false;
  std::vector<engine::Handle<battle::Defender>> _nearbyEnemies;
  bool _hasCurrentTarget = false;
  bool _checkForNewTarget = false;
  bool _isOnIdle = true;
  bool _midway = false;
  bool _isSecondBlock = false;
  bool _waitIdleFirstTime = true;
  bool _isBattleWalkSpeed = false;
  bool _isBattleWalkFastSpeed = false;
  engine::Vec3 _climbDir{0};
  engine::Vec3 _walkInsideTowerDir{0};
  float _distClimbed = 0;
  engine::Vec3 _siegeTowertEnterPoint{0};
  engine::Vec3 _jumpToPoint{0}, _jumpDir{0};
  float _prevJumpDistLeft = 0, _jumpDistLeft = 0;
  engine::Vec3 _fallToPoint{0}, _fallFromLadderDir{0};
  float _curFallSpeed = 0, _prevFallDistLeft = 0, _fallDistLeft = 0, _fallDist = 0;
  bool _isFalling = false;

  engine::RoutineHandle _waitIdleRoutine, _screamRoutine, _hitRoutine;
  engine::RoutineHandle _marchRoutine;  ///< War start, then the go-to-wall routine of either block.
  engine::RoutineHandle _walkIntoTowerRoutine;
  engine::TweenHandle _fade;
  float alpha_ = 1;
};

}  // namespace war

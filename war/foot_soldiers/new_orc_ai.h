#pragma once
// The behaviour of every enemy foot soldier, goblins and orcs alike. A unit
// walks out of the portal to its formation place and waits there with idles
// and battle cries; at war start it screams and marches to the wall; the
// wave spawner's dispatcher may send it elsewhere. Once it stands on the wall
// top or inside the castle it scans for defenders, chases and strikes them,
// and otherwise walks on towards the princess. Its death takes it out of
// every battle list and, after the death clip and a fade, out of the world.
//
// Beside it on the unit's object: the combat record (EnemyUnit), the sound
// set (GoblinSounds), a navigation agent, an animator, a detection sphere;
// the body capsule sits on a child tagged "EnemyUnit".

#include <memory>
#include <string>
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
#include "war/waves/wave_formation.h"

namespace battle {
class Defender;
}  // namespace battle

namespace war {

class GoblinSounds;
class NewGateController;
class NewSiegeTowerAI;
class NewWaveSpawner;
class OrcLaddarAI;

class NewOrcAI : public engine::Component, public battle::EnemyUnitAI {
 public:
  enum class OrderState { WALK_OUT_OF_PORTAL = 0, STAND_WAIT_GATHER_WAVE = 1, PREPARE_ATTACK = 2, ATTACK = 3 };
  enum class BehaviourType { WAVE_TYPICAL = 0 };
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

  // --- Set on the unit's template ---
  engine::Handle<engine::Renderer> _meshRenderer;       ///< Body faded in and out.
  engine::Handle<engine::CapsuleCollider> _bodyCollider;  ///< Scan centre; off while climbing and after death.
  engine::Handle<engine::GameObject> _ladderPoint;      ///< Where a carried ladder is held.
  engine::TemplateRef _ladder;                          ///< Ladder template; none: the unit carries nothing.
  engine::LayerMask _enemyCollidersLayer = 0;           ///< Layers scanned for defenders.
  float _enemyDetectRadius = 1.3f;    ///< Scan radius; a chase is given up beyond 1.25 times it. Metres.
  float _enemyUpdatesTime = 1;        ///< Scan period. Seconds. [Limit: > 0]
  float _materializeTime = 2;         ///< Fade-in. Seconds.
  float _fadeOutTime = 2;             ///< Fade-out. Seconds.
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);  ///< Layers the terrain ray hits.
  engine::Vec3 _heightVec{0, 5, 0};   ///< Terrain ray start above the point. Metres.
  float _raycastDist = 10;            ///< Terrain ray length. Metres.
  int _enemiesFightingLimit = 2;      ///< Kept for the template; the record holds the live limit.
  float _battleWalkSpeedCoef = 4;     ///< Speed divisor of the battle walk. [Limit: > 0]
  float _battleWalkFastSpeedCoef = 1.5f;  ///< Speed divisor of the fast battle walk. [Limit: > 0]

  static void Fields(engine::FieldList<NewOrcAI>& f) {
    f("_meshRenderer", &NewOrcAI::_meshRenderer)("_bodyCollider", &NewOrcAI::_bodyCollider)(
        "_ladderPoint", &NewOrcAI::_ladderPoint)("_ladder", &NewOrcAI::_ladder)(
        "_enemyCollidersLayer", &NewOrcAI::_enemyCollidersLayer)("_enemyDetectRadius", &NewOrcAI::_enemyDetectRadius)(
        "_enemyUpdatesTime", &NewOrcAI::_enemyUpdatesTime)("_materializeTime", &NewOrcAI::_materializeTime)(
        "_fadeOutTime", &NewOrcAI::_fadeOutTime)("_groundLayer", &NewOrcAI::_groundLayer)(
        "_heightVec", &NewOrcAI::_heightVec)("_raycastDist", &NewOrcAI::_raycastDist)(
        "_enemiesFightingLimit", &NewOrcAI::_enemiesFightingLimit)("_battleWalkSpeedCoef", &NewOrcAI::_battleWalkSpeedCoef)(
        "_battleWalkFastSpeedCoef", &NewOrcAI::_battleWalkFastSpeedCoef);
    SiegeRouteFields(f);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  // --- Set up by the spawner, between creation and the first frame ---
  void InitValues(const engine::Vec3& spawnPoint, const engine::Vec3& enterWorldPoint, EnemyPlacePtr gatherPlace,
                  const engine::Vec3& underWallPlace, const engine::Vec3& firstWavePlace, NewWaveSpawner* newWaveSpawner);
  /// Takes a copy of the ladder template onto the back, when the unit has one.
  void CarryLadder();
  void IsSecondBlock() { _isSecondBlock = true; }
  void SetLadderCarrierNumber(int num) { _ladderPosNumber = num; }
  int GetLadderCarrierNumber() const { return _ladderPosNumber; }
  /// Walks out of the portal, then on to its formation place.
  void GoToGatherPlace();

  // --- Orders ---
  /// War start: idle, scream, then march to the wall.
  void SetWarMode(int screamTime);
  /// The second block's march to the wall.
  void CallSeconBlockToWall();
  /// A second-row ladder carrier called to a fallen first-row ladder's place.
  void GoToWallPlaceLadder();
  /// A carrier given another job: its ladder is destroyed.
  void DropLadder();
  /// To the first free gate-break place, then strikes at the gate until it falls.
  void GoBreakGate();
  /// In through the broken gate along the walk lines, scanning for defenders.
  void GoInsideCastle();
  /// The record's dying process hands over here.
  void Die() override;

  // --- Targeting ---
  void StartLookingForEnemies();
  void FindNearbyEnemies();
  void FindClosestTarget();
  /// A defender engaged with the unit died: drop the target and choose anew.
  void ClearTarget() override;
  void LoseCurrentTarget(battle::Defender* defender);

  // --- Readers ---
  bool IsLadderCarrier() const { return _ladderCarrier; }
  bool IsGateBreaker() const { return _isGateBreaker; }
  /// The gate-break place held; null when none.
  EnemyPlacePtr GateBreakPos() const { return _gateBreakPos; }
  void SetGateBreaker(bool b) { _isGateBreaker = b; }
  bool IsInSecondBlock() const { return _isSecondBlock; }
  int GetAttackState() const { return _attackState; }
  OrderState GetOrderState() const { return _currentOrderState; }
  bool IsCalledInsideCastle() const { return _isCalledInsideCastle; }
  void SetCalledInsideCastle(bool on) { _isCalledInsideCastle = on; }
  int GetNearbyDefenders() const { return int(_nearbyEnemies.size()); }
  bool AvailableToAttack() const { return _curFightingEnemies < _enemiesFightingLimit; }
  bool HasTarget() const { return _hasCurrentTarget; }
  bool IsOnIdle() const { return _isOnIdle; }
  battle::EnemyUnit* Record() const { return _enemyUnit.Get(); }
  NewWaveSpawner* Spawner() const;
  engine::NavAgent* Agent() const { return _navMeshAgent.Get(); }
  EnemyPlacePtr GatherPlace() const { return _gatherPlace; }
  engine::Vec3 UnderWallPos() const { return _underWallPos; }
  float AttackAnimTime() const { return _attackAnimTime; }
  float DeathAnimTime() const { return _deathAnimTime; }
  float BattlecryShortAnimTime() const { return _battlecryShortAnimTime; }
  float BattlecryLongAnimTime() const { return _battlecryLongAnimTime; }
  float DetectColliderRadius() const;
  /// The opacity last written to the body.
  float Alpha() const;
  /// The agent's speed without the battle-walk modifiers.
  float BaseSpeed() const;

  /// Reads the lengths of the cry, attack and death clips by the unit's kind.
  void UpdateAnimClipTimes();
  /// The ground point under a point; (0, 0, 0) when nothing is hit.
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos) const;

  // --- Voice ---
  void StartRandomRoars();
  void StopRandomRoars();

  /// Fires the state's animator trigger, sets the idle flag and the walking speed.
  void SetActionState(Animations state);

 private:
  void SetDestination(const engine::Vec3& point);
  void FaceForward();
  void FaceTowards(const engine::Vec3& point);
  void ArrivalStep();
  bool AgentEnabled() const;
  bool Arrived() const;
  void GoAttackCurrentTarget();
  void Chase();
  void GiveUpTarget();
  void ContinueGoingToTargetPoint();
  void GoFromWallToPrincessMode();
  void NextWalkLineStep();
  void FollowPrincess();
  void FollowPrincess(const battle::Defender* princess);
  /// While following the princess: a new aim once she has walked away from the last one.
  void RefollowPrincess();
  battle::Defender* FindPrincess() const;
  /// A job from the dispatcher ends the war-start cries and a march still to come.
  void StopMarch();
  void RemoveFromAllLists();
  void SetBodyCollider(bool on);
  void GrowDetectCollider();
  bool HoldsNearby(const battle::Defender* d) const;
  void DropNearby(const battle::Defender* d);
  engine::Vec3 RandomPointOnWalkLine(const engine::BoxCollider* box);
  void Fade(float from, float to, double seconds);
  void SetAlpha(float alpha);
  // The gate (new_orc_ai_gate.cpp).
  NewGateController* Gate() const;
  bool GateDestroyed() const;
  void AskGateForBreakers();
  /// At the gate-break place: face the gate and start striking.
  void ReachedGateBreakPlace();
  /// A dying breaker frees its place and, while the gate stands, is replaced.
  void RemoveGateBreaker();
  engine::Routine HitGate();

  engine::Routine WaitIdle();
  engine::Routine WarStart(int screamTime);
  engine::Routine Scream();
  engine::Routine GoToWall();
  engine::Routine GoToWallSecondBlock();
  engine::Routine GoFaster();
  engine::Routine HitCurrentEnemy();
  engine::Routine DeathRoutine();
  engine::Routine RandomSmallRoars();
  engine::Routine ShortRoarSound();
  engine::Routine LongRoarSounds();
  engine::Routine PlayAttackSound(float startDistance);

  engine::PropertyBlock _materialBlock;
  engine::Handle<engine::NavAgent> _navMeshAgent;
  engine::Handle<engine::Animator> _animator;
  engine::Handle<engine::SphereCollider> _enemiesDetectCollider;
  engine::Handle<engine::BoxCollider> _castleWalkLine1, _castleWalkLine2;
  engine::Handle<battle::EnemyUnit> _enemyUnit;
  engine::Handle<GoblinSounds> _sounds;
  engine::Handle<NewWaveSpawner> _newWaveSpawner;

  engine::Vec3 _spawnPoint{0};
  engine::Vec3 _enterWorldPoint{0};
  engine::Vec3 _underWallPos{0};
  engine::Vec3 _firstWavePos{0};
  EnemyPlacePtr _gatherPlace;
  engine::Handle<engine::GameObject> _myLadder;

  float _battlecryShortAnimTime = 0, _battlecryLongAnimTime = 0, _attackAnimTime = 0, _deathAnimTime = 0;

  OrderState _currentOrderState = OrderState::WALK_OUT_OF_PORTAL;
  BehaviourType _currentBehaviourType = BehaviourType::WAVE_TYPICAL;
  int _attackState = AttackStates::kNone;
  int _attackStateBeforeHit = 0;
  bool _isClimbingLadder = false;
  bool _isInsideSiegeTower = false;
  engine::Vec3 _climbDir{0};
  engine::Vec3 _walkInsideTowerDir{0};
  engine::Vec3 _offsetToPrincess{0};
  bool _walkTargetSet = false;
  engine::Vec3 _walkTargetPoint{0};
  bool _isGateBreaker = false;
  EnemyPlacePtr _gateBreakPos;
  int _ladderPosNumber = 0;
  bool _ladderCarrier = false;
  std::vector<engine::Handle<battle::Defender>> _nearbyEnemies;
  int _curFightingEnemies = 0;
  bool _hasCurrentTarget = false;
  bool _checkForNewTarget = false;
  bool _isOnIdle = true;
  bool _midway = false;
  bool _isSecondBlock = false;
  bool _waitIdleFirstTime = true;
  bool _isBattleWalkSpeed = false;
  bool _isBattleWalkFastSpeed = false;
  bool _isCalledInsideCastle = false;
  bool _animationSet = false;

  engine::RoutineHandle _waitIdleRoutine, _screamRoutine, _hitRoutine, _smallRoarRoutine;
  engine::RoutineHandle _marchRoutine;  ///< War start, then the go-to-wall routine of either block.
  bool _followsPrincess = false;        ///< The destination is the princess's ground point below.
  engine::Vec3 _princessPoint{0};
  engine::TweenHandle _fade;
  float alpha_ = 1;
  // --- Ladder and siege-tower routes (new_orc_ai_siege_routes.cpp) ---
 public:
  /// Steps within the routes over the wall (`_attackState`), beside AttackStates.
  struct SiegeStates {
    static constexpr int kOnTowerFloor = 16;      ///< Walking along the tower's upper floor.
    static constexpr int kBeforeJump = 17;        ///< About to jump from a tower or a ladder top.
    static constexpr int kJumpFromTower = 18;
    static constexpr int kIntoTower = 19;         ///< Walking up the tower's ramp.
    static constexpr int kFalling = 20;
    static constexpr int kJumpFromLadder = 21;
  };

  // Set on the template: the climb fits the wall it is meant for.
  float _climbSpeed = 0.2f;            ///< Along the climb direction. Metres a second. [Limit: > 0]
  float _distToClimbe = 1.4f;          ///< Climb length before the jump onto the wall. Metres.
  float _jumpFromLadderDist = 0.6f;    ///< Forward reach of the jump off a ladder. Metres.
  float _jumpLadderSpeed = 0.95f;      ///< Metres a second. [Limit: > 0]
  engine::Vec3 _ladderPlaceOffset{0, -0.2f, 0.58f};  ///< Shift of a ladder when set. Metres.
  float _battleWalkSpeed = 0.25f;      ///< Scripted walks inside a tower. Metres a second.
  float _timeInSiegeTower = 4;         ///< Wait inside a tower. Seconds.
  engine::Vec3 _towerFloorOffset{0, 1.75f, 1.2f};  ///< Upper floor from the tower's entry point. Metres.
  float _jumpDist = 0.65f;             ///< Reach of the jump off a tower (times 1.1). Metres.
  float _jumpSpeed = 0.95f;            ///< Metres a second. [Limit: > 0]
  float _startfallSpeed = 1.5f;        ///< Metres a second.
  float _maxFallSpeed = 5;             ///< Bound of the fall speed. Metres a second.
  float _fallSpeedIncreaseCoef = 1.08f;  ///< Per physics step.
  static void SiegeRouteFields(engine::FieldList<NewOrcAI>& f);

  void OnPhysicsStep() override;
  /// Dispatcher: walk to a placed ladder and climb it.
  void GoToLadder(OrcLaddarAI* ladder);
  /// Dispatcher: walk to an open tower and climb through it.
  void GoToSiegeTower(NewSiegeTowerAI* tower);
  /// The ladder broke under the unit.
  void FallFromLadder();
  /// The ladder or tower it was sent to is gone.
  void LostItsWay();
  /// Its tower broke while it was inside: it vanishes.
  void DieInsideSiegeTower();
  /// Leaves the climber list of its ladder, or else the passenger list of its tower.
  void RemoveFromLadderOrSiegeTower();

  bool IsClimbingLadder() const { return _isClimbingLadder; }
  bool IsInsideSiegeTower() const { return _isInsideSiegeTower; }
  bool IsFalling() const { return _isFalling; }
  float DistClimbed() const { return _distClimbed; }
  OrcLaddarAI* MyLadder() const;
  NewSiegeTowerAI* MySiegeTower() const;
  engine::Vec3 JumpToPoint() const { return _jumpToPoint; }
  engine::Vec3 FallToPoint() const { return _fallToPoint; }
  float CurFallSpeed() const { return _curFallSpeed; }

 private:
  void PlaceLadder();
  void ClimbLadder();
  void StandOnWall();
  void SiegeRouteFrame();
  void StartWalkIntoSiegeTower();
  /// One step of a jump or fall towards its point; true once it is there.
  bool MoveTowardsPoint(const engine::Vec3& point, const engine::Vec3& dir, float speed);
  void LeaveBattle();
  engine::Routine JumpFromLadderOnWall();
  engine::Routine WalkIntoSiegeTower();
  engine::Routine InsideSiegeTower();
  engine::Routine JumpFromSiegeTowerToWall();
  engine::Routine DieAfterFalling();

  engine::Handle<NewSiegeTowerAI> _mySiegeTower;
  bool _placeLadderOnArrival = false;
  float _distClimbed = 0;
  engine::Vec3 _siegeTowertEnterPoint{0};
  engine::Vec3 _jumpToPoint{0}, _jumpDir{0};
  float _prevJumpDistLeft = 0, _jumpDistLeft = 0;
  engine::Vec3 _fallToPoint{0}, _fallFromLadderDir{0};
  float _curFallSpeed = 0, _prevFallDistLeft = 0, _fallDistLeft = 0, _fallDist = 0;
  bool _isFalling = false;
  engine::RoutineHandle _walkIntoTowerRoutine;
};

}  // namespace war

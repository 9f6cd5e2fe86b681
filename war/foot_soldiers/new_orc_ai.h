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
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/render.h"
#include "engine/presentation/tween.h"
#include "engine/reflect.h"
#include "war/foot_soldiers/foot_soldier_base.h"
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

class NewOrcAI : public FootSoldierBase, public battle::EnemyUnitAI {
 public:
  enum class BehaviourType { WAVE_TYPICAL = 0 };

  NewOrcAI() : FootSoldierBase(2, 1.5f) {}

  // --- Set on the unit's template ---
  engine::LayerMask _enemyCollidersLayer = 0;           ///< Layers scanned for defenders.
  float _enemyDetectRadius = 1.3f;    ///< Scan radius; a chase is given up beyond 1.25 times it. Metres.
  float _enemyUpdatesTime = 1;        ///< Scan period. Seconds. [Limit: > 0]

  static void Fields(engine::FieldList<NewOrcAI>& f) {
    BaseFields(f);
    f("_enemyCollidersLayer", &NewOrcAI::_enemyCollidersLayer)("_enemyDetectRadius", &NewOrcAI::_enemyDetectRadius)(
        "_enemyUpdatesTime", &NewOrcAI::_enemyUpdatesTime);
    SiegeRouteFields(f);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  // --- Set up by the spawner, between creation and the first frame ---
  /// Takes a copy of the ladder template onto the back, when the unit has one.
  void CarryLadder();
  /// Walks out of the portal, then on to its formation place.
  void GoToGatherPlace();

  // --- Orders ---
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
  /// The gate-break place held; null when none.
  EnemyPlacePtr GateBreakPos() const { return _gateBreakPos; }
  bool IsCalledInsideCastle() const { return _isCalledInsideCastle; }
  void SetCalledInsideCastle(bool on) { _isCalledInsideCastle = on; }
  bool AvailableToAttack() const { return _curFightingEnemies < _enemiesFightingLimit; }
  NewWaveSpawner* Spawner() const;
  engine::Vec3 UnderWallPos() const { return _underWallPos; }
  float DeathAnimTime() const { return _deathAnimTime; }
  float BattlecryShortAnimTime() const { return _battlecryShortAnimTime; }
  float BattlecryLongAnimTime() const { return _battlecryLongAnimTime; }
  float DetectColliderRadius() const;
  /// The agent's speed without the battle-walk modifiers.
  float BaseSpeed() const;

  /// Reads the lengths of the cry, attack and death clips by the unit's kind.
  void UpdateAnimClipTimes();

  // --- Voice ---
  void StartRandomRoars();
  void StopRandomRoars();

  /// As every foot soldier, and the cries are heard.
  void SetActionState(Animations state) override;

 private:
  void SetDestination(const engine::Vec3& point) override;
  void FaceTowards(const engine::Vec3& point);
  void ArrivedInAttack() override;
  void MarchedToWall() override;
  void GoAttackCurrentTarget();
  void Chase();
  void GiveUpTarget();
  void ContinueGoingToTargetPoint();
  /// Landed on the wall walk from a ladder or a tower: the sphere grows, then the wall step.
  void StepOntoWall();
  /// The wall step: off the ladder or tower, scanning, on towards the second walk line.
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
  void GrowDetectCollider();
  // The gate (new_orc_ai_gate.cpp).
  NewGateController* Gate() const;
  bool GateDestroyed() const;
  void AskGateForBreakers();
  /// At the gate-break place: face the gate and start striking.
  void ReachedGateBreakPlace();
  /// A dying breaker frees its place and, while the gate stands, is replaced.
  void RemoveGateBreaker();
  engine::Routine HitGate();

  engine::Routine GoFaster();
  engine::Routine HitCurrentEnemy();
  engine::Routine DeathRoutine();
  engine::Routine RandomSmallRoars();
  engine::Routine ShortRoarSound();
  engine::Routine LongRoarSounds();
  engine::Routine PlayAttackSound(float startDistance);

  engine::Handle<engine::SphereCollider> _enemiesDetectCollider;
  float _detectRadiusLimit = 0;  ///< The sphere's template radius grown once. Metres.
  engine::Handle<GoblinSounds> _sounds;

  BehaviourType _currentBehaviourType = BehaviourType::WAVE_TYPICAL;
  engine::Vec3 _climbDir{0};
  engine::Vec3 _walkInsideTowerDir{0};
  engine::Vec3 _offsetToPrincess{0};
  EnemyPlacePtr _gateBreakPos;
  int _curFightingEnemies = 0;
  bool _isCalledInsideCastle = false;
  bool _animationSet = false;

  engine::RoutineHandle _smallRoarRoutine;
  bool _followsPrincess = false;        ///< The destination is the princess's ground point below.
  engine::Vec3 _princessPoint{0};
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

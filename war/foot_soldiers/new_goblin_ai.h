#pragma once
// The older behaviour of an enemy foot soldier, which a unit template may
// carry in place of NewOrcAI. It offers the same orders with the same states
// and animations, but sees defenders through trigger contacts of its
// detection sphere instead of a timed scan, chases to where the target
// stood, strikes for a fixed 30, and has no voice. The wave spawner makes
// only NewOrcAI units; a scene or a test places these.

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
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/waves/wave_formation.h"

namespace battle {
class Defender;
}  // namespace battle

namespace war {

class NewWaveSpawner;

class NewGoblinAI : public engine::Component {
 public:
  using OrderState = NewOrcAI::OrderState;
  using Animations = NewOrcAI::Animations;
  using AttackStates = NewOrcAI::AttackStates;

  /// Every strike on a defender, and on the gate.
  static constexpr int kStrikeDamage = 30;
  static constexpr float kGateStrikeDamage = 10;

  // --- Set on the unit's template ---
  engine::Handle<engine::Renderer> _meshRenderer;
  engine::Handle<engine::CapsuleCollider> _bodyCollider;
  engine::Handle<engine::SphereCollider> _enemyDetectCollider;  ///< The detection sphere; default: the one on the unit.
  engine::Handle<engine::GameObject> _ladderPoint;
  engine::TemplateRef _ladder;
  float _materializeTime = 3;   ///< Seconds.
  float _fadeOutTime = 2;       ///< Seconds.
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  engine::Vec3 _heightVec{0, 5, 0};
  float _raycastDist = 10;
  int _enemiesFightingLimit = 2;
  float _battleWalkSpeedCoef = 4;       ///< [Limit: > 0]
  float _battleWalkFastSpeedCoef = 2;   ///< [Limit: > 0]

  static void Fields(engine::FieldList<NewGoblinAI>& f) {
    f("_meshRenderer", &NewGoblinAI::_meshRenderer)("_bodyCollider", &NewGoblinAI::_bodyCollider)(
        "_enemyDetectCollider", &NewGoblinAI::_enemyDetectCollider)("_ladderPoint", &NewGoblinAI::_ladderPoint)(
        "_ladder", &NewGoblinAI::_ladder)("_materializeTime", &NewGoblinAI::_materializeTime)(
        "_fadeOutTime", &NewGoblinAI::_fadeOutTime)("_groundLayer", &NewGoblinAI::_groundLayer)(
        "_heightVec", &NewGoblinAI::_heightVec)("_raycastDist", &NewGoblinAI::_raycastDist)(
        "_enemiesFightingLimit", &NewGoblinAI::_enemiesFightingLimit)("_battleWalkSpeedCoef", &NewGoblinAI::_battleWalkSpeedCoef)(
        "_battleWalkFastSpeedCoef", &NewGoblinAI::_battleWalkFastSpeedCoef);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // --- Set up before the first frame ---
  void InitValues(const engine::Vec3& spawnPoint, const engine::Vec3& enterWorldPoint, EnemyPlacePtr gatherPlace,
                  const engine::Vec3& underWallPlace, const engine::Vec3& firstWavePlace, NewWaveSpawner* newWaveSpawner);
  void CarryLadder();
  void IsSecondBlock() { _isSecondBlock = true; }
  void SetLadderCarrierNumber(int num) { _ladderPosNumber = num; }
  int GetLadderCarrierNumber() const { return _ladderPosNumber; }
  void GoToGatherPlace();

  // --- Orders ---
  void SetWarMode(int screamTime);
  void CallSeconBlockToWall();
  void GoToWallPlaceLadder();
  void DropLadder();
  void GoInsideCastle();
  /// A unit whose ladder or tower was lost waits for the dispatcher.
  void LostItsWay();
  void Die();

  // --- Targeting ---
  void FindClosestTarget();
  void LoseCurrentTarget(battle::Defender* defender);

  // --- Readers ---
  bool IsLadderCarrier() const { return _ladderCarrier; }
  bool IsGateBreaker() const { return _isGateBreaker; }
  void SetGateBreaker(bool b) { _isGateBreaker = b; }
  bool IsInSecondBlock() const { return _isSecondBlock; }
  int GetAttackState() const { return _attackState; }
  OrderState GetOrderState() const { return _currentOrderState; }
  int GetNearbyDefenders() const { return int(_nearbyDefenders.size()); }
  bool HasTarget() const { return _hasCurrentTarget; }
  bool IsOnIdle() const { return _isOnIdle; }
  bool IsDying() const { return dying_; }
  battle::EnemyUnit* Record() const { return _enemyUnit.Get(); }
  engine::NavAgent* Agent() const { return _navMeshAgent.Get(); }
  EnemyPlacePtr GatherPlace() const { return _gatherPlace; }
  engine::Vec3 WalkTargetPoint() const { return _walkTargetPoint; }
  float AttackAnimTime() const { return _attackAnimTime; }
  float Alpha() const { return alpha_; }

  void UpdateAnimClipTimes();
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos) const;
  void SetActionState(Animations state);

 private:
  void SetDestination(const engine::Vec3& point);
  void FaceForward();
  bool AgentEnabled() const;
  bool Arrived() const;
  void ArrivalStep();
  void GoAttackCurrentTarget();
  void Chase();
  void ContinueGoingToTargetPoint();
  void WallStep();
  void WalkLine2Step();
  void RemoveFromAllLists();
  void SetBodyCollider(bool on);
  void SetDetectCollider(bool on);
  bool HoldsNearby(const battle::Defender* d) const;
  void DropNearby(const battle::Defender* d);
  bool Busy() const { return _isClimbingLadder || _isInsideSiegeTower || _isGateBreaker; }
  engine::Vec3 RandomPointOnWalkLine(const engine::BoxCollider* box);
  void Fade(float from, float to, double seconds);
  void SetAlpha(float alpha);

  engine::Routine WaitIdle();
  engine::Routine WarStart(int screamTime);
  engine::Routine Scream();
  engine::Routine GoToWall();
  engine::Routine GoToWallSecondBlock();
  engine::Routine HitCurrentEnemy();
  engine::Routine DeathRoutine();

  engine::PropertyBlock _materialBlock;
  engine::Handle<engine::NavAgent> _navMeshAgent;
  engine::Handle<engine::Animator> _animator;
  engine::Handle<engine::BoxCollider> _castleWalkLine1, _castleWalkLine2;
  engine::Handle<battle::EnemyUnit> _enemyUnit;
  engine::Handle<NewWaveSpawner> _newWaveSpawner;

  engine::Vec3 _spawnPoint{0}, _enterWorldPoint{0}, _underWallPos{0}, _firstWavePos{0};
  EnemyPlacePtr _gatherPlace;
  engine::Handle<engine::GameObject> _myLadder;
  float _battlecryShortAnimTime = 0, _battlecryLongAnimTime = 0, _attackAnimTime = 0, _deathAnimTime = 0;

  OrderState _currentOrderState = OrderState::WALK_OUT_OF_PORTAL;
  int _attackState = AttackStates::kNone;
  int _attackStateBeforeHit = 0;
  bool _isClimbingLadder = false;
  bool _isInsideSiegeTower = false;
  bool _walkTargetSet = false;
  engine::Vec3 _walkTargetPoint{0};
  bool _isGateBreaker = false;
  int _ladderPosNumber = 0;
  bool _ladderCarrier = false;
  std::vector<engine::Handle<battle::Defender>> _nearbyDefenders;
  bool _hasCurrentTarget = false;
  bool _checkForNewTarget = false;
  bool _isOnIdle = true;
  bool _midway = false;
  bool _isSecondBlock = false;
  bool _waitIdleFirstTime = true;
  bool _isBattleWalkSpeed = false;
  bool _isBattleWalkFastSpeed = false;
  bool dying_ = false;
  engine::RoutineHandle _waitIdleRoutine, _screamRoutine, _hitRoutine;
  engine::TweenHandle _fade;
  float alpha_ = 1;
};

}  // namespace war

#pragma once
// What the two enemy foot soldiers have in common, NewOrcAI and the older
// NewGoblinAI: their orders, states and animations, the walk out of the
// portal to the formation place, the idles and cries while the wave gathers,
// the war-start screams and the march to the wall, the walk lines inside the
// castle, the battle-walk speeds, the fades, and the leaving of every list
// at death. How a unit sees, chooses and strikes defenders is its own.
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
#include "war/waves/wave_formation.h"

namespace battle {
class Defender;
}  // namespace battle

namespace war {

class NewWaveSpawner;

class FootSoldierBase : public engine::Component {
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

  /// The ground point under a point; (0, 0, 0) when nothing is hit.
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos) const;
  /// Fires the state's animator trigger, sets the idle flag and the walking speed.
  virtual void SetActionState(Animations state);

 protected:
  /// The two defaults the soldiers' templates start from apart.
  FootSoldierBase(float materializeTime, float battleWalkFastSpeedCoef)
      : _materializeTime(materializeTime), _battleWalkFastSpeedCoef(battleWalkFastSpeedCoef) {}

  /// The animator, agent, record and the castle's walk lines.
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

  engine::Vec3 _spawnPoint{0};
  engine::Vec3 _enterWorldPoint{0};
  engine::Vec3 _underWallPos{0};
  engine::Vec3 _firstWavePos{0};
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
  std::vector<engine::Handle<battle::Defender>> _nearbyEnemies;
  bool _hasCurrentTarget = false;
  bool _checkForNewTarget = false;
  bool _isOnIdle = true;
  bool _midway = false;
  bool _isSecondBlock = false;
  bool _waitIdleFirstTime = true;
  bool _isBattleWalkSpeed = false;
  bool _isBattleWalkFastSpeed = false;

  engine::RoutineHandle _waitIdleRoutine, _screamRoutine, _hitRoutine;
  engine::RoutineHandle _marchRoutine;  ///< War start, then the go-to-wall routine of either block.
  engine::TweenHandle _fade;
  float alpha_ = 1;
};

}  // namespace war

#pragma once
// The common behaviour of every defending unit that walks on the navigation
// mesh: swordsmen and knights (NewSoldierAI, and below it the captain and the
// princess) and archers (NewArcherAI). It holds the unit's post order, moves
// it to a free place of that post and announces it to the post's manager,
// frees the place when the unit leaves, applies the game mode, drives the
// animation through one action-state switch, and owns the routines for
// idling, patrolling, resting, holding the gate, celebrating and dying.
// Arrival behaviour and fighting belong to the subclasses.
//
// Beside it on the unit's object: the combat record (Defender), a
// navigation agent and an animator.

#include <string>
#include <vector>

#include "battle/layers.h"
#include "core/partners.h"
#include "defence/population/new_population_controller.h"
#include "defence/posts/defend_place.h"
#include "defence/rest/rest_post.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/render.h"
#include "engine/presentation/tween.h"
#include "engine/reflect.h"

namespace battle {
class EnemyUnit;
class Defender;
}  // namespace battle

namespace defence {


class SoldierBase : public engine::Component, public IPopulationUnit {
 public:
  /// The post held; 0-4 are the posts a unit can be ordered to.
  enum class OrderState {
    STAND_GUARD_ON_WALL = 0, GUARD_CASTLE_DEFENCE_LINE = 1, GUARD_PLACES = 2, PATROL_CITY = 3, REST = 4,
    WALK_IN_CITY = 5, PROTECT_OUTSIDE_WALL = 6, NONE = 7
  };
  enum class RestTypes { FIREPLACE = 0, BENCH = 1, WALK_AREA = 2, NONE = 3, SIT_ON_GROUND = 4, LYE_ON_GROUND = 5 };
  enum class PrepareTypes { NONE = 0, SIT_ON_WALL = 1, TRAIN = 2, STAND = 3 };
  enum class IdleTypes { STAND = 0, SIT = 1, ON_HORSE = 2 };
  /// The action states of SetActionState.
  enum class Animations {
    IDLE_SHORT = 0, WALK = 1, RUN = 2, SIT_DOWN = 3, SIT_IDLE_SHORT = 4, SIT_IDLE_LONG = 5, SIT_TALK = 6,
    IDLE_LONG = 7, IDLE_3 = 8, BATTLE_IDLE = 9, START_HOLDING_DOOR = 10, TAKE_DAMAGE = 11, ATTACK_1 = 12,
    ATTACK_2 = 13, DEATH_1 = 14, DEATH_2 = 15, SHOOT_UP = 16, SHOOT_FRONT = 17, SHOOT_DOWN = 18, CELEBRATE = 19,
    SIT_ON_GROUND = 20, TRAIN = 21
  };
  using RestingPlacesTypes = IRestPost::RestingPlacesTypes;

  /// Battle states shared by every unit; the subclasses add their own.
  static constexpr int kNotFighting = -1;
  static constexpr int kOnPostInBattle = 0;

  // --- Set on the unit's template ---
  float _runSpeedCoef = 2.1f;          ///< Run speed = walk speed x this. [Limit: > 0]
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);  ///< Ground for the downward ray.
  engine::Vec3 _heightVec{0, 5, 0};    ///< Start of the downward ray above the point. Metres.
  float _raycastDist = 10;             ///< Length of the downward ray. Metres. [Limit: >= 0]
  float _materializeTime = 3;          ///< Fade-in. Seconds.
  float _fadeOutTime = 2;              ///< Fade-out after death. Seconds. [Limit: >= 0]
  float _celebrateTime = 10;           ///< Length of the victory celebration. Seconds.

  /// The unit's id in the army roster, set by whoever created it from a
  /// roster entry; empty for units outside the roster. Sent on death.
  std::string rosterId;

  /// The base's template fields, for the subclasses' Fields().
  template <class T>
  static void BaseFields(engine::FieldList<T>& f) {
    using B = SoldierBase;
    f("_runSpeedCoef", static_cast<float T::*>(&B::_runSpeedCoef))(
        "_groundLayer", static_cast<engine::LayerMask T::*>(&B::_groundLayer))(
        "_heightVec", static_cast<engine::Vec3 T::*>(&B::_heightVec))("_raycastDist", static_cast<float T::*>(&B::_raycastDist))(
        "_materializeTime", static_cast<float T::*>(&B::_materializeTime))(
        "_fadeOutTime", static_cast<float T::*>(&B::_fadeOutTime))("_celebrateTime", static_cast<float T::*>(&B::_celebrateTime));
  }

  void OnCreated() override;
  void OnDestroyed() override;

  // --- Orders and modes ---
  /// Goes to a free place of post 0-4 (a full post sends the unit to rest);
  /// then the army windows recount.
  void SetOrderState(int orderState) override;
  /// Applies mode 0 peace, 1 preparation or 2 war; a dead unit ignores it.
  virtual void SetMode(int modeNum);
  /// Fires the state's animator trigger, sets the idle flag and the run speed.
  void SetActionState(int state);
  void SetActionState(Animations state) { SetActionState(static_cast<int>(state)); }

  // --- Rest ---
  void SendToFireplace(const RestPlacePtr& place);
  void SendToBench(const RestPlacePtr& place);
  void SendToWalkArea();
  void SetRestingType(RestingPlacesTypes type) { _myRestingPlaceType = type; }
  RestingPlacesTypes RestingType() const { return _myRestingPlaceType; }
  /// Arrival at the rest place: sit, stand, train or wander.
  void StartRestIdle();

  // --- Leaving and returning ---
  /// Leaves the current post and its place.
  void SoldierRemoveFromPastArray();
  /// Back to the post's place or routine after a fight or a celebration.
  void ReturnToPosition();

  // --- Routines started from outside ---
  /// The gate was hit: flinch, then hold the gate (or stand ready once broken).
  engine::Routine TakeDamageFromGate(bool gateBroken);
  void StartCelebrating() override;

  // --- Helpers ---
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos) const;
  engine::Vec3 FindPointOnTerrain(const engine::Transform& transf) const { return FindPointOnTerrain(transf.Position()); }
  /// x and z uniform within the box's world bounds, y the box object's height.
  static engine::Vec3 RandomPointInBounds(const engine::BoxCollider& coll, engine::Random& rng);
  /// Each axis uniform within half the box's own size, in the box's axes.
  static engine::Vec3 RandomPointInBounds2(const engine::BoxCollider& coll, engine::Random& rng);
  /// The nearest enemy of a list; ties keep the earlier entry; null for none.
  battle::EnemyUnit* GetClosestEnemy(const std::vector<engine::Handle<battle::EnemyUnit>>& enemies) const;
  /// The celebration's animator trigger for a draw r on 0..99.
  static const char* CelebrationTrigger(int r);
  /// The next patrol area after `current` among `count`; in war it swings
  /// back and forth. backwards is the walk's direction, updated.
  static int NextPatrolArea(int current, int count, bool war, bool& backwards);
  void FadeIn();
  void FadeOut();
  /// Stops every routine of the unit (the routines' handles are dropped).
  void StopAll();

  // --- Readers ---
  bool IsDead() const override { return _isDead; }
  battle::Defender* Record() const { return _defender.Get(); }
  engine::NavAgent* Agent() const { return _navMeshAgent.Get(); }
  OrderState CurrentOrder() const { return _currentOrderState; }
  RestTypes CurrentRestType() const { return _currentRestType; }
  PrepareTypes CurrentPrepareType() const { return _currentPrepareType; }
  IdleTypes CurrentIdleType() const { return _curIdleType; }
  Animations CurrentAnimation() const { return _curAnimation; }
  core::WorldModes CurMode() const { return _curMode; }
  int BattleState() const { return _battleState; }
  bool BattleStarted() const { return _battleStarted; }
  bool IsOnIdle() const { return _isOnIdle; }
  bool IsRunSpeed() const { return _isRunSpeed; }
  int CurArrayNumber() const { return _curArrayNumber; }
  int CurrentPatrolPos() const { return _currentPatrolPos; }
  const DefendPlacePtr& MyDefendPlace() const { return _myDefendPlace; }
  const RestPlacePtr& MyRestPlace() const { return _myRestPlace; }
  /// The opacity last written to the body.
  float Alpha() const { return alpha_; }

 protected:
  /// The unit takes shooter places (archers) rather than melee places.
  virtual bool IsShooter() const { return false; }
  /// The renderer faded out at death; null for none.
  virtual engine::Renderer* FadeRenderer() const { return nullptr; }
  /// Tweens the body's opacity from `from` to `to` over `seconds`.
  void Fade(float from, float to, float seconds);
  /// Finds the partners, the animator, agent and record; order and rest type NONE.
  void FindCommonObjects();
  /// This unit type's places of the wall and the defence line (empty without the manager).
  std::vector<DefendPlacePtr>* WallPositions() const;
  std::vector<DefendPlacePtr>* DefLinePositions() const;
  void SetDestination(const engine::Vec3& point);
  /// Takes a fireplace or bench seat and walks to it.
  void SendToSeat(const RestPlacePtr& place, RestTypes type);
  void ResetPath();
  bool AgentEnabled() const;
  /// The arrival test of every frame: no path pending, not idle, within the
  /// stopping distance and standing still or without a path.
  bool Arrived() const;
  void FaceDirection(const engine::Vec3& dir);
  /// Arrival away from a post's places: on patrol a pause of minIdle to
  /// maxIdle seconds, at rest full health and the seat's idle, unordered a stand.
  void ArrivedOffPost(float minIdle, float maxIdle);
  /// The captain's and the princess's own ways of resting; false leaves them to rest as a soldier does.
  bool CaptainRests();
  bool PrincessRests();
  /// Seated on the rest place (which must be held): facing its sitting way, the agent off.
  void SeatAt(const engine::Vec3& seat);
  /// Seated at the held fireplace's sitting point, raised by height.
  void SeatAtFireplace(float height);
  /// The seated idle and its variation.
  void SitIdle();
  void FaceRestPlace();
  /// Starts the idle variation / idle pause and keeps their handles.
  void StartRandomizeIdle(int seconds);
  void StartIdlePause(float seconds);
  /// A random whole number of seconds for the idle variation, lo..hi inclusive.
  int RandomIdleSeconds(int lo, int hi);
  /// Sends DestroyUnitCommand with the roster id (once).
  void LeaveRoster();
  /// A unit taking a post joins the before-wall battle while it is on; else it is not fighting.
  void SetBattleStateForPost();

  engine::Routine PeaceRoutine();
  engine::Routine WarRoutine();
  engine::Routine IdlePause(float time);
  engine::Routine RandomizeIdle(int time);
  engine::Routine Celebrate();
  /// Death animation, fade and removal of the unit's object.
  engine::Routine DeathProcess(engine::Collider* bodyCollider);

  // Partners and parts.
  engine::Handle<engine::Animator> _animator;
  engine::Handle<engine::NavAgent> _navMeshAgent;
  engine::Handle<battle::Defender> _defender;
  engine::PropertyBlock _materialBlock;
  engine::TweenHandle _fade;
  float alpha_ = 1;

  // State.
  bool _isOnIdle = true;
  Animations _curAnimation = Animations::IDLE_SHORT;
  bool _isRunSpeed = false;
  float minIdleTime = 0, maxIdleTime = 0;  ///< Idle pause range. Seconds.
  bool _patrolMoveBackwards = false;
  bool _isDead = false;
  engine::Handle<engine::BoxCollider> _walkArea;
  RestPlacePtr _myRestPlace;
  DefendPlacePtr _myDefendPlace;
  int _curArrayNumber = 0;
  int _currentPatrolPos = 0;
  IdleTypes _curIdleType = IdleTypes::STAND;
  OrderState _currentOrderState = OrderState::NONE;
  RestTypes _currentRestType = RestTypes::NONE;
  PrepareTypes _currentPrepareType = PrepareTypes::NONE;
  RestingPlacesTypes _myRestingPlaceType = RestingPlacesTypes::NONE;
  core::WorldModes _curMode = core::WorldModes::NONE;
  engine::RoutineHandle idleVariation_, idlePause_;
  bool idlePauseWaiting_ = false;
  std::vector<engine::Handle<battle::EnemyUnit>> _nearbyEnemies;
  bool _battleStarted = false;
  int _battleState = kNotFighting;
  bool _hasCurrentTarget = false, _checkForNewTarget = false;
  float _takeDamageAnimTime = 0, _death1AnimTime = 0, _death2AnimTime = 0, _attack1AnimTime = 0, _attack2AnimTime = 0;
  bool leftRoster_ = false;
  core::PartnerRef<core::IHeroesController> heroes_;

 private:
  // The steps of SetOrderState, one an order. Each returns false when the
  // post had no place for the unit and it went to rest instead.
  bool OrderToWall();
  bool OrderToDefenceLine();
  bool OrderToGuardPlaces();
  bool OrderToPatrol();
  void OrderToRest();
  /// Takes the first free place of a wall or defence-line list and reports to its manager.
  bool TakeListedPlace(std::vector<DefendPlacePtr>* places, OrderState post, IUnitPost* manager);
};

}  // namespace defence

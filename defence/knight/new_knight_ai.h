#pragma once
// An older, standalone knight: the soldier base's post, rest and idle logic
// in one component, with no fighting of its own. A unit that carries it is
// moved between the posts, idles, rests and is counted, but never attacks.
// Bought knights use the melee AI instead; this one lives on in templates
// that carry it. The key J orders it to a random post.
//
// Beside it on the unit's object: the record (Defender, kind KNIGHT), a
// navigation agent, an animator.

#include <vector>

#include "battle/layers.h"
#include "core/partners.h"
#include "defence/population/new_population_controller.h"
#include "defence/posts/defend_place.h"
#include "defence/rest/rest_post.h"
#include "engine/handle.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/render.h"
#include "engine/presentation/tween.h"
#include "engine/reflect.h"

namespace battle {
class Defender;
}  // namespace battle

namespace defence {


class NewKnightAI : public engine::Component, public IPopulationUnit {
 public:
  enum class OrderState {
    STAND_GUARD_ON_WALL = 0, GUARD_CASTLE_DEFENCE_LINE = 1, GUARD_PLACES = 2, PATROL_CITY = 3, REST = 4,
    WALK_IN_CITY = 5, PROTECT_OUTSIDE_WALL = 6, NONE = 7
  };
  enum class RestTypes { FIREPLACE = 0, BENCH = 1, WALK_AREA = 2, NONE = 3 };
  enum class Animations {
    IDLE_SHORT = 0, WALK = 1, RUN = 2, SIT_DOWN = 3, SIT_IDLE_SHORT = 4, SIT_IDLE_LONG = 5, SIT_TALK = 6,
    IDLE_LONG = 7, IDLE_3 = 8, BATTLE_IDLE = 9, START_HOLDING_DOOR = 10, TAKE_DAMAGE = 11, ATTACK_1 = 12,
    ATTACK_2 = 13, DEATH_1 = 14, DEATH_2 = 15
  };
  enum class IdleTypes { STAND = 0, SIT = 1, ON_HORSE = 2 };

  // --- Set on the unit's template ---
  engine::Handle<engine::Renderer> _meshRenderer;           ///< Faded out at death.
  float _materializeTime = 3;                               ///< Fade-in. Seconds.
  float _fadeOutTime = 2;                                   ///< Fade-out after death. Seconds. [Limit: >= 0]
  float _minIdleTime = 3, _maxIdleTime = 8;                 ///< Idle pause range. Seconds. [Limit: 0 <= min <= max]
  engine::Handle<engine::CapsuleCollider> _bodyCollider;    ///< The body; off at death.
  engine::Handle<engine::SphereCollider> _enemyDetectCollider;  ///< Off at death.
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  engine::Vec3 _heightVec{0, 5, 0};                         ///< Start of the downward ray. Metres.
  float _raycastDist = 10;                                  ///< Metres. [Limit: >= 0]
  float _runSpeedCoef = 2.1f;                               ///< Run speed = walk speed x this. [Limit: > 0]

  static void Fields(engine::FieldList<NewKnightAI>& f) {
    using K = NewKnightAI;
    f("_meshRenderer", &K::_meshRenderer)("_materializeTime", &K::_materializeTime)("_fadeOutTime", &K::_fadeOutTime)(
        "_minIdleTime", &K::_minIdleTime)("_maxIdleTime", &K::_maxIdleTime)("_bodyCollider", &K::_bodyCollider)(
        "_enemyDetectCollider", &K::_enemyDetectCollider)("_groundLayer", &K::_groundLayer)("_heightVec", &K::_heightVec)(
        "_raycastDist", &K::_raycastDist)("_runSpeedCoef", &K::_runSpeedCoef);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  /// Goes to a free place of post 0-4 (a full post sends it to rest); the
  /// wall's first place is never its own.
  void SetOrderState(int orderState) override;
  /// Mode 0 peace, 1 preparation, 2 war (the wall and the defence line pass war).
  void SetMode(int modeNum);
  void SetActionState(int state);
  void SetActionState(Animations a) { SetActionState(static_cast<int>(a)); }
  void SendToFireplace(const RestPlacePtr& place);
  void SendToBench(const RestPlacePtr& place);
  void SendToWalkArea();
  void SetRestingType(IRestPost::RestingPlacesTypes type) { _myRestingPlaceType = type; }
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos) const;
  engine::Vec3 FindPointOnTerrain(const engine::Transform& t) const { return FindPointOnTerrain(t.Position()); }
  void StartCelebrating() override {}
  /// Its death: out of the population, agent and colliders off, fade, removal.
  void Die();
  void UpdateAnimClipTimes();
  void FadeIn();
  void FadeOut();

  bool IsDead() const override { return _isDead; }
  battle::Defender* Record() const { return _defender.Get(); }
  OrderState CurrentOrder() const { return _currentOrderState; }
  RestTypes CurrentRestType() const { return _currentRestType; }
  core::WorldModes CurMode() const { return _curMode; }
  bool IsOnIdle() const { return _isOnIdle; }
  int CurArrayNumber() const { return _curArrayNumber; }
  const DefendPlacePtr& MyDefendPlace() const { return _myDefendPlace; }
  int LastActionState() const { return lastAction_; }

 private:
  // The orders, one step each; false when the post has no place for him, which sends him to rest.
  bool OrderToWall();
  bool OrderToDefenceLine();
  bool TakeListedPlace(std::vector<DefendPlacePtr>& places, std::size_t from, OrderState order, IUnitPost* post);
  bool OrderToGuardPlaces();
  void OrderToPatrol();
  void OrderToRest();
  void LeavePost();
  /// Takes a fireplace or bench seat and walks to it.
  void SendToSeat(const RestPlacePtr& place, RestTypes type);
  bool Arrived() const;
  void ArrivedAtPlace();
  /// At a post's place: ready in war (`warState`), idling in peace, facing the place's way.
  void StandAtPost(Animations warState);
  void SetDestination(const engine::Vec3& p);
  void FaceDirection(const engine::Vec3& dir);
  void StartRandomizeIdle(int seconds);
  void StartIdlePause(float seconds);
  engine::Routine PeaceRoutine();
  engine::Routine WarRoutine();
  engine::Routine IdlePause(float time);
  engine::Routine RandomizeIdle(int time);
  engine::Routine DeathRoutine();
  void Fade(float from, float to, float seconds);

  engine::PropertyBlock _materialBlock;
  engine::TweenHandle fade_;
  engine::Handle<engine::NavAgent> _navMeshAgent;
  engine::Handle<engine::Animator> _animator;
  engine::Handle<battle::Defender> _defender;
  bool _isOnIdle = true;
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
  IRestPost::RestingPlacesTypes _myRestingPlaceType = IRestPost::RestingPlacesTypes::NONE;
  core::WorldModes _curMode = core::WorldModes::NONE;
  engine::RoutineHandle idleVariation_, idlePause_;
  bool idlePauseWaiting_ = false;
  bool _isRunSpeed = false;
  float _takeDamageAnimTime = 0, _attack1AnimTime = 0, _attack2AnimTime = 0, _death1AnimTime = 0, _death2AnimTime = 0;
  int lastAction_ = -1;
};

}  // namespace defence

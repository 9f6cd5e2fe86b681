#pragma once
// The town's older walkers, each working only where a scene carries it: a
// princess who strolls about an area, two patrol walkers that pace a path
// back and forth, a follower that steps around obstacles with probe rays,
// and a dark lord who walks to a point and summons. Also three markers
// without behaviour. Each picks its animation by the animator's integer
// "animation".

#include <string>
#include <vector>

#include "battle/layers.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/layers.h"
#include "engine/presentation/animator.h"
#include "engine/reflect.h"

namespace town {

class PrincessAI final : public engine::Component {
 public:
  enum class ActionState { IDLE = 0, WALK = 1 };
  enum class OrderState { WALK = 0 };
  static constexpr int kTries = 11;

  float _minIdleTime = 2, _maxIdleTime = 4;
  engine::LayerMask _princessWalkAreaLayer = engine::LayerBit(10);
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  engine::Vec3 _heightVec{0, 5, 0};
  float _raycastDist = 30;
  float minWalkDist = 2.5f, maxWalkDist = 6;
  static void Fields(engine::FieldList<PrincessAI>& f) {
    f("_minIdleTime", &PrincessAI::_minIdleTime)("_maxIdleTime", &PrincessAI::_maxIdleTime)(
        "_princessWalkAreaLayer", &PrincessAI::_princessWalkAreaLayer)("_groundLayer", &PrincessAI::_groundLayer)(
        "_heightVec", &PrincessAI::_heightVec)("_raycastDist", &PrincessAI::_raycastDist)(
        "minWalkDist", &PrincessAI::minWalkDist)("maxWalkDist", &PrincessAI::maxWalkDist);
  }
  void OnFirstFrame() override;
  void OnFrame() override;
  ActionState CurrentState() const { return _currentState; }
  bool IsOnIdle() const { return _isOnIdle; }
  /// Strolls that found a point, and searches that found none.
  int Strolls() const { return strolls_; }
  int FailedSearches() const { return failed_; }

 private:
  void SetAction(ActionState s);
  /// A new point of her area; false (she stands) when none is in reach.
  bool NextPoint();
  ActionState _currentState = ActionState::IDLE;
  OrderState _currentOrderState = OrderState::WALK;
  bool _isOnIdle = false;
  bool started_ = false;
  int strolls_ = 0, failed_ = 0;
  engine::Handle<engine::NavAgent> _navMeshAgent;
  engine::Handle<engine::Animator> _animator;
};

/// Paces its path markers 0, 1, ..., last, ..., 1, 0, 1 ... with a pause at
/// each, moving straight, without the navigation mesh.
class PatrolWalker : public engine::Component {
 public:
  enum class MobState { IDLE = 0, WALK = 1 };
  float _moveSpeed = 1.5f;
  std::vector<engine::Handle<engine::GameObject>> _PathPoints;
  float _minIdleTime = 1, _maxIdleTime = 2;
  float _distanceDifference = 0.1f;  ///< Arrival tolerance on x and on z. Metres.
  template <class T>
  static void BaseFields(engine::FieldList<T>& f) {
    using B = PatrolWalker;
    f("_moveSpeed", static_cast<float T::*>(&B::_moveSpeed))(
        "_PathPoints", static_cast<std::vector<engine::Handle<engine::GameObject>> T::*>(&B::_PathPoints))(
        "_minIdleTime", static_cast<float T::*>(&B::_minIdleTime))("_maxIdleTime", static_cast<float T::*>(&B::_maxIdleTime))(
        "_distanceDifference", static_cast<float T::*>(&B::_distanceDifference));
  }
  void OnFirstFrame() override;
  void OnFrame() override;
  MobState State() const { return _currentMobState; }
  int NextPoint() const { return _nextPoint; }
  /// The markers reached, in order.
  const std::vector<int>& Reached() const { return reached_; }

 protected:
  virtual int IdleAnimation() const = 0;
  virtual int WalkAnimation() const = 0;

 private:
  void SetState(MobState s);
  void HeadForNext();
  engine::Routine Pause(float seconds);
  engine::Vec3 _currentMoveDir{0}, _moveVec{0};
  int _lastPointNumber = 0, _currentPoint = 0, _nextPoint = 0;
  bool _onWayBack = false;
  MobState _currentMobState = MobState::IDLE;
  std::vector<int> reached_;
};

class AllySoldierAI final : public PatrolWalker {
 public:
  static void Fields(engine::FieldList<AllySoldierAI>& f) { BaseFields(f); }

 protected:
  int IdleAnimation() const override { return 1; }
  int WalkAnimation() const override { return 15; }
};

class MobAI final : public PatrolWalker {
 public:
  static void Fields(engine::FieldList<MobAI>& f) { BaseFields(f); }

 protected:
  int IdleAnimation() const override { return 0; }
  int WalkAnimation() const override { return 1; }
};

/// Follows its target on the mesh and steps around what its probes meet.
class BaseCharacterNav final : public engine::Component {
 public:
  engine::Handle<engine::GameObject> target;
  float probeRange = 1;
  float turnSpeed = 50;
  bool obstacleAvoid = false;
  engine::Handle<engine::GameObject> probePoint, leftR, rightR;
  engine::Handle<engine::GameObject> obstacleInPath;
  static void Fields(engine::FieldList<BaseCharacterNav>& f) {
    f("target", &BaseCharacterNav::target)("probeRange", &BaseCharacterNav::probeRange)(
        "turnSpeed", &BaseCharacterNav::turnSpeed)("obstacleAvoid", &BaseCharacterNav::obstacleAvoid)(
        "probePoint", &BaseCharacterNav::probePoint)("leftR", &BaseCharacterNav::leftR)("rightR", &BaseCharacterNav::rightR);
  }
  void OnFirstFrame() override;
  void OnFrame() override;
  void SetTarget(engine::GameObject* t) { target = t; }

 private:
  /// A probe from `from` along the walker's forward; true when it met something other than the target.
  bool Probe(engine::GameObject* from, bool log, engine::Vec3& wish);
  engine::Handle<engine::NavAgent> nma;
};

class SimpleDarkLordAI final : public engine::Component {
 public:
  enum class AnimationStates { NONE = 0, IDLE = 1, WALK = 2, SUMMON = 3 };
  float _moveSpeed = 1;
  static void Fields(engine::FieldList<SimpleDarkLordAI>& f) { f("_moveSpeed", &SimpleDarkLordAI::_moveSpeed); }
  void OnFirstFrame() override;
  void OnFrame() override;
  void GoTo(const engine::Vec3& point);
  void SetAnimation(AnimationStates s);
  AnimationStates Animation() const { return _currentAnimState; }
  bool IsMoving() const { return _isMoving; }
  float SummonLength() const { return _summonAnimLength; }

 private:
  engine::Routine Summon();
  bool _isMoving = false;
  AnimationStates _currentAnimState = AnimationStates::NONE;
  engine::Vec3 _moveDir{0}, _currentTargetPoint{0};
  float _summonAnimLength = 0;
};

class ReachableEnemiesCollector final : public engine::Component {};
class HeroesWalkInCityArea final : public engine::Component {};
class SoldiersSpawnPlace final : public engine::Component {};

}  // namespace town

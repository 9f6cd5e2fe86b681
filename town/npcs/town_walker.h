#pragma once
// What the seven townsfolk walkers share: the three orders and the action
// switch with its animator triggers, the arrival test of every frame, the run
// speed factor applied once, the ground under a marker and the wander step's
// area search. Each walker class adds its own markers, job and timings.
//
// Beside it on the townsperson's object: the NPC marker, a navigation agent
// and an animator.

#include <functional>
#include <set>
#include <string>

#include "battle/layers.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/navigation/nav_agent.h"
#include "engine/object.h"
#include "engine/physics/layers.h"
#include "engine/presentation/animator.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace town {

using engine::GameObject;

/// The layer of the walk areas that a wander step must land in.
inline constexpr int kTownAreasLayer = 10;

/// The wander step's search: from `from`, a direction drawn from rng turned
/// by `step` radians after each failed try; a try holds when a ray down from
/// the probe point (dist away, raised by heightVec) meets the area, a second
/// meets the ground, and the mesh reaches the ground point straight. False
/// after `tries` failures.
bool AreaSearch(engine::World& world, const engine::Vec3& from, float dist, engine::LayerMask area,
                engine::LayerMask ground, const engine::Vec3& heightVec, float rayLength, int tries, float step,
                engine::Random& rng, engine::Vec3& out);

class TownWalker : public engine::Component {
 public:
  enum class OrderState { PIECE_REST = 0, PREPARE_WORK = 1, WAR_HIDE = 2 };
  /// The action states; 2 is each walker's job, the farm boy adds SIT 4 and
  /// the trader his yes and no.
  enum ActionState { IDLE = 0, WALK = 1, DIG = 2, WORK = 2, RUN = 3, SIT = 4 };

  // --- Set on the scene object ---
  float _runSpeedCoef = 3;            ///< Run speed = walk speed x this. [Limit: > 0]
  engine::Vec3 _heightVec{0, 5, 0};   ///< Start of the ground rays above a probe point. Metres.
  float _raycastDist = 10;            ///< Length of every ground ray. Metres. [Limit: >= 0]
  float minWalkDist = 1, maxWalkDist = 2;  ///< Range of one wander step. Metres.
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  engine::LayerMask _farmAreaLayer = engine::LayerBit(kTownAreasLayer);
  engine::Handle<engine::GameObject> _restPoint, _hidePoint;

  template <class T>
  static void BaseFields(engine::FieldList<T>& f) {
    using B = TownWalker;
    f("_runSpeedCoef", static_cast<float T::*>(&B::_runSpeedCoef))(
        "_heightVec", static_cast<engine::Vec3 T::*>(&B::_heightVec))(
        "_raycastDist", static_cast<float T::*>(&B::_raycastDist))("minWalkDist", static_cast<float T::*>(&B::minWalkDist))(
        "maxWalkDist", static_cast<float T::*>(&B::maxWalkDist))(
        "_groundLayer", static_cast<engine::LayerMask T::*>(&B::_groundLayer))(
        "_farmAreaLayer", static_cast<engine::LayerMask T::*>(&B::_farmAreaLayer))(
        "_restPoint", static_cast<engine::Handle<engine::GameObject> T::*>(&B::_restPoint))(
        "_hidePoint", static_cast<engine::Handle<engine::GameObject> T::*>(&B::_hidePoint));
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  /// Joins the manager's three events, once; the manager calls it too, as
  /// either may be made first.
  void Subscribe();
  /// Loads the body's material (its colour) for whoever draws it.
  void LoadLook();
  void OnDestroyed() override;
  void OnFrame() override;

  // --- Orders ---
  void OnPieceMode() { SetOrderState(OrderState::PIECE_REST); }
  void OnPrepareMode() { SetOrderState(OrderState::PREPARE_WORK); }
  void OnWarMode() { SetOrderState(OrderState::WAR_HIDE); }
  void ComeOutAfterWar() { SetOrderState(OrderState::PIECE_REST); }
  /// At once, without walking, on the ground under the hiding place.
  virtual void SetToHidePoint();
  /// Puts the walker there at once, its agent too.
  void PlaceAt(const engine::Vec3& point);
  /// A townsperson still hidden only records the order: it comes out with
  /// the next peace (or the tutorial's quick return) and is told again then.
  void SetOrderState(OrderState order);
  void SetActionState(int state);

  // --- Ground ---
  /// The ground under a marker; the world origin when there is none.
  engine::Vec3 FindPointOnTerrain(const engine::GameObject& marker) const;
  /// The wander step: a point dist away on the ground inside areaLayer that
  /// the mesh reaches straight; false after the class's tries all failed.
  bool FindPointOnTerrain(float dist, engine::LayerMask areaLayer, engine::Vec3& out);

  // --- Readers ---
  OrderState CurrentOrder() const { return _currentOrderState; }
  int CurrentState() const { return _currentState; }
  bool IsOnIdle() const { return _isOnIdle; }
  bool IsRunSpeed() const { return _isRunSpeed; }
  engine::NavAgent* Agent() const { return _navMeshAgent.Get(); }
  /// The townsperson as the log names it ("the doctor").
  virtual const char* Who() const = 0;
  /// Tries and step angle (radians) of the area search.
  virtual int SearchTries() const { return 11; }
  virtual float SearchStep() const { return -0.78539816f; }

 protected:
  // Each class's part of an order and an arrival.
  /// The marker of the job; null for none.
  virtual engine::GameObject* JobMarker() const = 0;
  /// Stops the job routines that run.
  virtual void StopJobRoutines() {}
  /// Walks, runs or stands for an order; the common form by default.
  virtual void ApplyOrder(OrderState order);
  /// Faces home's way, then stands idle.
  virtual void ArriveHome();
  /// The way a walker faces at home: against its rest point's right by default; none keeps its heading.
  virtual engine::Vec3 HomeFacing() const;
  virtual void ArriveAtWork() = 0;
  /// The job actions: true when the class took the state.
  virtual bool JobAction(int state) { (void)state; return false; }
  /// The action number of the run (the king's is 2).
  virtual int RunState() const { return RUN; }
  void WarnNoGround(const engine::GameObject& marker);
  /// The ground under a point; false when there is none within reach.
  bool GroundUnderPoint(const engine::Vec3& point, engine::Vec3& out) const { return GroundUnder(point, out); }
  /// Sends the agent to the ground under a point (or keeps it where it is).
  void GoToGroundUnderPoint(const engine::Vec3& point);

  /// Sends the agent to the ground under a marker; with no ground there the
  /// walker stays where it is (one warning per marker).
  void GoToGroundUnder(const engine::GameObject* marker);
  void SetDestination(const engine::Vec3& point);
  /// A wander step of a distance drawn from lo..hi inside the walk areas;
  /// false (and one warning) when the search failed: the walker stands.
  bool WanderStep(float lo, float hi);
  void FaceAlong(const engine::Vec3& dir);
  void Trigger(const char* name);
  /// The townsfolk's draws come from the world's second seeded stream: their
  /// strolls, hidden in war and away from the army's ways, never change the
  /// battles, and the battles' own draws stay as they were without them.
  engine::Random& TownRng() const { return world().CosmeticRng(); }
  void StopJob(engine::RoutineHandle& handle, bool& running);

  // The strollers' day (the doctor, the stable girl): idle spells between
  // wander steps, and after so many of them a visit somewhere that lasts a while.
  /// One idle spell, then the next wander step, or the visit once idleCount
  /// reaches visitAfter; startVisit sends the walker there and is false when
  /// there is nothing to visit, which makes it a wander step instead.
  engine::Routine IdleThenStroll(float wait, int visitAfter, int& idleCount, bool& running,
                                 std::function<bool()> startVisit);
  /// Stays at the visit for its time, then strolls back into the walk area.
  engine::Routine VisitThenStroll(double seconds, const engine::Handle<engine::GameObject>& walkArea, bool& visiting,
                                  bool& running);

  engine::Handle<engine::NavAgent> _navMeshAgent;
  engine::Handle<engine::Animator> _animator;
  OrderState _currentOrderState = OrderState::PIECE_REST;
  int _currentState = IDLE;
  bool _isOnIdle = false;
  bool _isRunSpeed = false;

 private:
  bool GroundUnder(const engine::Vec3& point, engine::Vec3& out) const;
  std::set<std::string> warnedMarkers_;
  bool warnedSearch_ = false;
  bool subscribed_ = false;
  int subscriptions_[3] = {0, 0, 0};
};

}  // namespace town

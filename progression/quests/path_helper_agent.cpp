/*
 * Moves an invisible walker along a planned list of corners and drops alternating left and right
 * footprints where it passes. ShowPathTo and EnableHelper set the course through PlanFrom, which
 * fills way_ and next_; OnFrame then lays footprints, waits for the hero or calls Walk. A
 * footprint moves between its foot's pool and laid_: LayFootprint takes it out, and ReturnToPool
 * puts it back, whether a pool event or TakeUp asked for it. wanted_ is kept apart from _isEnabled
 * so that a guide with no reachable destination keeps trying.
 */
#include "progression/quests/path_helper_agent.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/util/player_marker.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "hero/character_controller.h"

namespace progression {

CASTLE_COMPONENT(PathHelperAgent);

namespace {

/// A destination this near the one it leads to already is the same one.
constexpr float kSameDestination = 0.25f;
/// One moved no farther than this is followed on, not led to afresh from the hero.
constexpr float kNearbyDestination = 4;
/// How often an unreachable destination is tried again. Seconds.
constexpr float kRetrySeconds = 1;
/// A footprint's ray starts this far above the guide, which walks on the mesh
/// and so may be a little below the ground it stands for. Metres.
constexpr float kRayLift = 0.5f;

}  // namespace

void PathHelperAgent::Fields(engine::FieldList<PathHelperAgent>& f) {
  f("_helperSpeed", &PathHelperAgent::_helperSpeed)("_stoppingDistance", &PathHelperAgent::_stoppingDistance)(
      "_helperRespawnTime", &PathHelperAgent::_helperRespawnTime)("_distanceFromPlayer", &PathHelperAgent::_distanceFromPlayer)(
      "_numberOfCashedFootprints", &PathHelperAgent::_numberOfCashedFootprints)("_leftFootPrint", &PathHelperAgent::_leftFootPrint)(
      "_rightFootPrint", &PathHelperAgent::_rightFootPrint)("_footPrintOffset", &PathHelperAgent::_footPrintOffset)(
      "_groundLayers", &PathHelperAgent::_groundLayers);
}

void PathHelperAgent::OnCreated() {
  world().SetInstance<PathHelperAgent>(this);
  world().SetInstance<IQuestGuide>(this);
  _currentFootPrint = WhichFootNow::Left;
  if (engine::GameObject* hero = Hero()) transform().SetPosition(hero->transform.Position());
  // Starts at the guide's own place, so the distance OnFrame measures begins at zero and not from
  // the world's origin.
  _lastFootPrintPosition = transform().Position();
}

void PathHelperAgent::OnEnabled() {
  auto& events = ObjectPoolEvents::Of(world());
  leftSub_ = events.ReturnToLeftPool.Subscribe([this](engine::GameObject* f) { ReturnToLeftPool(f); });
  rightSub_ = events.ReturToRightPool.Subscribe([this](engine::GameObject* f) { ReturnToRightPool(f); });
  // Footprints whose time ran out while the guide was away come home now.
  std::vector<engine::GameObject*> expired;
  // TakeUp erases from laid_ through ReturnToPool, so the expired footprints are gathered first
  // and this loop never walks a container that is changing.
  for (const auto& h : laid_)
    if (engine::GameObject* o = h.Get(); o && !o->ActiveSelf()) expired.push_back(o);
  for (engine::GameObject* o : expired) TakeUp(o);
}

void PathHelperAgent::OnDisabled() {
  leftSub_.Reset();
  rightSub_.Reset();
}

void PathHelperAgent::OnFirstFrame() {
  MakeFootprints(WhichFootNow::Left);
  MakeFootprints(WhichFootNow::Right);
  pooled_ = true;
  // Only once it has footprints to lay: a destination given before is led to from here.
  if (_isEnabled) LayFootprint();
}

void PathHelperAgent::OnDestroyed() {
  world().ClearInstance<IQuestGuide>(this);
  world().ClearInstance<PathHelperAgent>(this);
  // Footprints on the ground are no longer its children: they go with it.
  for (const auto& h : laid_)
    if (engine::GameObject* o = h.Get()) world().Destroy(o);
  laid_.clear();
}

void PathHelperAgent::MakeFootprints(WhichFootNow foot) {
  const engine::TemplateRef& tmpl = foot == WhichFootNow::Left ? _leftFootPrint : _rightFootPrint;
  auto& pool = foot == WhichFootNow::Left ? _leftFootPrints : _rightFootPrints;
  if (!tmpl) {
    world().GetLog().Error("PathHelperAgent on \"" + gameObject().Name() + "\": no " +
                           (foot == WhichFootNow::Left ? "left" : "right") + " footprint template");
    return;
  }
  // A negative count makes no footprints, and 1000 makes 256.
  const int n = std::clamp(_numberOfCashedFootprints, 0, 256);
  for (int i = 0; i < n; ++i) {
    engine::GameObject* o = world().Instantiate(tmpl.name, &gameObject());
    auto* step = o->GetComponent<FootStepBehaviour>();
    if (!step) step = o->AddComponent<FootStepBehaviour>();
    // TakeUp picks the pool by this foot, and ReturnToPool accepts only footprints whose owner is
    // this guide, so both must be set before the footprint is first laid.
    step->_footType = foot;
    step->SetOwner(engine::Handle<PathHelperAgent>(this));
    o->SetActive(false);
    pool.push_back(engine::Handle<engine::GameObject>(o));
  }
}

engine::GameObject* PathHelperAgent::Hero() const {
  if (auto* hero = hero::CharacterController::Ref(world())) return &hero->gameObject();
  auto* marker = core::PlayerMarker::I(world());
  return marker ? &marker->gameObject() : nullptr;
}

// Three cases while leading, by how far the destination moved: 0.2 m is ignored, 3 m is planned
// anew from the guide's place with the trail kept, 6 m starts again from the hero. An ignored move
// leaves _destination as it was, so small moves add up: two of 0.2 m in one direction make 0.4 m
// and are acted on.
void PathHelperAgent::ShowPathTo(const glm::vec3& destination) {
  if (_isEnabled && _destination) {
    const float moved = engine::Distance(*_destination, destination);
    if (moved <= kSameDestination) return;
    // A target that walked on a little (a townsperson) is followed from where the guide stands.
    if (moved <= kNearbyDestination) {
      const auto old = _destination;
      // PlanFrom reads _destination, so the new one has to be stored before planning.
      _destination = destination;
      if (PlanFrom(transform().Position())) return;
      _destination = old;
    }
  }
  _destination = destination;
  EnableHelper();
}

void PathHelperAgent::HidePath() {
  DisableHelper();
  // Each handle is popped before TakeUp, so the loop ends even when a handle is dead. An iterator
  // would not do here, because ReturnToPool erases from laid_ too.
  while (!laid_.empty()) {
    engine::GameObject* o = laid_.front().Get();
    laid_.pop_front();
    if (o) TakeUp(o);
  }
}

void PathHelperAgent::TakeUp(engine::GameObject* footprint) {
  auto* step = footprint->GetComponent<FootStepBehaviour>();
  footprint->SetActive(false);
  if (step) ReturnToPool(footprint, step->_footType);
}

void PathHelperAgent::EnableHelper() {
  wanted_ = true;
  engine::GameObject* hero = Hero();
  if (!_destination || !hero || !PlanFrom(hero->transform.Position())) {
    // Nothing to lead to (yet): no trail, and a look again in a while.
    HidePath();
    // HidePath has just cleared this through DisableHelper; unless it is set again, OnFrame would
    // never retry.
    wanted_ = true;
    retryIn_ = kRetrySeconds;
    return;
  }
  transform().SetPosition(way_.front());
  // A way of a single corner gives no direction of its own, so the destination gives it. Height is
  // dropped to keep the guide upright on slopes, and a direction with almost no length on the
  // ground leaves the rotation alone.
  const engine::Vec3 ahead = way_.size() > 1 ? way_[1] - way_[0] : *_destination - way_[0];
  if (glm::length(engine::Vec3(ahead.x, 0, ahead.z)) > 1e-4f) transform().SetRotation(engine::LookRotation({ahead.x, 0, ahead.z}));
  _isEnabled = true;
  // The trail starts at the hero's feet.
  if (pooled_) LayFootprint();
}

// Keeps _destination and the laid footprints. Since _isEnabled is now false, the next ShowPathTo
// starts from the hero even when given the same destination.
void PathHelperAgent::DisableHelper() {
  _isEnabled = false;
  wanted_ = false;
  way_.clear();
  next_ = 0;
}

// Corners go into a local list first, so a failed plan leaves the current way_ and next_ untouched
// and the guide can go on along them.
bool PathHelperAgent::PlanFrom(const engine::Vec3& from) {
  auto* nav = &world().System<engine::Navigation>();
  std::vector<engine::Vec3> corners;
  if (!_destination || !nav->CalculatePath(from, *_destination, corners) || corners.empty()) return false;
  way_ = std::move(corners);
  // Corner 0 is where the way starts, so walking aims at corner 1; a single corner is itself the
  // aim.
  next_ = way_.size() > 1 ? 1 : 0;
  return true;
}

std::vector<engine::Vec3> PathHelperAgent::WayAhead() const {
  std::vector<engine::Vec3> out;
  if (!_isEnabled) return out;
  out.push_back(transform().Position());
  for (std::size_t i = next_; i < way_.size(); ++i) out.push_back(way_[i]);
  return out;
}

std::vector<FootStepBehaviour*> PathHelperAgent::LaidFootprints() const {
  std::vector<FootStepBehaviour*> out;
  for (const auto& h : laid_)
    if (engine::GameObject* o = h.Get(); o && o->ActiveSelf())
      if (auto* step = o->GetComponent<FootStepBehaviour>()) out.push_back(step);
  return out;
}

void PathHelperAgent::OnFrame() {
  const float dt = float(world().Clock().deltaTime);
  if (!_isEnabled) {
    if (wanted_ && (retryIn_ -= dt) <= 0) EnableHelper();
    return;
  }
  // Measured in a straight line from the last step, and tested before the wait for the hero, so a
  // step that came due in the last Walk is still laid. The floor of 0.05 keeps a zero or negative
  // offset from laying one every frame.
  if (engine::Distance(transform().Position(), _lastFootPrintPosition) >= std::max(_footPrintOffset, 0.05f)) LayFootprint();
  engine::GameObject* hero = Hero();
  if (!hero) return;
  const engine::Vec3 heroAt = hero->transform.Position();
  if (engine::Distance(transform().Position(), heroAt) >= _distanceFromPlayer) {
    if (_timer < _helperRespawnTime) {
      _timer += dt;
    } else {
      // Back to the hero, to walk the way again from where he is now.
      if (PlanFrom(heroAt)) transform().SetPosition(way_.front());
      // Reset even when no way was found, so the next attempt comes after another full wait and
      // not on the next frame.
      _timer = 0;
    }
    return;
  }
  Walk(dt);
}

void PathHelperAgent::Walk(float dt) {
  if (way_.empty()) return;
  float left = 0;
  {
    engine::Vec3 at = transform().Position();
    for (std::size_t i = next_; i < way_.size(); ++i) {
      left += engine::Distance(at, way_[i]);
      at = way_[i];
    }
  }
  // The step is the smaller of what the speed allows and what is left before the stopping
  // distance. At speed 4 and dt 0.1 that is 0.4 m, but with 0.7 m of way left and a stopping
  // distance of 0.5 only 0.2 m is walked. Nearer than that the budget is negative and the loop
  // does not run.
  float budget = std::min(std::max(_helperSpeed, 0.0f) * dt, left - std::max(_stoppingDistance, 0.0f));
  engine::Vec3 at = transform().Position();
  engine::Vec3 heading{0};
  // One frame may pass several corners: with 0.4 m to walk and a corner 0.1 m away, the guide
  // takes the corner and spends the other 0.3 m towards the next one.
  while (budget > 1e-6f && next_ < way_.size()) {
    const engine::Vec3 to = way_[next_] - at;
    const float d = glm::length(to);
    if (d <= budget) {
      at = way_[next_];
      budget -= d;
      // A corner the guide already stands on has no direction, so the earlier heading is kept.
      if (d > 1e-6f) heading = to;
      ++next_;
    } else {
      at += to * (budget / d);
      heading = to;
      budget = 0;
    }
  }
  if (at == transform().Position()) return;
  transform().SetPosition(at);
  if (glm::length(engine::Vec3(heading.x, 0, heading.z)) > 1e-4f)
    transform().SetRotation(engine::LookRotation({heading.x, 0, heading.z}));
}

void PathHelperAgent::LayFootprint() {
  const WhichFootNow foot = _currentFootPrint;
  auto& pool = foot == WhichFootNow::Left ? _leftFootPrints : _rightFootPrints;
  // The foot and the place are noted before any early return, so a step that cannot be laid is
  // skipped as a gap in the trail and not tried again every frame.
  _currentFootPrint = foot == WhichFootNow::Left ? WhichFootNow::Right : WhichFootNow::Left;
  _lastFootPrintPosition = transform().Position();
  // Handles of footprints something else destroyed are dropped on the way.
  while (!pool.empty() && !pool.front()) pool.pop_front();
  if (pool.empty()) return;
  auto* physics = world().FindSystem<engine::Physics>();
  engine::RaycastHit hit;
  // The ray follows the guide's own up axis; subtracting down * kRayLift puts its start above the
  // guide.
  const engine::Vec3 down = -transform().Up();
  if (!physics || !physics->Raycast(transform().Position() - down * kRayLift, down, &hit, engine::kInfinity,
                                     engine::LayerMask(_groundLayers), engine::QueryTriggers::Ignore))
    return;
  // Taken from the pool only after the ray has hit, so a miss costs no footprint.
  engine::GameObject* o = pool.front().Get();
  pool.pop_front();
  // Without a parent it stays on the ground while the guide walks on.
  o->SetParent(nullptr);
  o->transform.SetPosition(hit.point);
  o->transform.SetRotation(transform().Rotation());
  o->SetActive(true);
  laid_.push_back(engine::Handle<engine::GameObject>(o));
}

void PathHelperAgent::ReturnToLeftPool(engine::GameObject* footprint) { ReturnToPool(footprint, WhichFootNow::Left); }
void PathHelperAgent::ReturnToRightPool(engine::GameObject* footprint) { ReturnToPool(footprint, WhichFootNow::Right); }

void PathHelperAgent::ReturnToPool(engine::GameObject* footprint, WhichFootNow foot) {
  const auto* step = footprint ? footprint->GetComponent<FootStepBehaviour>() : nullptr;
  if (!step || step->Owner() != this) return;  // another guide's
  // Erased from laid_ before the duplicate test, so a footprint that is already in its pool still
  // leaves the trail list. The test keeps one footprint from being queued twice and then laid in
  // two places.
  laid_.erase(std::remove_if(laid_.begin(), laid_.end(), [&](const auto& h) { return h == footprint; }), laid_.end());
  auto& pool = foot == WhichFootNow::Left ? _leftFootPrints : _rightFootPrints;
  if (std::find_if(pool.begin(), pool.end(), [&](const auto& h) { return h == footprint; }) != pool.end()) return;
  footprint->SetParent(&gameObject());
  pool.push_back(engine::Handle<engine::GameObject>(footprint));
}

}  // namespace progression

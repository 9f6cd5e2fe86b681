#include "engine/mover/character_mover.h"

#include <algorithm>
#include <cmath>

#include "engine/navigation/navigation.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace engine {

CASTLE_COMPONENT(CharacterMover);

namespace {
constexpr float kSkin = 0.01f;          // gap kept to surfaces so sweeps never start inside them
constexpr int kMaxSlides = 4;           // planes one move may slide along
constexpr float kLandingReach = 0.05f;  // ground this close below counts as landed
constexpr float kJumpSnapPause = 0.1f;  // a jump must not be snapped straight back down
constexpr float kRoofJumpSnapPause = 0.1f;  // the launch leaves the ground before the snap returns
constexpr float kRoofJumpImpulse = 5;       // times the jump speed along the launch direction
constexpr float kEdgeNudge = 0.03f;     // how far past an edge contact the face below is looked for
constexpr float kEdgeReach = 0.1f;      // and how far above and below that contact
constexpr int kRestRecheck = 25;        // steps at rest between real ground probes (half a second)

Vec3 Flat(const Vec3& v) { return {v.x, 0, v.z}; }
}  // namespace

void CharacterMover::OnCreated() {
  const int m = std::clamp(initialMode, 0, 3);
  mode_ = static_cast<MoverMode>(m);
}

void CharacterMover::PauseGroundSnap(float seconds) {
  snapPausedUntil_ = std::max(snapPausedUntil_, world().Clock().time + double(std::max(seconds, 0.0f)));
}

void CharacterMover::StopJump() {
  jumpHeld_ = false;
  jumpStart_ = -1;
}

bool CharacterMover::StopFalling() {
  if (mode_ != MoverMode::Falling) return false;
  SetMode(MoverMode::None);
  return true;
}

void CharacterMover::JumpToRoof(const Vec3& jumpDir) {
  SetMode(MoverMode::Falling);
  PauseGroundSnap(kRoofJumpSnapPause);
  velocity_ = jumpDir * jumpSpeed * kRoofJumpImpulse;
  ++jumpsUsed_;
  jumpStart_ = world().Clock().time;
  OnJumped();
}

bool CharacterMover::GroundSnapPaused() const { return world().Clock().time < snapPausedUntil_; }

void CharacterMover::SetMode(MoverMode mode, int customIndex) {
  if (mode != MoverMode::Custom) customIndex = 0;
  if (mode == mode_ && customIndex == customMode_) return;
  const MoverMode previous = mode_;
  const int previousCustom = customMode_;
  mode_ = mode;
  customMode_ = customIndex;
  if (mode == MoverMode::Walking) {
    jumpsUsed_ = 0;
    velocity_.y = 0;
  }
  OnModeChanged(previous, previousCustom);
}

Vec3 CharacterMover::InputDirection() { return inputHook ? inputHook() : input_; }

Quat CharacterMover::UpdateRotation(const Quat& current, const Vec3& velocity, float dt) {
  return rotationHook ? rotationHook(current, velocity, dt) : current;
}

void CharacterMover::OnModeChanged(MoverMode previous, int previousCustom) {
  if (modeChangedHook) modeChangedHook(previous, previousCustom);
}

Vec3 CharacterMover::CustomVelocity(int index, float dt) { return customVelocityHook ? customVelocityHook(index, dt) : Vec3(0); }

bool CharacterMover::Walkable(const Vec3& n) const {
  return n.y >= std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f))) - 1e-4f;
}

CharacterMover::Probe CharacterMover::ProbeGround(const Vec3& feet, float distance) {
  Probe p;
  RaycastHit hit;
  const float r = std::max(radius, 0.01f);
  const Vec3 p0 = feet + Vec3(0, r, 0), p1 = feet + Vec3(0, std::max(height - r, r), 0);
  auto& physics = world().System<Physics>();
  // The feet hover a skin above the ground they stand on; reach past it.
  if (physics.CapsuleCast(p0, p1, r, -kUp, &hit, distance + 2 * kSkin, LayerMask(groundLayers), QueryTriggers::Ignore,
                          &gameObject())) {
    p = {true, hit.distance, hit.normal, hit.collider};
    if (!Walkable(hit.normal)) {
      // Resting on an edge gives a tilted contact normal; the face under the
      // contact tells whether the edge is ground to stand on.
      const Vec3 bottom = feet + Vec3(0, r - hit.distance, 0);  // lower sphere's centre at contact
      const Vec3 contact = bottom - hit.normal * r;
      Vec3 out = Vec3(-hit.normal.x, 0, -hit.normal.z);
      const Vec3 nudge = glm::length(out) > 1e-5f ? glm::normalize(out) * kEdgeNudge : Vec3(0);
      RaycastHit face;
      if (physics.Raycast(contact + nudge + Vec3(0, kEdgeReach, 0), -kUp, &face, 2 * kEdgeReach, LayerMask(groundLayers),
                          QueryTriggers::Ignore) &&
          face.collider == hit.collider && Walkable(face.normal))
        p.normal = face.normal;
    }
  }
  return p;
}

Vec3 CharacterMover::SlideMove(Vec3 feet, Vec3 delta, bool keepHorizontal) {
  auto& physics = world().System<Physics>();
  const float r = std::max(radius, 0.01f);
  for (int i = 0; i < kMaxSlides; ++i) {
    const float len = glm::length(delta);
    if (len < 1e-6f) break;
    const Vec3 dir = delta / len;
    RaycastHit hit;
    const Vec3 p0 = feet + Vec3(0, r, 0), p1 = feet + Vec3(0, std::max(height - r, r), 0);
    if (!physics.CapsuleCast(p0, p1, r, dir, &hit, len + kSkin, LayerMask(collisionLayers), QueryTriggers::Ignore,
                             &gameObject())) {
      feet += delta;
      break;
    }
    const float move = std::clamp(hit.distance - kSkin, 0.0f, len);
    feet += dir * move;
    Vec3 rest = dir * (len - move);
    Vec3 n = hit.normal;
    // On foot a steep face is a wall: slide along it, never up it.
    if (keepHorizontal && !Walkable(n) && glm::length(Flat(n)) > 1e-4f) n = glm::normalize(Flat(n));
    rest -= n * glm::dot(rest, n);
    if (keepHorizontal) rest.y = 0;
    delta = rest;
  }
  return feet;
}

void CharacterMover::OnPhysicsStep() {
  if (mode_ == MoverMode::None) return;
  const float dt = float(world().Clock().physicsStep);
  if (!(dt > 0)) return;
  auto& physics = world().System<Physics>();
  const float g = -physics.gravity.y * std::max(gravityScale, 0.0f);
  Transform& t = transform();
  const Vec3 start = t.Position();
  Vec3 feet = start;
  ground_ = nullptr;

  // Horizontal intent.
  Vec3 wish = Flat(InputDirection());
  if (glm::length(wish) > 1) wish = glm::normalize(wish);
  wish *= walkSpeed * (sprint_ ? sprintMultiplier : 1.0f);
  const float accel = acceleration * (mode_ == MoverMode::Walking ? 1.0f : std::clamp(airControl, 0.0f, 1.0f));
  Vec3 hv = MoveTowards(Flat(velocity_), wish, accel * dt);

  // Jumps: the first from the ground, the rest in the air.
  if (jumpRequested_ && mode_ != MoverMode::Custom && jumpsUsed_ < maxJumps) {
    ++jumpsUsed_;
    velocity_.y = jumpSpeed;
    jumpStart_ = world().Clock().time;
    PauseGroundSnap(kJumpSnapPause);
    SetMode(MoverMode::Falling);
    OnJumped();
  }
  jumpRequested_ = false;

  // At rest on the same ground with nothing asked of it: the step would find
  // the same ground and stay put, so it is skipped, bar a periodic re-check.
  if (mode_ == MoverMode::Walking && restSteps_ > 0 && restSteps_ < kRestRecheck && hv == Vec3(0) &&
      velocity_ == Vec3(0) && start == restFeet_) {
    Collider* g = restGround_.Get();
    if (g && g->IsActiveAndEnabled()) {
      ++restSteps_;
      grounded_ = true;
      ground_ = g;
      t.SetRotation(UpdateRotation(t.Rotation(), velocity_, dt));
      return;
    }
  }
  restSteps_ = 0;

  if (mode_ == MoverMode::Custom) {
    const Vec3 v = CustomVelocity(customMode_, dt);
    feet = SlideMove(feet, v * dt, false);
    velocity_ = (feet - start) / dt;
    Probe p = ProbeGround(feet, kLandingReach);
    grounded_ = p.hit && Walkable(p.normal);
    if (grounded_) groundNormal_ = p.normal, ground_ = p.collider;
  } else if (mode_ == MoverMode::Walking) {
    // Lift by the step height, move, come back down: stairs without a jump.
    float up = std::max(stepHeight, 0.0f);
    RaycastHit ceiling;
    const float r = std::max(radius, 0.01f);
    if (up > 0 && physics.CapsuleCast(feet + Vec3(0, r, 0), feet + Vec3(0, std::max(height - r, r), 0), r, kUp, &ceiling,
                                      up + kSkin, LayerMask(collisionLayers), QueryTriggers::Ignore, &gameObject()))
      up = std::max(0.0f, ceiling.distance - kSkin);
    Vec3 moved = SlideMove(feet + Vec3(0, up, 0), hv * dt, true);
    const float reach = up + (GroundSnapPaused() || !groundHold_ ? 0.0f : std::max(groundSnapDistance, 0.0f));
    Probe p = ProbeGround(moved, reach);
    if (p.hit && Walkable(p.normal)) {
      feet = moved - Vec3(0, std::max(0.0f, p.distance - kSkin), 0);
      grounded_ = true;
      groundNormal_ = p.normal;
      ground_ = p.collider;
      velocity_ = Vec3((feet.x - start.x) / dt, 0, (feet.z - start.z) / dt);
      if (hv == Vec3(0) && glm::length(feet - start) < 1e-5f) {
        feet = start;
        velocity_ = Vec3(0);
        restSteps_ = 1;
        restFeet_ = feet;
        restGround_ = ground_;
      }
    } else {
      // Nothing to stand on within reach: drop back to the old level and fall.
      const float drop = p.hit ? std::min(up, std::max(0.0f, p.distance - kSkin)) : up;
      feet = moved - Vec3(0, drop, 0);
      grounded_ = false;
      velocity_ = Vec3((feet.x - start.x) / dt, 0, (feet.z - start.z) / dt);
      jumpsUsed_ = std::max(jumpsUsed_, 1);  // walking off a ledge spends the ground jump
      SetMode(MoverMode::Falling);
    }
  } else {
    // Falling: exact for constant gravity over the step; a held jump keeps rising.
    float vy = velocity_.y;
    const bool holding = jumpHeld_ && jumpStart_ >= 0 && vy > 0 && world().Clock().time - jumpStart_ < double(jumpHoldTime) - 1e-6;
    const float a = holding ? 0.0f : -g;
    float dy = vy * dt + 0.5f * a * dt * dt;
    vy = std::max(vy + a * dt, -std::max(maxFallSpeed, 0.0f));
    Vec3 moved = SlideMove(feet, Vec3(hv.x * dt, dy, hv.z * dt), false);
    if (dy > 0 && moved.y - feet.y < dy - 1e-4f) vy = std::min(vy, 0.0f);  // bumped a ceiling
    feet = moved;
    velocity_ = Vec3((feet.x - start.x) / dt, vy, (feet.z - start.z) / dt);
    grounded_ = false;
    if (vy <= 0) {
      Probe p = ProbeGround(feet, kLandingReach);
      if (p.hit && Walkable(p.normal)) {
        feet.y -= std::max(0.0f, p.distance - kSkin);
        grounded_ = true;
        groundNormal_ = p.normal;
        ground_ = p.collider;
        velocity_.y = 0;
        SetMode(MoverMode::Walking);
      }
    }
  }

  t.SetPosition(feet);
  t.SetRotation(UpdateRotation(t.Rotation(), velocity_, dt));
  // Colliders of the moved object must be where it is for the next queries.
  if (feet != start) {
    physics.SyncTransforms();
    RecordTrail(start, feet);
  }
}

void CharacterMover::RecordTrail(const Vec3& from, const Vec3& feet) {
  constexpr float kTrailStep = 0.25f;  // metres between recorded points, as the agents' trails
  constexpr std::size_t kMaxTrail = 8192;
  const auto* nav = world().FindSystem<Navigation>();
  if (!nav || !nav->RecordTrails()) return;
  if (trail_.empty()) trail_.push_back(from);  // where the walk began
  if ((glm::length(trail_.back() - feet) >= kTrailStep && trail_.size() < kMaxTrail))
    trail_.push_back(feet);
}

}  // namespace engine

/*
 * Takes one reusable projectile through launch, flight, impact and reset. Fly detaches it and
 * gives it a velocity, OnFrame turns it while it flies, and OnTriggerEnter answers a wall or the
 * ground by leaving effects and damage areas behind and hiding the body. Restructure gathers
 * everything up again and has to run before the next launch, since an impact leaves the mesh
 * hidden and the children detached. _isFlying guards both the turning and the trigger, so one
 * flight gives at most one impact.
 */
#include "war/artillery/ballista_arrow_new.h"

#include "battle/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/world.h"
#include "war/artillery/area_damager.h"

namespace war {

CASTLE_COMPONENT(BallistaArrowNew);

using engine::Vec3;

namespace {

/// The effects stand upright when they are shown where a shot struck.
const Vec3 kEffectEuler{-90, 0, 0};
constexpr float kLift = 0.01f;

}  // namespace

void BallistaArrowNew::OnCreated() { Prepare(); }

// Runs once, from whichever of OnCreated, Fly and Restructure comes first. The local positions
// have to be read while the effects are still children of the projectile; after an impact they
// would describe the place that was struck.
void BallistaArrowNew::Prepare() {
  if (_prepared) return;
  _prepared = true;
  // Just one of the two sound handles is filled, depending on the type, which is why the impact
  // code tests both.
  if (_type == TYPE::ARROW) _sounds = engine::Handle<BallistaArrowSounds>(GetComponent<BallistaArrowSounds>());
  else _rockSounds = engine::Handle<CatapultRockSounds>(GetComponent<CatapultRockSounds>());
  _mesh = engine::Handle<engine::GameObject>(gameObject().Child(0));
  if (auto* e = _stoneBreak.Get()) _stoneParticlePos = e->transform().LocalPosition();
  if (auto* e = _woodBreak.Get()) _woodParticlePos = e->transform().LocalPosition();
  if (auto* e = _groundBreak.Get()) _groundParticlePos = e->transform().LocalPosition();
}

engine::RigidBody* BallistaArrowNew::Body() const { return GetComponent<engine::RigidBody>(); }

void BallistaArrowNew::Fly(float force, const engine::Quat& startRot) {
  Prepare();
  gameObject().SetParent(nullptr, true);
  transform().SetRotation(startRot);
  _force = force;
  _rotateSpeed = world().Rng().Range(_rotateSpeedMin, _rotateSpeedMax);
  engine::RigidBody* rb = Body();
  // Disappear and Restructure switch gravity off, so each launch has to switch it on again.
  if (rb) rb->useGravity = true;
  // Turn about its own up by a whole number of degrees.
  const int turn = world().Rng().Range(-20, 20);
  transform().SetRotation(transform().Rotation() * engine::YawRotation(float(turn)));
  const float speed = world().Rng().Range(0.8f * force, 1.2f * force);
  // Forward is read after the random turn, so the shot really leaves in the turned direction. A
  // force of 10 gives a speed between 8 and 12.
  if (rb) rb->SetVelocity(transform().Forward() * speed);
  _isFlying = true;
}

void BallistaArrowNew::OnFrame() {
  if (!_isFlying) return;
  const float dt = float(world().Clock().deltaTime);
  if (_type == TYPE::STONE) {
    // A stone spins about its own x axis: at 180 degrees a second, a frame of 0.02 s adds 3.6
    // degrees.
    transform().SetRotation(transform().Rotation() * engine::FromEulerDegrees(Vec3(_rotateSpeed * dt, 0, 0)));
  } else if (engine::RigidBody* rb = Body()) {
    const Vec3 v = rb->Velocity();
    // An arrow points along its velocity, so its tip drops as gravity bends the path. A velocity
    // near zero has no direction to normalise, and the last rotation is kept.
    if (glm::length(v) > 1e-5f) transform().SetRotation(engine::LookRotation(glm::normalize(v)));
  }
}

void BallistaArrowNew::OnTriggerEnter(engine::Collider& other) {
  // Contacts before the launch and after the impact do not count. Layers other than walls and
  // ground match neither branch below, and the shot flies on.
  if (!_isFlying || other.CompareTag(kIgnoreTag)) return;
  const int layer = other.Layer();
  if (layer == battle::kWallsLayer) {
    Impact(_woodBreak.Get());
    if (auto* r = _rockSounds.Get()) r->HitSound();
    if (auto* s = _sounds.Get()) {
      s->WoodHitSound();
      s->ArrowBreakSound();
    }
    Disappear();
  } else if (layer == battle::kGroundLayer) {
    Impact(_groundBreak.Get());
    if (auto* r = _rockSounds.Get()) r->HitSound();
    if (auto* s = _sounds.Get()) {
      s->GroundHitSound();
      s->WoodHitSound();
      s->ArrowBreakSound();
    }
    Disappear();
  }
}

void BallistaArrowNew::Impact(engine::ParticleSystem* surfaceBreak) {
  PlaceEffect(surfaceBreak);
  PlaceEffect(_stoneBreak.Get());
  PlaceArea(_smallDamageArea.Get());
  PlaceArea(_bigDamageArea.Get());
}

void BallistaArrowNew::PlaceEffect(engine::ParticleSystem* effect) {
  if (!effect) return;
  engine::GameObject& o = effect->gameObject();
  // Detached so that the effect stays at the place of impact when the projectile is later taken
  // back to its launcher.
  o.SetParent(nullptr, true);
  o.transform.SetEulerAngles(kEffectEuler);
  o.SetActive(true);
  o.transform.Translate(engine::kUp * kLift);
}

void BallistaArrowNew::PlaceArea(engine::GameObject* area) {
  if (!area) return;
  area->SetParent(nullptr, true);
  area->transform.Translate(engine::kUp * kLift);
  // Switched off and on again so that a second impact starts a new life.
  area->SetActive(false);
  area->SetActive(true);
}

void BallistaArrowNew::Disappear() {
  if (engine::RigidBody* rb = Body()) {
    rb->SetVelocity(Vec3(0));
    // Without this the stopped, hidden body would begin to fall again.
    rb->useGravity = false;
  }
  _isFlying = false;
  if (auto* m = _mesh.Get()) m->SetActive(false);
}

// Restores the parent, the local position and the active state, but not the rotation; PlaceEffect
// sets an effect's rotation anew at each impact.
void BallistaArrowNew::TakeBack(engine::GameObject* child, const Vec3& localPos, bool activeAfter) {
  if (!child) return;
  child->SetParent(&gameObject(), false);
  child->transform.SetLocalPosition(localPos);
  child->SetActive(activeAfter);
}

void BallistaArrowNew::Restructure() {
  Prepare();
  if (auto* m = _mesh.Get()) m->SetActive(true);
  // A shot that struck nothing is still under way: the reloaded body must
  // wait on its launcher, not fly on or fall off it.
  if (engine::RigidBody* rb = Body()) {
    rb->SetVelocity(Vec3(0));
    rb->useGravity = false;
  }
  _isFlying = false;
  // Fly does not switch the object on again; that is left to whoever loads it.
  gameObject().SetActive(false);
  TakeBack(_stoneBreak ? &_stoneBreak->gameObject() : nullptr, _stoneParticlePos, false);
  TakeBack(_woodBreak ? &_woodBreak->gameObject() : nullptr, _woodParticlePos, false);
  TakeBack(_groundBreak ? &_groundBreak->gameObject() : nullptr, _groundParticlePos, false);
  // An area still alive from the last impact must not wake up on the launcher.
  TakeBack(_smallDamageArea.Get(), _woodParticlePos, false);
  // The areas have no saved position of their own: both return to the wood effect's, or to the
  // projectile's origin if there is no wood effect.
  TakeBack(_bigDamageArea.Get(), _woodParticlePos, false);
}

}  // namespace war

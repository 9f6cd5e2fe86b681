/*
 * Flies a siege shot, shows its impact and deals area damage around it. Fly launches the body,
 * OnFrame turns it, and the first wall or ground trigger moves the break effects and damage areas
 * out into the world, plays the sounds and hides the mesh. The areas hurt what enters them until
 * their own timer switches them off. Restructure gathers all the parts again, so one object can be
 * fired many times.
 */
#include "war/siege_projectile.h"

#include "defence/defender.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigid_body.h"
#include "engine/world.h"
#include "war/enemy_unit.h"

namespace war {

CASTLE_COMPONENT(BallistaArrowSounds);
CASTLE_COMPONENT(CatapultRockSounds);
CASTLE_COMPONENT(AreaDamager);
CASTLE_COMPONENT(BallistaArrowNew);

using engine::Vec3;

namespace {

using Group = std::vector<engine::Handle<engine::AudioSource>>;

/// The sources on the children of one child of the sounds parent.
Group GroupOf(const engine::GameObject* parent, std::size_t i) { return parent ? engine::SourcesOnChildrenOf(*parent, i) : Group{}; }

// A negative child number means no sounds parent; GroupOf then returns empty groups.
engine::GameObject* SoundsParent(engine::GameObject& o, int child) { return child >= 0 ? o.Child(std::size_t(child)) : nullptr; }

/// The effects stand upright when they are shown where a shot struck.
const Vec3 kEffectEuler{-90, 0, 0};
constexpr float kLift = 0.01f;

}  // namespace

// --- Sounds ---

void BallistaArrowSounds::OnCreated() {
  // The order of the children is the contract here: groups 0 to 4 are told apart by position
  // alone.
  engine::GameObject* p = SoundsParent(gameObject(), _soundsChildNumber);
  _liveTargetHitSounds = GroupOf(p, 0);
  _woodHitSounds = GroupOf(p, 1);
  _groundHitSounds = GroupOf(p, 2);
  _arrowBreakSounds = GroupOf(p, 3);
  _woodDamageSounds = GroupOf(p, 4);
}

void BallistaArrowSounds::LiveTargetHitSound() { engine::PlayRandom(_liveTargetHitSounds, world().Rng()); }
void BallistaArrowSounds::WoodHitSound() { engine::PlayRandom(_woodHitSounds, world().Rng()); }
void BallistaArrowSounds::GroundHitSound() { engine::PlayRandom(_groundHitSounds, world().Rng()); }
void BallistaArrowSounds::ArrowBreakSound() { engine::PlayRandom(_arrowBreakSounds, world().Rng()); }
void BallistaArrowSounds::WoodDamageSound() { engine::PlayRandom(_woodDamageSounds, world().Rng()); }

void BallistaArrowSounds::HitWalls() {
  WoodHitSound();
  ArrowBreakSound();
}

void BallistaArrowSounds::DamageSiegeWeapon() {
  WoodHitSound();
  WoodDamageSound();
}

void BallistaArrowSounds::HitLiveTarget() {
  LiveTargetHitSound();
  ArrowBreakSound();
}

void CatapultRockSounds::OnCreated() {
  engine::GameObject* p = SoundsParent(gameObject(), _soundsChildNumber);
  _mainHitSounds = GroupOf(p, 0);
  _helpHitSounds = GroupOf(p, 1);
}

void CatapultRockSounds::HitSound() {
  // Leaves before the draw, since an empty group has no index to pick.
  if (_mainHitSounds.empty()) return;
  const int picked = world().Rng().Range(0, int(_mainHitSounds.size()));
  if (auto* s = _mainHitSounds[std::size_t(picked)].Get()) s->Play();
  // Source 0 plays alone; with three sources, picks 1 and 2 add a helper sound on top.
  if (picked >= 1) HelpHitSound();
}

void CatapultRockSounds::HelpHitSound() { engine::PlayRandom(_helpHitSounds, world().Rng()); }

// --- Damage areas ---

void AreaDamager::OnEnabled() { StartRoutine(DisappearIn(), "DisappearIn"); }

// Runs from each enabling. The area is switched off, not destroyed, because PlaceArea uses it
// again for the next shot.
engine::Routine AreaDamager::DisappearIn() {
  co_await engine::Wait(_destroyTime);
  gameObject().SetActive(false);
}

// The tag sits on the collider's object but the health record on its parent, so a collider without
// a parent is ignored. Each collider that enters gets its own damage draw.
void AreaDamager::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject* parent = other.gameObject().Parent();
  if (!parent) return;
  const int damage = world().Rng().Range(_minDamage, _maxDamage);
  // The side names who fired: a BAD area hurts only defenders, a GOOD one only enemy units.
  if (_side == SIDES::BAD && other.CompareTag(defence::kDefenderTag)) {
    if (auto* d = parent->GetComponent<defence::Defender>()) {
      d->GetDamage(damage);
      d->GetDamageAnimation();
    }
  } else if (_side == SIDES::GOOD && other.CompareTag(kEnemyUnitTag)) {
    // Siege engines carry tagged colliders too, without a record: untouched.
    if (auto* e = parent->GetComponent<EnemyUnit>()) e->GetDamage(float(damage));
  }
}

// --- The projectile ---

void BallistaArrowNew::OnCreated() { Prepare(); }

// Runs once, from whichever of OnCreated, Fly or Restructure comes first. The local positions must
// be read while the effects still hang on the projectile, as Impact detaches them and TakeBack
// needs the originals.
void BallistaArrowNew::Prepare() {
  if (_prepared) return;
  _prepared = true;
  // Only one of the two sound handles is ever set, which lets OnTriggerEnter try both without
  // asking for the type.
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
  if (rb) rb->useGravity = true;
  // Turn about its own up by a whole number of degrees.
  const int turn = world().Rng().Range(-20, 20);
  // Multiplying on the right turns about the shot's own up axis, by -20 to 19 degrees. It must
  // precede the velocity below, which follows the turned forward direction.
  transform().SetRotation(transform().Rotation() * engine::YawRotation(float(turn)));
  // A force of 20 gives a speed between 16 and 24.
  const float speed = world().Rng().Range(0.8f * force, 1.2f * force);
  if (rb) rb->SetVelocity(transform().Forward() * speed);
  _isFlying = true;
}

void BallistaArrowNew::OnFrame() {
  if (!_isFlying) return;
  const float dt = float(world().Clock().deltaTime);
  if (_type == TYPE::STONE) {
    // Degrees per second times the frame time: 90 at 0.02 s turns the stone 1.8 degrees about its
    // own x axis.
    transform().SetRotation(transform().Rotation() * engine::FromEulerDegrees(Vec3(_rotateSpeed * dt, 0, 0)));
  } else if (engine::RigidBody* rb = Body()) {
    const Vec3 v = rb->Velocity();
    // An arrow points along its path, so it noses down as gravity bends it. A near-zero velocity
    // has no direction to normalize, and the last rotation stays.
    if (glm::length(v) > 1e-5f) transform().SetRotation(engine::LookRotation(glm::normalize(v)));
  }
}

// Only the first strike counts: Disappear clears _isFlying, and later triggers are ignored until
// the next Fly. Layers other than walls and ground do not stop the shot.
void BallistaArrowNew::OnTriggerEnter(engine::Collider& other) {
  if (!_isFlying || other.CompareTag(kIgnoreTag)) return;
  const int layer = other.Layer();
  if (layer == engine::kWallsLayer) {
    Impact(_woodBreak.Get());
    if (auto* r = _rockSounds.Get()) r->HitSound();
    if (auto* s = _sounds.Get()) {
      s->WoodHitSound();
      s->ArrowBreakSound();
    }
    Disappear();
  } else if (layer == engine::kGroundLayer) {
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

// The stone effect and both areas appear on either surface; only the first effect differs. Parts
// that are not set are skipped.
void BallistaArrowNew::Impact(engine::ParticleSystem* surfaceBreak) {
  PlaceEffect(surfaceBreak);
  PlaceEffect(_stoneBreak.Get());
  PlaceArea(_smallDamageArea.Get());
  PlaceArea(_bigDamageArea.Get());
}

void BallistaArrowNew::PlaceEffect(engine::ParticleSystem* effect) {
  if (!effect) return;
  engine::GameObject& o = effect->gameObject();
  // Detached, so that the effect stays at the impact when the projectile is reloaded.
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
  // Enabling comes after the move, and for an AreaDamager it starts the DisappearIn timer.
  area->SetActive(true);
}

// Only the mesh is hidden; the object itself stays active until Restructure. Gravity goes off with
// the velocity, or the stopped body would start to fall again.
void BallistaArrowNew::Disappear() {
  if (engine::RigidBody* rb = Body()) {
    rb->SetVelocity(Vec3(0));
    rb->useGravity = false;
  }
  _isFlying = false;
  if (auto* m = _mesh.Get()) m->SetActive(false);
}

void BallistaArrowNew::TakeBack(engine::GameObject* child, const Vec3& localPos, bool activeAfter) {
  if (!child) return;
  child->SetParent(&gameObject(), false);
  // Set after the parent, because the stored position is relative to the projectile.
  child->transform.SetLocalPosition(localPos);
  child->SetActive(activeAfter);
}

// Makes the shot ready for reuse, whether it struck or not. It ends inactive and Fly does not
// switch it on, so that is left to the caller.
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
  gameObject().SetActive(false);
  TakeBack(_stoneBreak ? &_stoneBreak->gameObject() : nullptr, _stoneParticlePos, false);
  TakeBack(_woodBreak ? &_woodBreak->gameObject() : nullptr, _woodParticlePos, false);
  TakeBack(_groundBreak ? &_groundBreak->gameObject() : nullptr, _groundParticlePos, false);
  // An area still alive from the last impact must not wake up on the launcher.
  TakeBack(_smallDamageArea.Get(), _woodParticlePos, false);
  // Prepare stores no position for the areas, so both return to the wood effect's place.
  TakeBack(_bigDamageArea.Get(), _woodParticlePos, false);
}

}  // namespace war

/*
 * Drives the older siege weapons: a ballista that reloads and fires in a loop, its arrow, the
 * fading mark, a ball on a scripted arc and a physics stone. BallistaAI creates an arrow in
 * Reload, releases and activates it in Fire, and raises _readyToReload so that OnFrame starts the
 * next round. Arrow and ball each pick a random point in a marked area on their first frame and
 * are then moved by hand. Effects that must outlive the ball are detached or removed by routines
 * of the world.
 */
#include "war/artillery/older_artillery.h"

#include <algorithm>
#include <cmath>

#include "battle/enemy_unit.h"
#include "battle/layers.h"
#include "engine/input/input.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/presentation/audio.h"
#include "engine/world.h"

namespace war {

CASTLE_COMPONENT(BallistaArrowHitArea);
CASTLE_COMPONENT(CatapultHitArea);
CASTLE_COMPONENT(EnemyBalistaArrow);
CASTLE_COMPONENT(BallistaAI);
CASTLE_COMPONENT(BallistaArrowMark);
CASTLE_COMPONENT(CatapultBall);
CASTLE_COMPONENT(CatapultStone);

using engine::Vec3;

namespace {

/// Metres behind the arrow that the mark's ray starts from.
constexpr float kMarkRayBack = 1;

bool KeyDown(engine::World& w, const char* key) {
  auto* input = w.FindSystem<engine::Input>();
  // A world without an input system reads as no key pressed.
  return input && input->GetKeyDown(key);
}

/// The horizontal unit direction from a to b; zero when they nearly meet.
Vec3 FlatDirection(const Vec3& a, const Vec3& b) {
  Vec3 d = b - a;
  d.y = 0;
  const float len = glm::length(d);
  // Dividing by a length near zero would give NaN or a wild direction; the zero vector means no
  // horizontal movement instead.
  return len < 1e-5f ? Vec3(0) : d / len;
}

/// Seconds a particle system on the object (or its child 0) runs.
double ParticleDuration(const engine::GameObject& o) {
  if (auto* p = o.GetComponent<engine::ParticleSystem>()) return p->Duration();
  if (const engine::GameObject* c = o.Child(0))
    if (auto* p = c->GetComponent<engine::ParticleSystem>()) return p->Duration();
  return 0;
}

/// Destroys an object once the given seconds have passed, by a routine of the world.
engine::Routine DestroyLater(engine::World& w, engine::Handle<engine::GameObject> o, double seconds) {
  // The routine holds a handle and resolves it after the wait, because the object may be destroyed
  // in the meantime.
  co_await engine::Wait(seconds);
  if (auto* g = o.Get()) w.Destroy(g);
}

template <class Area>
engine::Handle<engine::BoxCollider> FindArea(engine::World& w) {
  if (auto* a = w.FindObjectOfType<Area>()) return engine::Handle<engine::BoxCollider>(a->gameObject().template GetComponent<engine::BoxCollider>());
  return {};
}

}  // namespace

// --- The older ballista ---

void BallistaAI::OnCreated() { _animator = engine::Handle<engine::Animator>(GetComponent<engine::Animator>()); }

void BallistaAI::OnFirstFrame() {
  _attackMode = true;
  // The first cycle is started here directly; the following ones go through OnFrame once Fire sets
  // _readyToReload.
  StartRoutine(Reload(), "Reload");
  if (auto* a = _animator.Get()) {
    _loadAnimLength = a->ClipLength("LoadArrow");
    _shootAnimLength = a->ClipLength("Shoot");
  }
}

void BallistaAI::StartFiring() {
  _attackMode = true;
  StartRoutine(Reload(), "Reload");
}

void BallistaAI::OnFrame() {
  if (_attackMode && _readyToReload) {
    // Cleared before the routine starts, so one finished shot gives one new reload.
    _readyToReload = false;
    StartRoutine(Reload(), "Reload");
  }
}

engine::Routine BallistaAI::Reload() {
  _loaded = false;
  if (auto* a = _animator.Get()) a->SetTrigger("reloadTrigger");
  // With a reload time of 5 and an arrow wait of 1, the arrow appears after 4 seconds and Fire
  // starts after 5. If the arrow wait is the longer, this wait is 0 and the cycle takes the arrow
  // wait alone.
  co_await engine::Wait(std::max(0.0, double(_reloadTime) - double(_arrowWaitBeforeShootTime)));
  _loaded = true;
  if (_ballistaArrow) {
    engine::GameObject* place = _arrowSpawnPlace.Get();
    const Vec3 at = place ? place->transform.Position() : transform().Position();
    const engine::Quat rot = place ? place->transform.Rotation() : transform().Rotation();
    engine::GameObject* arrow = world().Instantiate(_ballistaArrow.name, at, rot);
    if (place) arrow->SetParent(place, true);
    arrow->transform.SetRotation(rot);
    _arrow = engine::Handle<engine::GameObject>(arrow);
  }
  co_await engine::Wait(_arrowWaitBeforeShootTime);
  StartRoutine(Fire(), "Fire");
}

engine::Routine BallistaAI::Fire() {
  co_await engine::Wait(0.0);
  if (auto* a = _animator.Get()) a->SetTrigger("attackTrigger");
  if (engine::GameObject* arrow = _arrow.Get()) {
    // Released before activation, so the arrow's flight is not tied to the piece's movement.
    arrow->SetParent(nullptr, true);
    if (auto* e = arrow->GetComponent<EnemyBalistaArrow>()) e->Activate();
    ++shots_;
  }
  // Set even if there was no arrow to release, which keeps the cycle running.
  _readyToReload = true;
}

// --- Its arrow ---

void EnemyBalistaArrow::OnCreated() { _wallHitArea = FindArea<BallistaArrowHitArea>(world()); }

void EnemyBalistaArrow::Activate() {
  _active = true;
  _attackValue = world().Rng().Range(_attackValueMin, _attackValueMax);
  // The life time counts from activation, so an activated arrow goes even if it found no target
  // area.
  StartRoutine(DestroyAfter(_lifeTime), "DestroyAfter");
}

engine::Routine EnemyBalistaArrow::DestroyAfter(double seconds) {
  co_await engine::Wait(seconds);
  world().Destroy(&gameObject());
}

void EnemyBalistaArrow::OnFirstFrame() {
  const engine::BoxCollider* area = _wallHitArea.Get();
  if (!area) return;  // nothing to aim at: the arrow stays put
  const engine::Bounds b = area->WorldBounds();
  const Vec3 c = b.Center();
  auto& rng = world().Rng();
  _targetPosition = Vec3(rng.Range(b.min.x, b.max.x), rng.Range(b.min.y, b.max.y), c.z);
  _arrowMaxHeight = _targetPosition.y;
  const float h = b.max.y - b.min.y;
  // The target's height as a share of the area, from 0 at the bottom to 1 at the top; a flat area
  // counts as 0 instead of dividing by zero.
  _currentHeightPercent = h > 0 ? (_targetPosition.y - b.min.y) / h : 0;
  CalculateCurrentArrowStats();
  _flyDirXZ = FlatDirection(transform().Position(), _targetPosition);
  _targetSet = true;
}

void EnemyBalistaArrow::CalculateCurrentArrowStats() {
  // Both values use the same share, so a higher target gets a faster climb that also fades more
  // slowly, as long as each maximum is above its minimum.
  _currentHightStep = _heightStepMin + _currentHeightPercent * (_heightStepMax - _heightStepMin);
  _currentStepCof = _heightStepCofMin + _currentHeightPercent * (_heightStepCofMax - _heightStepCofMin);
}

void EnemyBalistaArrow::OnFrame() {
  if (KeyDown(world(), "B")) Activate();
  // Activate may come before OnFirstFrame has picked a target, so both flags are checked.
  if (!_active || !_targetSet) return;
  const float dt = float(world().Clock().deltaTime);
  const Vec3 pos = transform().Position();
  // Passed once the arrow is level with the target along its flight.
  if (!_reachedTargetPosZ && glm::dot(_targetPosition - pos, _flyDirXZ) <= 0) _reachedTargetPosZ = true;
  Vec3 next = pos + _flyDirXZ * (_speed * dt);
  if (!_reachedTargetPosZ) {
    if (pos.y <= _arrowMaxHeight) {
      next.y += _currentHightStep * dt;
      // Looking at the arrow's own position gives no direction, as when deltaTime is 0, so the
      // heading is then left alone.
      if (next != pos) transform().LookAt(next);
    }
    transform().SetPosition(next);
    // Applied once a frame without dt: at a factor of 0.98, a climb of 4 becomes 3.92 for the next
    // frame.
    _currentHightStep *= _currentStepCof;
  } else {
    next.y -= _currentHightStep * dt;
    if (next != pos) transform().LookAt(next);
    transform().SetPosition(next);
    // Undoes one climbing step a frame, 3.92 back to 4, so with a factor below 1 the arrow falls
    // faster and faster. A factor of 0 is left out, as it can't be divided by.
    if (_currentStepCof != 0) _currentHightStep /= _currentStepCof;
  }
}

engine::GameObject* EnemyBalistaArrow::Place(const engine::TemplateRef& t, const Vec3& at, const engine::Quat& rot) {
  return t ? world().Instantiate(t.name, at, rot) : nullptr;
}

void EnemyBalistaArrow::OnTriggerEnter(engine::Collider& other) {
  const int layer = other.Layer();
  const Vec3 pos = transform().Position();
  if (layer == battle::kWallsLayer || layer == battle::kGroundLayer || layer == battle::kTerrainLayer) {
    Place(layer == battle::kWallsLayer ? _wallHitEffect : _groundHitEffect, pos, engine::Quat(1, 0, 0, 0));
    // The ray starts a step back: by the time the contact is told the tip may be inside the wall.
    engine::RaycastHit hit;
    const Vec3 from = pos - transform().Forward() * kMarkRayBack;
    // Without a mark template the ray is skipped; the arrow is destroyed either way.
    if (_arrowMark && world().System<engine::Physics>().Raycast(from, transform().Forward(), &hit, _raycastLength + kMarkRayBack,
                                                                engine::kAllLayers, engine::QueryTriggers::Ignore))
      Place(_arrowMark, hit.point + hit.normal * _markHeightOffset, engine::LookRotation(hit.normal));
    world().Destroy(&gameObject());
  } else if (layer == battle::kUnitsLayer) {
    // Only an enemy unit's body is carried off; a defender or the hero is never touched.
    engine::GameObject* parent = other.gameObject().Parent();
    if (!other.CompareTag(battle::kEnemyUnitTag) || !parent || !parent->GetComponent<battle::EnemyUnit>()) return;
    Place(_humanHitEffect, pos, engine::Quat(1, 0, 0, 0));
    if (auto* agent = parent->GetComponent<engine::NavAgent>()) agent->SetEnabled(false);
    parent->SetParent(&gameObject(), true);
    carried_.emplace_back(parent);
    world().Destroy(&other.gameObject());
  }
}

void EnemyBalistaArrow::SetRandomCollider() {
  if (auto* c = _arrowCollider.Get()) c->center = Vec3(0, 0, world().Rng().Range(_minColliderOffset, _maxColliderOffset));
}

void EnemyBalistaArrow::SpawnDebugBox(const Vec3& at) { Place(_debugBox, at, engine::Quat(1, 0, 0, 0)); }

// --- The mark ---

void BallistaArrowMark::OnFirstFrame() {
  if (auto* r = _meshRenderer.Get()) _startColor = r->EffectiveColour("_Color");
  // The same colour with zero alpha, so the blend changes only the transparency.
  _endColor = engine::Colour(_startColor.r, _startColor.g, _startColor.b, 0);
  current_ = _startColor;
  started_ = world().Clock().time;
}

void BallistaArrowMark::OnFrame() {
  const double elapsed = world().Clock().time - started_;
  if (elapsed > _lifeTime) return;
  // After 1 of 4 seconds t is 0.25 and an alpha of 1 has dropped to 0.75. A life time of 0 goes
  // straight to the end colour.
  const float t = _lifeTime > 0 ? float(elapsed / _lifeTime) : 1.0f;
  current_ = _startColor + (_endColor - _startColor) * std::clamp(t, 0.0f, 1.0f);
  if (auto* r = _meshRenderer.Get()) {
    // Starts from the renderer's present block so that its other properties are kept.
    engine::PropertyBlock block = r->GetPropertyBlock();
    block.SetColour("_Color", current_);
    r->SetPropertyBlock(block);
  }
}

// --- The ball ---

void CatapultBall::OnCreated() { _catapultHitArea = FindArea<CatapultHitArea>(world()); }

void CatapultBall::PlayClip(const std::string& clip) {
  if (clip.empty()) return;
  if (auto* a = GetComponent<engine::AudioSource>()) {
    a->clip = clip;
    a->PlayOneShot();
  }
}

void CatapultBall::OnFirstFrame() {
  startPos = transform().Position();
  rb = engine::Handle<engine::RigidBody>(GetComponent<engine::RigidBody>());
  auto& rng = world().Rng();
  if (accuracy != 100) {
    // Turns the percentage into a spread in place: 80 becomes 0.2, and each draw then lies between
    // -0.2 and 0.2.
    accuracy = 1 - accuracy / 100;
    auto signedDraw = [&] { return rng.Range(-accuracy, accuracy) * (rng.Range(0, 2) == 0 ? 1.0f : -1.0f); };
    const float y = signedDraw();
    const float z = signedDraw();
    offset = Vec3(0, y, z);
  }
  if (muzzlePrefab) {
    const Vec3 dir = transform().Forward() + offset;
    // The offset tilts only this muzzle effect; the flight goes by the hit area. A sum near zero
    // can't be normalised and falls back to kForward.
    engine::GameObject* m = world().Instantiate(muzzlePrefab.name, transform().Position(),
                                                engine::LookRotation(glm::length(dir) > 1e-5f ? glm::normalize(dir) : engine::kForward));
    // Run by the world, since the ball may be destroyed before the effect is over.
    world().StartGlobalRoutine(DestroyLater(world(), engine::Handle<engine::GameObject>(m), ParticleDuration(*m)));
  }
  if (const engine::BoxCollider* area = _catapultHitArea.Get()) {
    const engine::Bounds b = area->WorldBounds();
    _hitTargetPoint = Vec3(rng.Range(b.min.x, b.max.x), 0, rng.Range(b.min.z, b.max.z));
    Vec3 flat = _hitTargetPoint - transform().Position();
    flat.y = 0;
    _distToTarget = glm::length(flat);
    _dirVec = FlatDirection(transform().Position(), _hitTargetPoint);
    _targetSet = true;
  }
  PlayClip(shotSFX);
}

void CatapultBall::OnPhysicsStep() {
  if (!_targetSet) return;
  const float dt = float(world().Clock().deltaTime);
  // A ball that starts almost straight above or below its target has no direction; it keeps its
  // rotation and moves only up and down.
  if (_dirVec != Vec3(0)) transform().SetRotation(engine::LookRotation(_dirVec));
  const float step = moveSpeed * dt;
  transform().Translate(_dirVec * step);
  _distancePassed += step;
  // The first half of the distance climbs and the rest sinks: with 40 to go, the turn comes at 20.
  // Reaching the full distance doesn't stop the ball; it goes on sinking until DestroySelf clears
  // _targetSet.
  if (_distancePassed < _distToTarget / 2) {
    transform().Translate(engine::kUp * (_heightCoef * dt));
    // Slows the climb by about one percent a step; the other branch multiplies by the same 1.01
    // and so speeds the fall up again.
    _heightCoef /= 1.01f;
  } else {
    transform().Translate(engine::kUp * (-_heightCoef * dt));
    _heightCoef *= 1.01f;
  }
}

void CatapultBall::OnFrame() {
  if (KeyDown(world(), "B")) DestroySelf();
}

void CatapultBall::OnTriggerEnter(engine::Collider& other) {
  const int layer = other.Layer();
  if (layer != 15 && layer != 16 && layer != 17 && layer != 8) return;
  // A ball with bounce set is not ended by contacts; for the others, collided lets only the first
  // one through.
  if (bounce || collided) return;
  DestroySelf();
}

void CatapultBall::DestroySelf() {
  collided = true;
  PlayClip(hitSFX);
  for (auto& h : trails) {
    engine::GameObject* t = h.Get();
    if (!t) continue;
    // Detached so the trail can fade out after the ball is gone.
    t->SetParent(nullptr, true);
    if (auto* p = t->GetComponent<engine::ParticleSystem>()) {
      p->Stop();
      // Leaves time for the last particles: a duration of 2 and a start lifetime of 0.5 give 2.5
      // seconds.
      world().StartGlobalRoutine(DestroyLater(world(), h, double(p->Duration()) + double(p->startLifetime)));
    }
  }
  moveSpeed = 0;
  _targetSet = false;
  if (auto* body = rb.Get()) body->isKinematic = true;
  if (hitPrefab) {
    engine::GameObject* hit = world().Instantiate(hitPrefab.name, transform().Position(), transform().Rotation());
    world().StartGlobalRoutine(DestroyLater(world(), engine::Handle<engine::GameObject>(hit), ParticleDuration(*hit)));
  }
  // With 0 seconds the ball skips the shrinking and goes on the next frame.
  StartRoutine(DestroyParticle(0), "DestroyParticle");
}

engine::Routine CatapultBall::DestroyParticle(double seconds) {
  if (seconds > 0) {
    // Shrinks the ball's body before it goes.
    while (engine::GameObject* body = gameObject().Child(0)) {
      // Child 0 is fetched again after each wait. A scale of 1 takes about ten steps, near a tenth
      // of a second, to reach 0.
      if (body->transform.LocalScale().x <= 0) break;
      body->transform.SetLocalScale(body->transform.LocalScale() - Vec3(0.1f));
      for (auto* c : body->Children()) c->transform.SetLocalScale(c->transform.LocalScale() - Vec3(0.1f));
      co_await engine::Wait(0.01);
    }
    co_await engine::Wait(seconds);
  } else {
    co_await engine::NextFrame();
  }
  world().Destroy(&gameObject());
}

// --- The older stone ---

void CatapultStone::Fly(float force) {
  _force = force;
  auto& rng = world().Rng();
  _rotateSpeed = rng.Range(_rotateSpeedMin, _rotateSpeedMax);
  // The random turn, up to 20 degrees to either side, comes first so that the velocity follows it.
  transform().SetRotation(transform().Rotation() * engine::YawRotation(float(rng.Range(-20, 20))));
  const float speed = rng.Range(0.8f * force, 1.2f * force);
  if (auto* body = GetComponent<engine::RigidBody>()) body->SetVelocity(transform().Forward() * speed);
  // Set even without a rigid body: the stone then turns but gets no velocity here.
  _isFlying = true;
}

void CatapultStone::OnFrame() {
  if (!_isFlying) return;
  const float dt = float(world().Clock().deltaTime);
  // Scaled by the frame time: 180 degrees a second over 0.02 seconds is 3.6 degrees.
  transform().SetRotation(transform().Rotation() * engine::FromEulerDegrees(Vec3(_rotateSpeed * dt, 0, 0)));
}

void CatapultStone::ShowBreak(engine::ParticleSystem* effect) {
  if (!effect) return;
  engine::GameObject& o = effect->gameObject();
  o.SetParent(nullptr, true);
  o.transform.SetEulerAngles(Vec3(-90, 0, 0));
  o.SetActive(true);
  o.transform.Translate(engine::kUp * 0.01f);
}

void CatapultStone::OnTriggerEnter(engine::Collider& other) {
  const int layer = other.Layer();
  // Contacts on other layers are ignored and the stone carries on.
  if (layer != battle::kWallsLayer && layer != battle::kGroundLayer) return;
  ShowBreak(layer == battle::kWallsLayer ? _woodBreak.Get() : _groundBreak.Get());
  ShowBreak(_stoneBreak.Get());
  world().Destroy(&gameObject());
}

}  // namespace war

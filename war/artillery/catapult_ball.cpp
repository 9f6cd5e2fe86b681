/*
 * Flies a ball on a scripted arc towards a random point in the marked area and breaks it up on
 * contact. OnFirstFrame picks the target and direction, and OnPhysicsStep moves the transform
 * itself while _targetSet holds. A trigger contact or the B key leads to DestroySelf, which ends
 * the movement, frees the trails, leaves a hit effect and has the ball removed on the next frame.
 * Without a marked area no target is set and the script does not move the ball.
 */
#include "war/artillery/catapult_ball.h"

#include <cmath>

#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/presentation/audio.h"
#include "engine/world.h"
#include "war/artillery/older_flight.h"

namespace war {

CASTLE_COMPONENT(CatapultHitArea);
CASTLE_COMPONENT(CatapultBall);

using engine::Vec3;
using namespace older_flight;

void CatapultBall::OnCreated() { _catapultHitArea = FindArea<CatapultHitArea>(world()); }

void CatapultBall::PlayClip(const std::string& clip) {
  if (clip.empty()) return;
  if (auto* a = GetComponent<engine::AudioSource>()) {
    // Shot and hit share one audio source, so the clip is assigned before each play.
    a->clip = clip;
    a->PlayOneShot();
  }
}

void CatapultBall::OnFirstFrame() {
  startPos = transform().Position();
  rb = engine::Handle<engine::RigidBody>(GetComponent<engine::RigidBody>());
  auto& rng = world().Rng();
  if (accuracy != 100) {
    // The field changes its meaning here, from a percentage to a spread: 90 becomes 0.1, and each
    // draw then lies between about -0.1 and 0.1.
    accuracy = 1 - accuracy / 100;
    auto signedDraw = [&] { return rng.Range(-accuracy, accuracy) * (rng.Range(0, 2) == 0 ? 1.0f : -1.0f); };
    // Two statements fix the order of the random draws; as arguments of a single call their order
    // would be unspecified in C++.
    const float y = signedDraw();
    const float z = signedDraw();
    offset = Vec3(0, y, z);
  }
  if (muzzlePrefab) {
    // The sum may be close to zero, which cannot be normalised; the plain forward direction then
    // takes its place.
    const Vec3 dir = transform().Forward() + offset;
    engine::GameObject* m = world().Instantiate(muzzlePrefab.name, transform().Position(),
                                                engine::LookRotation(glm::length(dir) > 1e-5f ? glm::normalize(dir) : engine::kForward));
    // Started on the world and not on the ball, so that the effect is still removed if the ball
    // goes first.
    world().StartGlobalRoutine(DestroyLater(world(), engine::Handle<engine::GameObject>(m), ParticleDuration(*m)));
  }
  if (const engine::BoxCollider* area = _catapultHitArea.Get()) {
    const engine::Bounds b = area->WorldBounds();
    _hitTargetPoint = Vec3(rng.Range(b.min.x, b.max.x), 0, rng.Range(b.min.z, b.max.z));
    Vec3 flat = _hitTargetPoint - transform().Position();
    // Height is left out because _distToTarget is compared with _distancePassed, which counts
    // ground travel only.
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
  if (_dirVec != Vec3(0)) transform().SetRotation(engine::LookRotation(_dirVec));
  const float step = moveSpeed * dt;
  transform().Translate(_dirVec * step);
  _distancePassed += step;
  // The ball rises over the first half of the ground distance and sinks over the second. For 20 m
  // at speed 10 and steps of 0.02 s, the climb takes about 50 steps and _heightCoef falls from 2
  // to about 1.2, then grows again. The factor 1.01 applies per step, so another step length
  // changes the arc. Reaching the target does not end the flight; the ball sinks on until
  // something breaks it.
  if (_distancePassed < _distToTarget / 2) {
    transform().Translate(engine::kUp * (_heightCoef * dt));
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
  // With bounce set, contacts never break the ball. The collided flag stops a second contact from
  // repeating the effects before the ball is removed.
  if (bounce || collided) return;
  DestroySelf();
}

void CatapultBall::DestroySelf() {
  collided = true;
  PlayClip(hitSFX);
  for (auto& h : trails) {
    engine::GameObject* t = h.Get();
    if (!t) continue;
    t->SetParent(nullptr, true);
    if (auto* p = t->GetComponent<engine::ParticleSystem>()) {
      p->Stop();
      // The wait covers the particles already in the air: a duration of 2 s and a lifetime of 1 s
      // keep the trail for 3 s.
      world().StartGlobalRoutine(DestroyLater(world(), h, double(p->Duration()) + double(p->startLifetime)));
    }
  }
  moveSpeed = 0;
  _targetSet = false;
  // The script no longer moves the ball, and a kinematic body is not moved by forces or gravity
  // either.
  if (auto* body = rb.Get()) body->isKinematic = true;
  if (hitPrefab) {
    engine::GameObject* hit = world().Instantiate(hitPrefab.name, transform().Position(), transform().Rotation());
    world().StartGlobalRoutine(DestroyLater(world(), engine::Handle<engine::GameObject>(hit), ParticleDuration(*hit)));
  }
  // Zero seconds takes the short branch: no shrinking, just removal on the next frame.
  StartRoutine(DestroyParticle(0), "DestroyParticle");
}

engine::Routine CatapultBall::DestroyParticle(double seconds) {
  if (seconds > 0) {
    // Shrinks the ball's body before it goes.
    while (engine::GameObject* body = gameObject().Child(0)) {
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

}  // namespace war

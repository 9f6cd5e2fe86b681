/*
 * Runs a catapult that goes on firing in the shared base's cycle until it is broken. OnFrame only
 * steps that cycle, Fire gives each shot its own random force, and DestroySelf swaps the piece for
 * its break effect and removes it 2 s later.
 */
#include "war/artillery/castle_catapult_ai.h"

#include "engine/physics/physics.h"
#include "engine/world.h"

namespace war {

CASTLE_COMPONENT(CastleCatapultAI);

void CastleCatapultAI::OnCreated() {
  _sounds = engine::Handle<BallistaSounds>(GetComponent<BallistaSounds>());
  _animator = engine::Handle<engine::Animator>(GetComponent<engine::Animator>());
}

void CastleCatapultAI::OnFrame() {
  if (_broken) return;
  CycleStep();
}

engine::Routine CastleCatapultAI::Fire() {
  SetActionState(ActionState::HIT);
  co_await engine::Wait(_timeBeforeStoneSpawn);
  if (auto* s = _sounds.Get()) s->ShootSound();
  // Has to be set before LaunchShot, which is given no force as an argument.
  _curShootForce = world().Rng().Range(_minForce, _maxForce);
  LaunchShot();
}

void CastleCatapultAI::DestroySelf() {
  world().GetLog().Info("Catapult Destroyed");
  // Comes before Break is started, or it would stop that routine too. A Fire still waiting for its
  // stone launches nothing.
  StopAllRoutines();
  StartRoutine(Break(), "Break");
}

engine::Routine CastleCatapultAI::Break() {
  _broken = true;
  for (auto* r : {_mainPartRenderer.Get(), _rotatePartRenderer.Get(), _reloadMechRenderer.Get()})
    if (r) r->SetEnabled(false);
  if (auto* b = _breakParticle.Get()) b->SetActive(true);
  co_await engine::Wait(2.0);
  world().Destroy(&gameObject());
}

}  // namespace war

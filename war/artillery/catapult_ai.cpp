/*
 * Walks an artillery piece to its gather place, works out its shooting force and steps its firing
 * cycle; the sound set used by such pieces is here too. GoToGatherPlace sends the agent off,
 * OnFrame notices the arrival, turns the piece and calls CountNeededForce, and the force waits in
 * _curShootForce for the shots that Fire launches. DestroySelf breaks the piece with effects and a
 * delay, while OnDestroyed clears up the projectiles however the object is removed.
 */
#include "war/artillery/catapult_ai.h"

#include <cmath>

#include "core/partners.h"
#include "core/state/game_enums.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "war/artillery/ballista_arrow_new.h"

namespace war {

CASTLE_COMPONENT(BallistaSounds);
CASTLE_COMPONENT(CatapultAI);

using engine::Vec3;

namespace {

/// A ballista's heavy arrow needs this much more force than a stone.
constexpr float kBallistaForceFactor = 1.12f;
/// Seconds the broken piece lies before it goes.
constexpr double kBreakLinger = 2;

}  // namespace

// --- Sounds ---

void BallistaSounds::OnCreated() {
  // A negative number or a missing child leaves the handles and lists empty, and the methods below
  // that test them stay silent.
  engine::GameObject* p = _soundsChildNumber >= 0 ? gameObject().Child(std::size_t(_soundsChildNumber)) : nullptr;
  if (!p) return;
  _moveSound = engine::SourceOnChild(*p, 0);
  _arrowLoadedSound = engine::SourceOnChild(*p, 1);
  _loadSounds = engine::SourcesOnChildrenOf(*p, 2);
  _shootSounds = engine::SourcesOnChildrenOf(*p, 3);
  _destroySounds = engine::SourcesOnChildrenOf(*p, 4);
}

void BallistaSounds::StartMoving() {
  if (auto* s = _moveSound.Get()) s->Play();
}
void BallistaSounds::StopMoving() {
  if (auto* s = _moveSound.Get()) s->Stop();
}
bool BallistaSounds::IsMoving() const {
  const auto* s = _moveSound.Get();
  return s && s->IsPlaying();
}
void BallistaSounds::ArrowLoadedSound() {
  if (auto* s = _arrowLoadedSound.Get()) s->Play();
}
void BallistaSounds::StartLoading() {
  // The size test allows for a shorter list: with one load source only that one plays, and a third
  // is never touched.
  for (std::size_t i = 0; i < 2 && i < _loadSounds.size(); ++i)
    if (auto* s = _loadSounds[i].Get()) s->Play();
}
void BallistaSounds::StopLoading() {
  for (std::size_t i = 0; i < 2 && i < _loadSounds.size(); ++i)
    if (auto* s = _loadSounds[i].Get()) s->Stop();
}
void BallistaSounds::ShootSound() { engine::PlayAll(_shootSounds); }
void BallistaSounds::DestroySound() { engine::PlayRandom(_destroySounds, world().Rng()); }

// --- The piece ---

void CatapultAI::OnCreated() {
  _sounds = engine::Handle<BallistaSounds>(GetComponent<BallistaSounds>());
  _navMeshAgent = engine::Handle<engine::NavAgent>(GetComponent<engine::NavAgent>());
  if (engine::GameObject* c = gameObject().Child(0)) _animator = engine::Handle<engine::Animator>(c->GetComponent<engine::Animator>());
}

void CatapultAI::GoToGatherPlace() {
  if (auto* s = _sounds.Get()) s->StartMoving();
  // OnFrame handles an arrival only in this state and then leaves it, so each walk is finished
  // once.
  _currentOrderState = OrderState::WALK_OUT_OF_PORTAL;
  if (auto* agent = _navMeshAgent.Get(); agent && _gatherPlace) agent->SetDestination(FindPointOnTerrain(_gatherPlace->position));
  SetActionState(ActionState::WALK);
}

bool CatapultAI::Arrived() const {
  const auto* agent = _navMeshAgent.Get();
  // While a path is still pending, the remaining distance cannot yet be taken as the distance to
  // the new destination.
  if (!agent || !agent->IsActiveAndEnabled() || _isOnIdle || agent->PathPending()) return false;
  if (agent->RemainingDistance() > agent->StoppingDistance()) return false;
  // Being within the stopping distance is not enough, as the piece may still be rolling: its path
  // must be gone or its velocity exactly zero.
  return !agent->HasPath() || agent->Velocity() == Vec3(0);
}

void CatapultAI::OnFrame() {
  if (_broken) return;
  if (Arrived() && _currentOrderState == OrderState::WALK_OUT_OF_PORTAL) {
    _currentOrderState = OrderState::STAND_WAIT_GATHER_WAVE;
    if (auto* s = _sounds.Get()) s->StopMoving();
    transform().SetRotation(engine::LookRotation(engine::kForward));
    // Counted after the walk, because the force depends on where the piece stands.
    CountNeededForce();
  }
  CycleStep();
  // Its test key is K: F is the hero's attack.
  if (auto* input = world().FindSystem<engine::Input>(); input && input->GetKeyDown("K")) {
    // Counted here as well, so that a piece still on its way gets the force for its present
    // position.
    CountNeededForce();
    _attackMode = true;
  }
}

float CatapultAI::ForceForDistance(float d) const {
  const float span = _maxDistToAnkor - _minDistToAnkor;
  // Equal distances give no slope and would divide by zero; the least force is used instead.
  if (span == 0) return _minForce;
  const float slope = (_maxForce - _minForce) / span;
  // With the default values the slope is 4.35 / 9.203, about 0.473, so a distance of 15 gives
  // about 12.76. The result is not clamped: 25 lies beyond the far end and gives about 17.49, more
  // than _maxForce.
  return _minForce + (d - _minDistToAnkor) * slope;
}

void CatapultAI::CountNeededForce() {
  // The defence line's post stands for the castle.
  for (auto* post : world().FindObjectsOfType<core::IPostManager>())
    if (post->Post() == core::UnitLocation::Castle)
      if (auto* c = dynamic_cast<engine::Component*>(post)) {
        // The first castle post that is also a component wins. If there is none, the point keeps
        // its last value, which is the origin at first.
        _ankorDistPoint = c->transform().Position();
        break;
      }
  // Only z counts, so a piece standing further to the side or higher up gets the same force.
  _distToAnkor = std::fabs(transform().Position().z - _ankorDistPoint.z);
  _curShootForce = ForceForDistance(_distToAnkor);
  // Applied to the value just assigned, so repeated counting does not pile up the factor. A
  // distance of 15 gives a ballista about 14.29.
  if (_type == TYPE::BALLISTA) _curShootForce *= kBallistaForceFactor;
}

engine::Routine CatapultAI::Fire() {
  SetActionState(ActionState::HIT);
  if (auto* s = _sounds.Get()) s->ShootSound();
  co_await engine::Wait(_timeBeforeStoneSpawn);
  LaunchShot();
}

void CatapultAI::DestroySelf() {
  if (_broken) return;  // the victory's clean-up and the breaking may both ask
  // Ends a Fire that is still waiting, so no shot leaves a breaking piece. It has to come before
  // Break is started, which it would otherwise stop as well.
  StopAllRoutines();
  StartRoutine(Break(), "Break");
}

void CatapultAI::OnDestroyed() {
  // A replay removes the piece at once, without its break; a fired shot has left
  // the piece and would stay on the field, with its impact effects, for good.
  for (auto& h : _loadedStones)
    if (engine::GameObject* entry = h.Get(); entry && !entry->Destroyed()) {
      // Pulls the detached effects and areas back under the projectile first, so that they go with
      // it. Projectiles already destroyed by Break are passed over by the test above.
      if (auto* p = entry->GetComponent<BallistaArrowNew>()) p->Restructure();
      world().Destroy(entry);
    }
}

engine::Routine CatapultAI::Break() {
  // Keeps OnFrame from stepping the cycle while the wreck lingers, and makes a second DestroySelf
  // return before it can stop this routine.
  _broken = true;
  for (auto& h : _loadedStones)
    if (engine::GameObject* entry = h.Get()) {
      if (auto* p = entry->GetComponent<BallistaArrowNew>()) p->Restructure();
      world().Destroy(entry);
    }
  if (auto* s = _sounds.Get()) s->DestroySound();
  if (auto* r = _meshRenderer.Get()) r->SetEnabled(false);
  if (auto* b = _breakParticle.Get()) b->SetActive(true);
  co_await engine::Wait(kBreakLinger);
  world().Destroy(&gameObject());
}

}  // namespace war

/*
 * Runs a repeating load-and-shoot loop as two timed routines that hand over to each other. Reload
 * starts the load animation, waits, puts an arrow on the spawn place and, after a second wait,
 * starts Fire, which releases the arrow and raises _readyToReload. OnFrame turns that flag into
 * the next Reload while attack mode is on, so clearing attack mode lets the cycle under way finish
 * its shot and then ends the loop.
 */
#include "war/artillery/ballista_ai.h"

#include <algorithm>

#include "engine/world.h"
#include "war/artillery/enemy_balista_arrow.h"

namespace war {

CASTLE_COMPONENT(BallistaAI);

using engine::Vec3;

void BallistaAI::OnCreated() { _animator = engine::Handle<engine::Animator>(GetComponent<engine::Animator>()); }

void BallistaAI::OnFirstFrame() {
  _attackMode = true;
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
    // Cleared before the routine starts, or the next frame would start another one; Fire sets it
    // again at the end of the cycle.
    _readyToReload = false;
    StartRoutine(Reload(), "Reload");
  }
}

engine::Routine BallistaAI::Reload() {
  _loaded = false;
  if (auto* a = _animator.Get()) a->SetTrigger("reloadTrigger");
  // Both waits together make up _reloadTime: with 5 and 1 the arrow appears after 4 s and is let
  // go about 1 s later. If the reload time is the shorter of the two, max turns a negative first
  // wait into zero.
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
    // Released from the spawn place before it is activated, so that it no longer follows the
    // ballista's movement.
    arrow->SetParent(nullptr, true);
    if (auto* e = arrow->GetComponent<EnemyBalistaArrow>()) e->Activate();
    ++shots_;
  }
  // Set even when there was no arrow to shoot, so the loop goes on; such a round is not counted in
  // shots_.
  _readyToReload = true;
}

}  // namespace war

/*
 * Keeps a carried ladder on its carrier's follow point until PlaceToWall, then asks the spawner
 * for climbers on a repeating timer until it breaks. The carrier, the clean-up and the key press
 * all break it through Break, whose flag lets BreakRoutine run once. That routine tells the listed
 * soldiers, reports to the spawner and destroys the object after a wait. The list helpers and
 * TellLostTheirWay are free functions over handle lists, and the siege tower uses the latter too.
 */
#include "war/siege/orc_laddar_ai.h"

#include <algorithm>
#include <string>

#include "engine/input/input.h"
#include "engine/world.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/waves/new_wave_spawner.h"

namespace war {

CASTLE_COMPONENT(LadderSounds);
CASTLE_METHODS(LadderSounds);
CASTLE_COMPONENT(OrcLaddarAI);

// A null object or one already listed leaves the list as it is.
void AddListed(std::vector<engine::Handle<engine::GameObject>>& list, engine::GameObject* o) {
  if (o && !IsListed(list, o)) list.emplace_back(o);
}

void RemoveListed(std::vector<engine::Handle<engine::GameObject>>& list, const engine::GameObject* o) {
  // Entries whose object is gone are swept out on the same pass, so a null argument removes just
  // those.
  std::erase_if(list, [o](const engine::Handle<engine::GameObject>& h) { return !h || h.Get() == o; });
}

bool IsListed(const std::vector<engine::Handle<engine::GameObject>>& list, const engine::GameObject* o) {
  // Empty handles are skipped, so a null object is never reported as listed.
  return std::any_of(list.begin(), list.end(), [o](const auto& h) { return h && h.Get() == o; });
}

// --- Sounds ---

void LadderSounds::Methods(engine::MethodList<LadderSounds>& m) {
  m("ConnectToWallSound", &LadderSounds::ConnectToWallSound)("DestroySound", &LadderSounds::DestroySound);
}

void LadderSounds::OnCreated() {
  engine::GameObject* parent = gameObject().Child(kSoundsChild);
  _soundsParent = engine::Handle<engine::GameObject>(parent);
  if (!parent) return;
  _placeToWallSound = engine::SourceOnChild(*parent, 0);
  if (engine::GameObject* group = parent->Child(1)) _destroySounds = engine::SourcesOnChildren(*group);
}

void LadderSounds::ConnectToWallSound() {
  if (auto* s = _placeToWallSound.Get()) s->Play();
}

void LadderSounds::DestroySound() { engine::PlayRandom(_destroySounds, world().Rng()); }

// --- The ladder ---

void OrcLaddarAI::OnCreated() {
  _waveSpawner = engine::Handle<NewWaveSpawner>(world().Instance<NewWaveSpawner>());
  if (engine::GameObject* mesh = gameObject().Child(0))
    _meshRenderer = engine::Handle<engine::Renderer>(mesh->GetComponent<engine::Renderer>());
  _sounds = engine::Handle<LadderSounds>(GetComponent<LadderSounds>());
  enemiesOnLadder.clear();
  enemiesGoingToLadder.clear();
}

// Runs as well for a ladder that was never placed and for one BreakRoutine has already taken off,
// so the removal must accept a ladder that is not in the list.
void OrcLaddarAI::OnDestroyed() {
  // A ladder removed without breaking (a replay) leaves the placed list too.
  if (auto* spawner = _waveSpawner.Get()) spawner->RemovePlacedLadder(this);
}

void OrcLaddarAI::InitValues(engine::GameObject* followPoint) {
  _followPoint = engine::Handle<engine::GameObject>(followPoint);
  // Kept apart from the handle to tell a ladder not yet given a carrier from one whose carrier is
  // gone. Passing null therefore breaks the ladder on its next frame.
  _followPointSet = true;
  _currentState = LadderState::ON_BACK;
}

void OrcLaddarAI::OnFrame() {
  if (_currentState == LadderState::ON_BACK && _followPointSet) {
    if (engine::GameObject* point = _followPoint.Get()) {
      // Turns with the carrier about the vertical only; its own tilt stays.
      transform().SetPosition(point->transform.Position());
      const engine::Vec3 own = transform().EulerAngles();
      const engine::Vec3 carrier = point->transform.EulerAngles();
      // Own angles (70, 0, 0) and a carrier at (10, 90, 5) give (70, 90, 0).
      transform().SetEulerAngles(engine::Vec3(own.x, carrier.y, own.z));
    } else if (!broken_) {
      // Its carrier went without letting go of it: the ladder does not stay on the field.
      Break();
    }
  }
  if (_currentState == LadderState::ON_WALL && !broken_) {
    // The lookup may find no input system, and then the key is not tested. Each standing ladder
    // tests it for itself, so one press breaks them all.
    const auto* input = world().FindSystem<engine::Input>();
    if (input && input->GetKeyDown("L")) Break();
  }
}

void OrcLaddarAI::PlaceToWall(int posNum, bool isSecRow) {
  if (broken_) return;
  if (auto* sounds = _sounds.Get())
    if (auto* s = sounds->PlaceToWallSource()) s->Play();
  _positionNumber = posNum;
  // Ends the following in OnFrame, which would otherwise pull the ladder back to its carrier.
  _currentState = LadderState::ON_WALL;
  _active = true;
  _isSecondBlock = isSecRow;
  // Replaces the whole carried rotation, including the tilt kept while on the back.
  transform().SetRotation(engine::LookRotation(engine::kForward));
  if (auto* spawner = _waveSpawner.Get()) {
    spawner->AddPlacedLadder(this);
    spawner->TellSiegeNews("ladder " + std::to_string(posNum) + " set against the wall");
  }
  StartTimer("CallToLadder", kCallPeriod, kCallPeriod, [this] { CallToLadder(); });
}

void OrcLaddarAI::CallToLadder() {
  if (auto* spawner = _waveSpawner.Get()) spawner->FindSomeoneToLadder(this);
}

void OrcLaddarAI::DestroySelf() { Break(); }

void OrcLaddarAI::Break() {
  // A second blow on a breaking ladder changes nothing: every soldier is told once.
  if (broken_) return;
  // Set before the routine starts, because soldiers and the spawner are called from it and may
  // call back into Break.
  broken_ = true;
  StartRoutine(BreakRoutine(), "Break");
}

engine::Routine OrcLaddarAI::BreakRoutine() {
  // Stopped first, so the timer sends no new climber to a ladder that is going.
  CancelTimer("CallToLadder");
  DropEverybodyFromLadder();
  if (auto* sounds = _sounds.Get()) sounds->DestroySound();
  // Set only by PlaceToWall, so a ladder that breaks on its carrier's back reports nothing and
  // calls no second row. It must be tested before it is cleared below.
  if (_active)
    if (auto* spawner = _waveSpawner.Get()) {
      spawner->TellSiegeNews("ladder " + std::to_string(_positionNumber) + " broken");
      if (!_isSecondBlock) spawner->CallSecondRowLadderToWall(_positionNumber);
    }
  _active = false;
  _followPointSet = false;
  if (auto* mesh = _meshRenderer.Get()) mesh->SetEnabled(false);
  if (auto* effect = _breakParticle.Get()) effect->SetActive(true);
  // Taken off before the wait, so the spawner does not count the hidden ladder as placed for the
  // remaining 1.5 s.
  if (auto* spawner = _waveSpawner.Get()) spawner->RemovePlacedLadder(this);
  co_await engine::Wait(kBreakTime);
  world().Destroy(&gameObject());
}

void TellLostTheirWay(std::vector<engine::Handle<engine::GameObject>> soldiers) {
  for (const auto& h : soldiers) {
    engine::GameObject* o = h.Get();
    if (!o) continue;
    // The foot-soldier AI is tried first and the interface only without it, so a soldier is told
    // once even if it has both.
    if (auto* orc = o->GetComponent<NewOrcAI>())
      orc->LostItsWay();
    else if (auto* other = o->GetComponent<ISiegeClimber>())
      other->LostItsWay();
  }
}

void OrcLaddarAI::DropEverybodyFromLadder() {
  // Walkers are told first; neither list is cleared here.
  TellLostTheirWay(enemiesGoingToLadder);
  // A copy: a falling soldier may leave the list.
  const auto on = enemiesOnLadder;
  for (const auto& h : on) {
    engine::GameObject* o = h.Get();
    if (!o) continue;
    if (auto* orc = o->GetComponent<NewOrcAI>())
      orc->FallFromLadder();
    else if (auto* other = o->GetComponent<ISiegeClimber>())
      other->FallFromLadder();
  }
}

}  // namespace war

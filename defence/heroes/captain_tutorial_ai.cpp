/*
 * Runs the captain to a numbered tutorial point and settles him there. GoToPoint stores the target
 * and starts the run, then OnFrame polls for arrival, idles him and turns him the way the stored
 * point faces. The stored target is the only link between the two, so a later GoToPoint simply
 * replaces the earlier walk.
 */
#include "defence/heroes/captain_tutorial_ai.h"

#include "core/partners.h"
#include "engine/world.h"

namespace defence {

CASTLE_COMPONENT(CaptainTutorialAI);

using A = SoldierBase::Animations;

void CaptainTutorialAI::Fields(engine::FieldList<CaptainTutorialAI>& f) {
  HeroUnitAI::MeleeFields(f);
  f("_tutorialPoints", &CaptainTutorialAI::_tutorialPoints);
}

void CaptainTutorialAI::OnCreated() {
  NewSoldierAI::OnCreated();
  world().SetInstance(this);
  if (auto* hero = world().FindObjectOfType<core::IHeroController>())
    _mainChar = engine::Handle<engine::GameObject>(core::ObjectOf(hero));
}

void CaptainTutorialAI::OnDestroyed() {
  world().ClearInstance(this);
  NewSoldierAI::OnDestroyed();
}

void CaptainTutorialAI::OnFirstFrame() { UpdateAnimClipTimes(); }

// The checks come before any change, so a bad number or a destroyed point leaves the current walk
// and target untouched.
void CaptainTutorialAI::GoToPoint(int num) {
  if (num < 0 || std::size_t(num) >= _tutorialPoints.size()) return;
  engine::GameObject* point = _tutorialPoints[std::size_t(num)].Get();
  if (!point) return;
  _curTargetPoint = engine::Handle<engine::GameObject>(point);
  SetDestination(FindPointOnTerrain(point->transform.Position()));
  SetActionState(A::RUN);
}

void CaptainTutorialAI::OnFrame() {
  if (!Arrived()) return;
  SetActionState(A::IDLE_SHORT);
  if (engine::GameObject* point = _curTargetPoint.Get()) FaceDirection(point->transform.Forward());
}

}  // namespace defence

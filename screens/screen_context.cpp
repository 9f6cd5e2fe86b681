/*
 * Ties what a screen starts to the span in which it is active. Activation runs the base step and
 * then the screen's hook; deactivation runs the hook first, then empties the three tracking lists,
 * then runs the base step. Routines and tweens enter their lists through StartRoutine and
 * TrackTween, which also weed out ended ones, and leave through the stop calls or DropTracked.
 */
#include "screens/screen_context.h"

#include <algorithm>

#include "engine/world.h"

namespace screens {

ScreenContext::ScreenContext(engine::World& world, std::string className, engine::ContextRole role)
    : BindingContext(world, std::move(className), role) {}

ScreenContext::~ScreenContext() { EndScreen(); }

// Deactivate returns early on an inactive screen, so the second drop catches whatever was tracked
// outside an activation. A repeat call from the base destructor then has nothing left to drop.
void ScreenContext::EndScreen() {
  Deactivate();
  DropTracked();
}

void ScreenContext::Activate() {
  if (Active()) return;
  BindingContext::Activate();
  OnActivate();
}

void ScreenContext::Deactivate() {
  if (!Active()) return;
  OnDeactivate();
  DropTracked();
  BindingContext::Deactivate();
}

void ScreenContext::DropTracked() {
  kept_.clear();
  auto& w = world();
  for (auto& h : routines_) w.Routines().Stop(h);
  routines_.clear();
  // During the world's end the tween system may already be gone.
  if (auto* tweens = w.FindSystem<engine::Tweens>())
    for (auto& t : tweens_) tweens->Kill(t);
  tweens_.clear();
}

void ScreenContext::Keep(engine::Subscription subscription) { kept_.push_back(std::move(subscription)); }

engine::RoutineHandle ScreenContext::StartRoutine(engine::Routine routine, std::string name) {
  auto& w = world();
  std::erase_if(routines_, [&](engine::RoutineHandle h) { return !w.Routines().IsRunning(h); });
  engine::RoutineHandle h = w.StartGlobalRoutine(std::move(routine), name.empty() ? ClassName() : std::move(name));
  if (h) routines_.push_back(h);
  return h;
}

void ScreenContext::StopRoutine(engine::RoutineHandle& handle) {
  if (!handle) return;
  world().Routines().Stop(handle);
  // The list entry is matched by the handle's value, so it must go before the handle is cleared.
  std::erase(routines_, handle);
  handle = {};
}

bool ScreenContext::IsRunning(engine::RoutineHandle handle) const { return handle && world().Routines().IsRunning(handle); }

engine::Tweens& ScreenContext::Tweens() const { return world().System<engine::Tweens>(); }

engine::TweenHandle ScreenContext::TrackTween(engine::TweenHandle tween) {
  auto& tweens = Tweens();
  std::erase_if(tweens_, [&](engine::TweenHandle t) { return !tweens.IsActive(t); });
  if (tween) tweens_.push_back(tween);
  return tween;
}

void ScreenContext::KillTween(engine::TweenHandle& tween, bool complete) {
  if (!tween) return;
  std::erase(tweens_, tween);
  if (auto* tweens = world().FindSystem<engine::Tweens>()) tweens->Kill(tween, complete);
  tween = {};
}

}  // namespace screens

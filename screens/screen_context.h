#pragma once
// The base of the game's screen contexts. The holder activates a context when
// it becomes its context and deactivates it when it is replaced or goes; a
// screen subscribes in OnActivate and keeps each subscription, routine and
// tween here, so that deactivation undoes exactly what activation did and a
// second activation without a deactivation subscribes nothing twice.
//
// Contexts are not scene components: their timed steps are global routines
// and owner-less tweens, tracked here and stopped on deactivation and at the
// end of the context, so no callback reaches a context that is gone.

#include <string>
#include <vector>

#include "engine/binding/context.h"
#include "engine/observable.h"
#include "engine/presentation/tween.h"
#include "engine/routine.h"

namespace screens {

class ScreenContext : public engine::BindingContext {
 public:
  ScreenContext(engine::World& world, std::string className, engine::ContextRole role = engine::ContextRole::Screen);
  ~ScreenContext() override;

  /// Once per activation: a second call while active does nothing.
  void Activate() final;
  /// Undoes the activation: OnDeactivate, then every kept subscription,
  /// routine and tween is dropped. Does nothing while inactive.
  void Deactivate() final;

 protected:
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}

  /// Held until the next deactivation.
  void Keep(engine::Subscription subscription);
  /// A timed step of this screen on the world's scheduler (game time unless
  /// the routine waits otherwise); stopped on deactivation and at the end.
  engine::RoutineHandle StartRoutine(engine::Routine routine, std::string name = {});
  /// Stops it if it still runs and clears the handle.
  void StopRoutine(engine::RoutineHandle& handle);
  bool IsRunning(engine::RoutineHandle handle) const;
  /// The world's tweens; tweens started for this screen are registered with
  /// TrackTween so they end with it.
  engine::Tweens& Tweens() const;
  engine::TweenHandle TrackTween(engine::TweenHandle tween);
  /// Ends a tracked tween (jumping to its end value when complete is set).
  void KillTween(engine::TweenHandle& tween, bool complete = false);

  /// Derived destructors call this first, while their own members still
  /// live (a base destructor cannot reach their OnDeactivate).
  void EndScreen();

 private:
  void DropTracked();

  std::vector<engine::Subscription> kept_;
  std::vector<engine::RoutineHandle> routines_;
  std::vector<engine::TweenHandle> tweens_;
};

}  // namespace screens

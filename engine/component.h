#pragma once
// Components: behaviour attached to a scene object and driven by the world.
//
// Hook order for one component: OnCreated (inside instantiate, also when the
// component is disabled; deferred to first activation while its object is
// inactive), OnEnabled, OnFirstFrame (before its first per-frame or physics
// call), OnPhysicsStep / OnFrame / OnLateFrame, trigger hooks, OnDisabled,
// OnDestroyed.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/handle.h"
#include "engine/pool.h"
#include "engine/routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct ComponentType;

/// Which per-frame and trigger hooks a class overrides, found at compile time
/// so that the world only calls components that do something there.
enum HookFlags : std::uint8_t {
  kHookFrame = 1,
  kHookPhysics = 2,
  kHookLate = 4,
  kHookTriggerEnter = 8,
  kHookTriggerStay = 16,
  kHookTriggerExit = 32,
};

class Component : public Pooled {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  World& world() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  /// Enabled, on an active object, and created.
  bool IsActiveAndEnabled() const { return live_; }
  bool Destroyed() const { return destroyPending_; }
  /// The registered class name ("" for unregistered classes).
  const char* TypeName() const;
  const ComponentType* Type() const { return type_; }
  std::uint32_t SlotIndex() const { return slot_; }
  std::uint32_t SlotGeneration() const { return gen_; }
  /// The hooks its class overrides (HookFlags).
  std::uint8_t Hooks() const { return hooks_; }

  // Hooks.
  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnLateFrame() {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}

  // Routines.
  RoutineHandle StartRoutine(Routine routine, std::string name = {});
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineHandle handle) const;

  // Named timers: independent of routines, ended with the object.
  /// Calls fn after firstDelay seconds, then every period seconds (0: once).
  void StartTimer(const std::string& name, double firstDelay, double period, std::function<void()> fn);
  void CancelTimer(const std::string& name);
  void CancelAllTimers();
  bool IsTimerRunning(const std::string& name) const;

  // Partners.
  template <class T> T* GetComponent() const;
  template <class T> T* Instance() const;

 private:
  friend class World;
  friend class GameObject;
  friend class RoutineScheduler;
  friend class SceneBuilder;
  GameObject* object_ = nullptr;
  const ComponentType* type_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t gen_ = 0;
  std::uint8_t hooks_ = 0;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;
  bool destroyPending_ = false;
  bool destroyed_ = false;
  int routineCount_ = 0;
  int timerCount_ = 0;
  std::int32_t listIndex_[3] = {-1, -1, -1};
};

template <class T>
constexpr std::uint8_t HooksOf() {
  std::uint8_t f = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) f |= kHookFrame;
  if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) f |= kHookPhysics;
  if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>) f |= kHookLate;
  using TriggerHook = void (Component::*)(Collider&);
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), TriggerHook>) f |= kHookTriggerEnter;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), TriggerHook>) f |= kHookTriggerStay;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), TriggerHook>) f |= kHookTriggerExit;
  return f;
}

}  // namespace engine

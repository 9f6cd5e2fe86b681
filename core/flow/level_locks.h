#pragma once
// Parts of the town closed until the hero reaches a level: each has a
// barrier with a 3D label; LocksByLevel opens every barrier whose level the
// hero has reached, at the start of play and at each level-up.

#include <vector>

#include "engine/handle.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace core {

class LockedByLevelPlace final : public engine::Component {
 public:
  int _levelNeeded = 1;                       ///< The hero level that opens the barrier. [Limit: >= 1]
  engine::Handle<engine::Text3D> _lockText;   ///< Shows the needed level.

  static void Fields(engine::FieldList<LockedByLevelPlace>& f) {
    f("_levelNeeded", &LockedByLevelPlace::_levelNeeded)("_lockText", &LockedByLevelPlace::_lockText);
  }

  void OnFirstFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  /// The label reads the translation of "Level", a blank and the level.
  void Lock();
  /// Hides the barrier for the rest of the run (the level never drops).
  void Unlock();

 private:
  engine::Animator* LabelAnimator();
  engine::Handle<engine::Animator> _lockTextAnim;
};

class LocksByLevel final : public engine::Component {
 public:
  static LocksByLevel* I(const engine::World& world) { return world.Instance<LocksByLevel>(); }
  void OnCreated() override { world().SetInstance<LocksByLevel>(this); }
  void OnDestroyed() override { world().ClearInstance<LocksByLevel>(this); }
  void OnFirstFrame() override { CollectLocks(); }

  /// Locks every barrier above the hero's level and opens the others;
  /// nothing without the level manager.
  void CheckLevelUnlocks();
  std::size_t LockCount() const { return _locks.size(); }

 private:
  /// Once, while every barrier is still shown.
  void CollectLocks();
  std::vector<engine::Handle<LockedByLevelPlace>> _locks;
  bool collected_ = false;
};

}  // namespace core

#pragma once
// Two small world-wide switches: all of player 0's input on or off (quest
// scenes take control for a while), and the main camera, cached.

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/world.h"

namespace core {

class InputController final : public engine::WorldSystem {
 public:
  explicit InputController(engine::World& world) : world_(world) {}
  static InputController& Of(engine::World& world) { return world.System<InputController>(); }

  /// No mapped input action of player 0 fires until EnableInput.
  void DisableInput() { SetInput(false); }
  void EnableInput() { SetInput(true); }
  bool InputEnabled() const { return enabled_; }

 private:
  void SetInput(bool on);
  engine::World& world_;
  bool enabled_ = true;
};

class CameraController final : public engine::WorldSystem {
 public:
  explicit CameraController(engine::World& world) : world_(world) {}
  static CameraController& Of(engine::World& world) { return world.System<CameraController>(); }

  /// The cached main camera's object; when none is cached or it is gone
  /// (a scene was replaced), the current one is looked up and cached. Null
  /// when the scene has none.
  engine::GameObject* MainCamera();

 private:
  engine::World& world_;
  engine::Handle<engine::GameObject> cached_;
};

}  // namespace core

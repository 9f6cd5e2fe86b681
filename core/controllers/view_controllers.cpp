/*
 * Passes the input switch on to the engine and finds the main camera through a cached handle.
 */
#include "core/controllers/view_controllers.h"

#include "engine/input/input.h"
#include "engine/presentation/camera.h"

namespace core {

void InputController::SetInput(bool on) {
  enabled_ = on;
  world_.System<engine::Input>().SetMapsEnabled(on);
}

engine::GameObject* CameraController::MainCamera() {
  if (auto* cam = cached_.Get()) return cam;
  // Drops the dead handle, so a scene without a camera leaves none cached.
  cached_ = {};
  if (auto* camera = engine::Camera::Main(world_)) cached_ = engine::Handle<engine::GameObject>(&camera->gameObject());
  return cached_.Get();
}

}  // namespace core

#include "core/controllers/view_controllers.h"

#if __has_include("engine/input/input.h")
#include "engine/input/input.h"
#define CASTLE_HAVE_INPUT 1
#endif
#if __has_include("engine/presentation/camera.h")
#include "engine/presentation/camera.h"
#define CASTLE_HAVE_CAMERAS 1
#endif

namespace core {

void InputController::SetInput(bool on) {
  enabled_ = on;
#ifdef CASTLE_HAVE_INPUT
  world_.System<engine::Input>().SetMapsEnabled(on);
#endif
}

engine::GameObject* CameraController::MainCamera() {
  if (auto* cam = cached_.Get()) return cam;
  cached_ = {};
#ifdef CASTLE_HAVE_CAMERAS
  if (auto* camera = engine::Camera::Main(world_)) cached_ = engine::Handle<engine::GameObject>(&camera->gameObject());
#else
  for (auto* o : world_.FindWithTag(kMainCameraTag)) {
    cached_ = engine::Handle<engine::GameObject>(o);
    break;
  }
#endif
  return cached_.Get();
}

}  // namespace core

/*
 * Holds the working code of a follow camera, a drag-turned pivot and a trigger that shows and
 * hides buttons. The camera runs by itself on each late frame, while the pivot moves only when its
 * methods are called, with EndDrag() needed to carry one drag's angles into the next. The trigger
 * picks its button by the other object's layer, through one lookup shared by entering and leaving.
 */
#include "hero/older_components.h"

#include <glm/gtc/quaternion.hpp>

#include "defence/posts/wall_manager.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/world.h"
#include "hero/input_service.h"
#include "screens/widgets/soldiers_camp.h"

namespace hero {

CASTLE_COMPONENT(CameraSmoothTovin);
CASTLE_COMPONENT(CameraTouchRotate);
CASTLE_COMPONENT(Stats);
CASTLE_COMPONENT(Enemy);
CASTLE_COMPONENT(Player);
CASTLE_COMPONENT(PlayerCharController);
CASTLE_COMPONENT(InteractionController);

void CameraSmoothTovin::OnLateFrame() {
  engine::GameObject* target = Target.Get();
  if (!target) return;
  const float dt = float(world().Clock().deltaTime);
  if (!(dt > 0)) return;
  const engine::Transform& t = target->transform;
  // The offset turns with the target, so a target that leans swings the camera too; the look point
  // below is raised along the world's up instead.
  const engine::Vec3 wanted = t.Position() + t.Rotation() * engine::Vec3(0, Height, -Distance);
  auto& self = transform();
  self.SetPosition(engine::SmoothDamp(self.Position(), wanted, velocity_, PositionDumpTime, dt, kMaxSpeed));
  const engine::Vec3 look = t.Position() + engine::Vec3(0, LookPointHeight, 0) - self.Position();
  // Closer than a millionth of a metre there is no direction to look in, so the rotation is kept.
  if (glm::dot(look, look) < 1e-12f) return;
  // A share of the remaining turn, not a fixed speed: at 60 frames a second about a sixth per
  // frame.
  self.SetRotation(glm::slerp(self.Rotation(), engine::LookRotation(look), kTurnFactor * dt));
}

void CameraTouchRotate::OnRotationReceived(float x, float y) {
  auto& self = transform();
  const engine::Quat yaw = glm::angleAxis(glm::radians(-x), engine::kUp);
  const engine::Quat pitch = glm::angleAxis(glm::radians(y), engine::Vec3(1, 0, 0));
  // Both turns go on the left, yaw first, so they act about fixed axes and add to the current
  // rotation, whereas DragRotate() sets it outright.
  self.SetRotation(pitch * yaw * self.Rotation());
}

void CameraTouchRotate::DragRotate(const engine::Vec2& from, const engine::Vec2& to, const engine::Vec2& screen) {
  if (!(screen.x > 0) || !(screen.y > 0)) return;
  // Always counted from the kept angle, so repeated calls in one drag replace each other. On a
  // screen 1000 pixels wide, 250 to the right gives 45 degrees more.
  xDragged_ = xAngle_ + (to.x - from.x) * 180 / screen.x;
  yDragged_ = yAngle_ + (to.y - from.y) * 90 / screen.y;
  transform().SetRotation(glm::quat(glm::radians(engine::Vec3(yDragged_, xDragged_, 0))));
}

void CameraTouchRotate::EndDrag() {
  xAngle_ = xDragged_;
  yAngle_ = yDragged_;
}

void PlayerCharController::OnFrame() { (void)InputService::Of(world()).JoystickInput(); }

void InteractionController::OnCreated() { wallManager_ = defence::WallManager::I(world()); }

engine::GameObject* InteractionController::ButtonOf(int layer) const {
  switch (layer) {
    case kHouseLayer: return _openHouseButton.Get();
    case kGateLayer: return _cityGateButton.Get();
    case kHorseLayer: return _rideHorseButton.Get();
    case kChestLayer: return _openChestButton.Get();
    default: return nullptr;
  }
}

void InteractionController::OnTriggerEnter(engine::Collider& other) {
  const int layer = other.gameObject().Layer();
  if (layer == kChestLayer) world().GetLog().Info("Chest");
  if (auto* button = ButtonOf(layer)) button->SetActive(true);
}

void InteractionController::OnTriggerExit(engine::Collider& other) {
  const int layer = other.gameObject().Layer();
  if (layer == kHouseLayer) {
    auto* camp = _openHouseUIController.Get();
    // Its button hides itself while the camp screen is open: looked for among hidden objects too.
    if (!camp) camp = world().FindObjectOfType<screens::OpenHouseUIController>(true);
    if (camp) camp->CloseUI();
  }
  auto* button = ButtonOf(layer);
  // A layer without a button, or a button that is unset or gone, ends here; the camp screen above
  // is closed either way.
  if (!button) return;
  button->SetActive(false);
  if (layer == kGateLayer)
    for (auto* gate : button->GetComponents<ICityGateButton>()) gate->SetInteractable(true);
}

}  // namespace hero

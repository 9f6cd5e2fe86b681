/*
 * Turns each question into a read of the engine's input by action number. The two axis readers
 * also store their result, so LastJoystick and LastRotate repeat the latest read, or zero before
 * the first. The button questions store nothing.
 */
#include "hero/input_service.h"

#include "engine/input/input.h"
#include "engine/world.h"

namespace hero {

// Each call makes a new service with zeroed last values; keep one object to use them.
InputService InputService::Of(engine::World& world) { return InputService(world.System<engine::Input>()); }

engine::Vec2 InputService::JoystickInput() {
  joystick_ = {input_->GetAxis(kJoystickX), input_->GetAxis(kJoystickY)};
  return joystick_;
}

engine::Vec2 InputService::RotateInput() {
  rotate_ = {input_->GetAxis(kRotateX), input_->GetAxis(kRotateY)};
  return rotate_;
}

bool InputService::IsJumpDown() const { return input_->GetButtonDown(kJump); }
bool InputService::IsJumpUp() const { return input_->GetButtonUp(kJump); }
bool InputService::IsRun() const { return input_->GetButtonDown(kRun); }
bool InputService::IsAttack() const { return input_->GetButtonDown(kAttack); }
bool InputService::IsClimbDown() const { return input_->GetButtonDown(kClimb); }
bool InputService::IsClimbUp() const { return input_->GetButtonUp(kClimb); }
bool InputService::IsTestKeyDown(const std::string& key) const { return input_->GetKeyDown(key); }

}  // namespace hero

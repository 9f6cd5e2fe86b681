#pragma once
// The hero's one front to player 0's input: the joystick and rotate axes and
// the jump, run, attack and climb buttons, by their action numbers in the
// input map, and the keyboard test keys. Only the hero controller reads it.
//
// It reads the engine's actions, not raw keys, so switching the input maps
// off (InputController.DisableInput) stills the hero; the test keys are raw
// keys and stay live.

#include <string>

#include "engine/math.h"

namespace engine {
class Input;
class World;
}  // namespace engine

namespace hero {

class InputService {
 public:
  /// Action numbers of the input map.
  enum Action { kJoystickX = 1, kJoystickY = 2, kRotateX = 3, kRotateY = 4, kJump = 5, kRun = 6, kAttack = 7, kClimb = 8 };

  explicit InputService(const engine::Input& input) : input_(&input) {}
  static InputService Of(engine::World& world);

  /// The joystick (x, y), read afresh on every call.
  engine::Vec2 JoystickInput();
  /// The rotate axes (x, y), read afresh on every call.
  engine::Vec2 RotateInput();
  engine::Vec2 LastJoystick() const { return joystick_; }
  engine::Vec2 LastRotate() const { return rotate_; }
  bool IsJumpDown() const;
  bool IsJumpUp() const;
  /// Run pressed this frame.
  bool IsRun() const;
  bool IsAttack() const;
  bool IsClimbDown() const;
  bool IsClimbUp() const;
  /// A keyboard test key pressed this frame.
  bool IsTestKeyDown(const std::string& key) const;

 private:
  const engine::Input* input_;  // a world system: lives as long as the world
  engine::Vec2 joystick_{0};
  engine::Vec2 rotate_{0};
};

}  // namespace hero

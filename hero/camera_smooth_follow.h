#pragma once
// The follow camera: it orbits the hero at a yaw and a height that the
// player drags, eases both toward their goals, stands a set distance behind
// him and keeps out of walls, looking at a point above his feet.
//
// A scene component on the camera rig ("Cameras/Main"); the rig's first
// child is the viewing camera. Runs after the frame's moves (late frame).
//
// The drag comes from the screens' DragArea (core::ICameraDragArea) once it
// exists; until then from the engine's pointer drag, scaled here by the
// player's sensitivity and inversion preferences as DragArea would.

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"

namespace engine {
class GameObject;
}

namespace hero {

class CameraSmoothFollow : public engine::Component {
 public:
  // --- Set on the scene object ---
  float _distance = 7;        ///< Behind the target, on the ground plane. Metres. [Limit: >= 0]
  float _minHeight = 4;       ///< Lowest camera height above the target's feet. Metres.
  float _maxHeight = 8;       ///< Highest. Metres. [Limit: >= _minHeight]
  engine::Handle<engine::GameObject> _target;  ///< The hero.
  float _charHeightOffset = 1;                 ///< The look-at point above the target's feet. Metres.
  engine::Vec3 _heightOffsetCameraVec{0, 0.35f, 0};  ///< The wall test's start above the target's feet.
  float DragRotationSpeedX = 10;   ///< Yaw degrees a second per unit of drag.
  float DragRotationSpeedY = 0.5f;  ///< Height metres a second per unit of drag.
  engine::LayerMask _wallMask = 0;  ///< Layers that block the camera.
  float _smoothTime = 0.1f;         ///< Easing of yaw and height. Seconds. [Limit: > 0]
  float _minSensitivity = 0.2f;     ///< Drag scale at the lowest sensitivity (until DragArea exists).
  float _maxSensitivity = 1;        ///< Drag scale at the highest.

  static void Fields(engine::FieldList<CameraSmoothFollow>& f);

  void OnCreated() override;
  void OnLateFrame() override;

  void SetCameraTarget(engine::GameObject* target);
  /// Puts the camera at that yaw at once, its goal too.
  void SetAngle(float degrees);
  /// Sets the yaw's goal: the camera turns there the short way round.
  void TurnTo(float degrees) { _targetAngleY = degrees; }

  float AngleY() const { return _angleY; }
  float TargetAngleY() const { return _targetAngleY; }
  float Height() const { return _height; }
  float TargetHeight() const { return _targetHeight; }
  /// Where the camera wanted to stand this frame, before the wall test.
  engine::Vec3 WantedPosition() const { return _targetPos; }

 private:
  /// This frame's drag, taken from the drag area (and cleared there).
  engine::Vec2 TakeDrag();

  engine::Vec3 _targetPos{0};
  float _angleY = 0, _targetAngleY = 0, _angleYVelocity = 0;
  float _height = 0, _targetHeight = 0, _heightVelocity = 0;
  // The wall test is skipped while neither of its ends moved, but for a test now and then.
  bool tested_ = false;
  int sinceTest_ = 0;
  engine::Vec3 testedFrom_{0}, testedTo_{0}, placed_{0};
};

}  // namespace hero

/*
 * Turns drag into a goal yaw and a goal height, damps the current values toward them and writes
 * the camera's transform from the result. OnLateFrame runs the whole chain: TakeDrag supplies the
 * drag, the orbit position follows from the eased values, and a line test from near the target may
 * pull it in. The test's result is kept in placed_ and used again while both ends of the line stay
 * put. SetAngle skips the easing.
 */
#include "hero/camera_smooth_follow.h"

#include <algorithm>

#include "core/partners.h"
#include "engine/input/input.h"
#include "engine/object.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "screens/widgets/drag_area.h"

namespace hero {

CASTLE_COMPONENT(CameraSmoothFollow);

namespace {
constexpr float kDragClamp = 40;       // a drag counts at most this much a frame
constexpr float kDragThreshold = 1e-10f;  // squared length below which there is no drag
// A camera at rest tests again now and then: a gate may fall or a wall come down.
constexpr int kRetestFrames = 30;
}  // namespace

void CameraSmoothFollow::Fields(engine::FieldList<CameraSmoothFollow>& f) {
  using C = CameraSmoothFollow;
  f("_distance", &C::_distance)("_minHeight", &C::_minHeight)("_maxHeight", &C::_maxHeight)("_target", &C::_target)(
      "_charHeightOffset", &C::_charHeightOffset)("_heightOffsetCameraVec", &C::_heightOffsetCameraVec)(
      "DragRotationSpeedX", &C::DragRotationSpeedX)("DragRotationSpeedY", &C::DragRotationSpeedY)(
      "_wallMask", &C::_wallMask)("_smoothTime", &C::_smoothTime)("_minSensitivity", &C::_minSensitivity)(
      "_maxSensitivity", &C::_maxSensitivity);
}

// Goal and current height start equal, so nothing eases at first: limits of 4 and 8 give 6.
void CameraSmoothFollow::OnCreated() { _height = _targetHeight = _minHeight + (_maxHeight - _minHeight) * 0.5f; }

void CameraSmoothFollow::SetCameraTarget(engine::GameObject* target) {
  _target = target ? engine::Handle<engine::GameObject>(target) : engine::Handle<engine::GameObject>();
}

void CameraSmoothFollow::SetAngle(float degrees) {
  _angleY = _targetAngleY = degrees;
  // Speed left from an earlier turn would carry the yaw past the new angle.
  _angleYVelocity = 0;
}

engine::Vec2 CameraSmoothFollow::TakeDrag() {
  engine::World& w = world();
  if (auto* area = w.Instance<core::ICameraDragArea>()) {
    const engine::Vec2 d = area->Delta();
    // Without this the same movement would count again next frame.
    area->ClearDelta();
    return d;
  }
  // The engine's drag is this frame's alone: nothing to clear.
  engine::Vec2 d = w.System<engine::Input>().DragDelta();
  if (d == engine::Vec2(0)) return d;
  // Without a drag area the camera scales the drag as an area would.
  const screens::CameraDragSettings settings = screens::ReadCameraDragSettings(w);
  return screens::ScaleCameraDrag(d, screens::CameraDragScale(settings, _minSensitivity, _maxSensitivity), settings);
}

void CameraSmoothFollow::OnLateFrame() {
  const float dt = float(world().Clock().deltaTime);
  const engine::Vec2 drag = TakeDrag();
  if (glm::dot(drag, drag) >= kDragThreshold) {
    // A drag of 100 counts as 40: at speed 10 and a 1/60 s frame the goal turns about 6.7 degrees.
    _targetAngleY += std::clamp(drag.x, -kDragClamp, kDragClamp) * DragRotationSpeedX * dt;
    _targetHeight = std::clamp(_targetHeight + std::clamp(drag.y, -kDragClamp, kDragClamp) * DragRotationSpeedY * dt,
                               _minHeight, _maxHeight);
  }
  _angleY = engine::SmoothDampAngle(_angleY, _targetAngleY, _angleYVelocity, _smoothTime, dt);
  _height = engine::SmoothDamp(_height, _targetHeight, _heightVelocity, _smoothTime, dt);
  // Yaw and height ease even without a target; just the transform is left alone.
  if (!_target) return;

  const engine::Vec3 base = _target->transform.Position();
  const engine::Vec3 look = base + engine::Vec3(0, _charHeightOffset, 0);
  // Height is measured from the feet but added to the look point, so the offset comes off: height
  // 6 and offset 1 put the camera 5 above it.
  _targetPos = look + engine::YawRotation(_angleY) * engine::Vec3(0, _height - _charHeightOffset, -_distance);
  const engine::Vec3 from = base + _heightOffsetCameraVec;
  // The counter comes last, so it advances just on frames where neither end moved.
  if (!tested_ || from != testedFrom_ || _targetPos != testedTo_ || ++sinceTest_ >= kRetestFrames) {
    engine::RaycastHit hit;
    placed_ = _targetPos;
    if (world().System<engine::Physics>().Linecast(from, _targetPos, &hit, _wallMask, engine::QueryTriggers::Ignore))
      placed_ = engine::Vec3(hit.point.x, _targetPos.y, hit.point.z);
    tested_ = true;
    sinceTest_ = 0;
    testedFrom_ = from;
    testedTo_ = _targetPos;
  }
  engine::Transform& t = transform();
  // Aimed from the placed position, so a camera pulled in by a wall still faces the look point.
  t.SetPositionAndRotation(placed_, engine::LookRotation(look - placed_));
}

}  // namespace hero

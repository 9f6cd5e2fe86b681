#pragma once
// The screen area that turns the camera: while enabled it takes the
// pointer's drag of each frame, scales it by the player's camera sensitivity
// and flips its vertical part unless the inverse-camera setting is on. The
// follow camera takes the result once a frame and clears it.
//
// The drag is one value shared by every drag area and the camera (the world
// system DragAreaDelta). The settings come from the progress window's bound
// values when that window lives, else from the two preferences it keeps
// them in, so the camera turns the same before and after it is built.
//
// Template data: {"type": "DragArea", "_minSensitivity": 0.2, "_maxSensitivity": 1}

#include <vector>

#include "core/partners.h"
#include "engine/math.h"
#include "engine/observable.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace screens {

class DragArea;

/// The drag of the current frame for the camera, and the live drag areas
/// (the newest is the world's ICameraDragArea).
class DragAreaDelta : public engine::WorldSystem {
 public:
  explicit DragAreaDelta(engine::World&) {}
  engine::Vec2 delta{0};
  std::vector<DragArea*> areas;  ///< Oldest first.
};

/// The camera settings of the progress window: a 0..1 slider along the
/// sensitivity range and the inverse flag.
struct CameraDragSettings {
  float slider = core::kDefaultCameraSensitivity;
  bool inversed = false;
};
/// From "ProgressWindowContext" when it lives (a present window lacking the
/// values is a warning line), else the preferences. The slider is clamped to 0..1.
CameraDragSettings ReadCameraDragSettings(engine::World& world);
/// The drag scale along the sensitivity range at the settings' slider.
inline float CameraDragScale(const CameraDragSettings& s, float minSensitivity, float maxSensitivity) {
  return minSensitivity + (maxSensitivity - minSensitivity) * s.slider;
}
/// A pointer drag as the camera takes it: scaled, and vertically inverted
/// unless the player asked for it the other way.
inline engine::Vec2 ScaleCameraDrag(engine::Vec2 d, float scale, const CameraDragSettings& s) {
  d *= scale;
  if (!s.inversed) d.y = -d.y;
  return d;
}

class DragArea : public engine::Component, public core::ICameraDragArea {
 public:
  float _minSensitivity = 0.2f;  ///< Drag scale at the lowest sensitivity.
  float _maxSensitivity = 1;     ///< Drag scale at the highest.
  float _curSens = 0;            ///< The scale of the last drag.

  static void Fields(engine::FieldList<DragArea>& f) {
    f("_minSensitivity", &DragArea::_minSensitivity)("_maxSensitivity", &DragArea::_maxSensitivity)(
        "_curSens", &DragArea::_curSens);
  }

  /// A drag of the pointer by d: the shared delta becomes d scaled.
  void OnDrag(const engine::Vec2& d);

  engine::Vec2 Delta() const override;
  void ClearDelta() override;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  engine::Subscription dragSub_;
};

}  // namespace screens

/*
 * Turns pointer drags into the value the camera turns by. Each drag event rereads the settings,
 * works out a scale and overwrites the delta shared through DragAreaDelta, which is read with
 * Delta and reset with ClearDelta. Creation and destruction maintain the area list and the world's
 * ICameraDragArea instance, while enabling and disabling only start and stop the listening.
 */
#include "screens/widgets/drag_area.h"

#include <algorithm>

#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "engine/input/input.h"
#include "engine/storage.h"

namespace screens {

CASTLE_COMPONENT(DragArea);

namespace {

template <class T>
engine::Bound<T>* ProgressValue(engine::World& world, engine::BindingContext& window, const char* name) {
  auto* bound = dynamic_cast<engine::Bound<T>*>(window.FindValue(name));
  if (!bound)
    world.GetLog().Warning(std::string(core::screens::kProgressWindowContext) + "." + name + " is not a bound " +
                           engine::TypeNameOf<T>() + " of the screen");
  return bound;
}
}  // namespace

CameraDragSettings ReadCameraDragSettings(engine::World& world) {
  CameraDragSettings s;
  // A missing bound value leaves its field at the struct's default; the preferences are read only
  // when there is no window at all.
  if (auto* window = core::screens::Find(world, core::screens::kProgressWindowContext)) {
    if (auto* slider = ProgressValue<float>(world, *window, "CameraSensitivitySliderValue")) s.slider = slider->Get();
    if (auto* inversed = ProgressValue<bool>(world, *window, "CameraInversed")) s.inversed = inversed->Get();
  } else {
    const auto& prefs = world.Prefs();
    s.slider = prefs.GetFloat(core::kCameraSensitivityKey, core::kDefaultCameraSensitivity);
    s.inversed = prefs.GetInt(core::kInverseCameraOnKey, 0) != 0;
  }
  s.slider = std::clamp(s.slider, 0.0f, 1.0f);
  return s;
}

void DragArea::OnDrag(const engine::Vec2& d) {
  const CameraDragSettings settings = ReadCameraDragSettings(world());
  // With the range 0.2 to 1 and the slider at 0.5 the scale is 0.6, so a drag of (10, 5) becomes
  // (6, -3) when not inversed.
  _curSens = CameraDragScale(settings, _minSensitivity, _maxSensitivity);
  world().System<DragAreaDelta>().delta = ScaleCameraDrag(d, _curSens, settings);
}

engine::Vec2 DragArea::Delta() const {
  auto* shared = world().FindSystem<DragAreaDelta>();
  return shared ? shared->delta : engine::Vec2(0);
}

void DragArea::ClearDelta() {
  if (auto* shared = world().FindSystem<DragAreaDelta>()) shared->delta = engine::Vec2(0);
}

void DragArea::OnCreated() {
  world().System<DragAreaDelta>().areas.push_back(this);
  world().SetInstance<core::ICameraDragArea>(this);
}

void DragArea::OnEnabled() {
  dragSub_ = world().System<engine::Input>().Dragged.Subscribe([this](const engine::Vec2& d) { OnDrag(d); });
}

void DragArea::OnDisabled() { dragSub_.Reset(); }

void DragArea::OnDestroyed() {
  dragSub_.Reset();
  auto* shared = world().FindSystem<DragAreaDelta>();
  if (!shared) {
    world().ClearInstance<core::ICameraDragArea>(this);
    return;
  }
  // Erased first, so that back() below cannot pick the dying area. With areas A then B, losing A
  // leaves B serving, while losing B hands over to A and keeps the current delta.
  std::erase(shared->areas, this);
  if (world().Instance<core::ICameraDragArea>() != static_cast<core::ICameraDragArea*>(this)) return;
  // Another area still on screen serves the camera; the last one hands it back its own drag.
  if (!shared->areas.empty()) {
    world().SetInstance<core::ICameraDragArea>(shared->areas.back());
  } else {
    world().ClearInstance<core::ICameraDragArea>(this);
    shared->delta = engine::Vec2(0);
  }
}

}  // namespace screens

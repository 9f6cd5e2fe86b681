/*
 * Turns each joystick change into at most one lit image: the handler first disables every image,
 * then enables the one whose index in _elems matches the quadrant number.
 */
#include "screens/widgets/joystick_highligher.h"

#include <string>

#include "engine/input/input.h"
#include "engine/object.h"
#include "engine/world.h"

namespace screens {

CASTLE_COMPONENT(JoystickHighligher);

int JoystickHighligher::QuadrantOf(const engine::Vec2& v) {
  if (v.x == 0 || v.y == 0) return -1;
  // The result is also the index into _elems, so (-0.5, 0.5) gives 0 and (0.5, -0.5) gives 2.
  if (v.y > 0) return v.x < 0 ? 0 : 1;
  return v.x > 0 ? 2 : 3;
}

void JoystickHighligher::OnCreated() {
  usable_ = _elems.size() == kQuadrants;
  if (!usable_) {
    world().GetLog().Error("JoystickHighligher on " + gameObject().Path() + ": needs 4 images, has " +
                           std::to_string(_elems.size()));
  }
  AllOff();
  joystickSub_ = world().System<engine::Input>().JoystickChanged.Subscribe(
      [this](const engine::Vec2& v) { OnValueChanged(v); });
}

void JoystickHighligher::AllOff() {
  for (auto& image : _elems)
    if (auto* i = image.Get()) i->SetEnabled(false);
}

void JoystickHighligher::OnValueChanged(const engine::Vec2& value) {
  AllOff();
  // With fewer than four images the index below could run past the vector, so a wrong count lights
  // nothing.
  if (!usable_) return;
  const int q = QuadrantOf(value);
  if (q < 0) return;
  if (auto* i = _elems[std::size_t(q)].Get()) i->SetEnabled(true);
}

}  // namespace screens

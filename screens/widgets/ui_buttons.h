#pragma once
// On the joystick and the attack button: remembers that the press which
// went down on this control began there, so that a touch camera ignores the
// drag of that press. The platform calls OnPointerDown when the pointer goes
// down over the control (headless nothing is over a control, so only tests
// and scripts press it); the camera clears the flag when the press ends.
//
// Template data: {"type": "UIButtons"}

#include "engine/presentation/methods.h"
#include "engine/reflect.h"

namespace screens {

class UIButtons : public engine::Component {
 public:
  bool dragInterected = false;  ///< A press that began on this control is held.

  static void Fields(engine::FieldList<UIButtons>& f) { f("dragInterected", &UIButtons::dragInterected); }
  static void Methods(engine::MethodList<UIButtons>& m) { m("OnPointerDown", &UIButtons::OnPointerDown); }

  /// The pointer went down over the control: set when the primary button
  /// went down this frame.
  void OnPointerDown();
  /// The press ended (the camera's call).
  void Release() { dragInterected = false; }
};

}  // namespace screens

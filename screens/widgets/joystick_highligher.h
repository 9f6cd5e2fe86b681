#pragma once
// Lights the quadrant of the on-screen joystick the stick points into: four
// images in the order up-left, up-right, down-right, down-left. A stick on
// an axis (either part exactly 0) lights none.
//
// Template data: {"type": "JoystickHighligher", "_elems": ["Joy/UL", "Joy/UR", "Joy/DR", "Joy/DL"]}

#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/observable.h"
#include "engine/presentation/canvas.h"
#include "engine/reflect.h"

namespace screens {

class JoystickHighligher : public engine::Component {
 public:
  static constexpr std::size_t kQuadrants = 4;
  std::vector<engine::Handle<engine::ScreenImage>> _elems;  ///< Exactly four.

  static void Fields(engine::FieldList<JoystickHighligher>& f) { f("_elems", &JoystickHighligher::_elems); }

  /// The quadrant a stick value lights: 0..3, or -1 for none.
  static int QuadrantOf(const engine::Vec2& value);
  /// The joystick moved.
  void OnValueChanged(const engine::Vec2& value);

  void OnCreated() override;

 private:
  void AllOff();
  bool usable_ = false;
  engine::Subscription joystickSub_;
};

}  // namespace screens

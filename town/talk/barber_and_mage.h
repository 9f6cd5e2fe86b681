#pragma once
// The barber's chair, which gives the hero who sits in it a new haircut, and
// the old mage's name label, kept turned to the camera.

#include "engine/handle.h"
#include "engine/reflect.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace town {

class SimpleBarbershop final : public engine::Component {
 public:
  static void Fields(engine::FieldList<SimpleBarbershop>&) {}
  /// The hero sits down: a click, his helmet off, a haircut of the barber's choosing.
  void OnTriggerEnter(engine::Collider& other) override;
};

class OldMageController final : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _name;  ///< The label over his head.
  engine::Handle<engine::GameObject> cam;
  static void Fields(engine::FieldList<OldMageController>& f) {
    f("_name", &OldMageController::_name)("cam", &OldMageController::cam);
  }
  void OnLateFrame() override;
};

}  // namespace town

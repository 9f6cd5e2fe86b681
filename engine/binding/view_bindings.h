#pragma once
// Headless stand-ins of the views that bind a context's bool to a view
// animation, so that the protocols which wait for an animation's end (a
// window's open and close) complete without a front end.
//
// Template data (on an object that stays active, beside or pointing at a ViewAnimation):
//   {"type": "AnimationBinding", "value": "ModeChangeContext.IsOpened", "mode": "OpenClose",
//    "animation": null, "onFinished": "ModeChangeContext.OpenAnimOver"}
//
// Modes, on each change of the bool (the value found when binding is not applied):
//   "Play"      true restarts the animation from its start; false does nothing
//   "PlayBack"  true plays it backward; false does nothing
//   "PlayStop"  true restarts it; false rewinds it to the start and stops it
//   "OpenClose" true restarts it (the opening); false plays it backward (the closing)
// Each end the animation reaches invokes `onFinished` (a command, if set).
// The binding waits for its context: it binds when the context is announced
// (its holder does that before activating it), and checks once a frame that
// it still follows the newest context of the class.

#include <string>

#include "engine/binding/registry.h"
#include "engine/presentation/view_animation.h"

namespace engine {

class AnimationBinding : public Component {
 public:
  std::string value;                   ///< "Context.BoolValue".
  std::string mode = "OpenClose";      ///< Play, PlayBack, PlayStop or OpenClose.
  Handle<ViewAnimation> animation;     ///< Null: the one on this object.
  std::string onFinished;              ///< "Context.Command" called at each end; empty: none.

  static void Fields(FieldList<AnimationBinding>& f) {
    f("value", &AnimationBinding::value)("mode", &AnimationBinding::mode)("animation", &AnimationBinding::animation)(
        "onFinished", &AnimationBinding::onFinished);
  }

  /// Adds a configured binding (and a view animation of that duration when
  /// the object has none) to an object.
  static AnimationBinding* Attach(GameObject& object, const std::string& value, const std::string& mode, float duration,
                                  const std::string& onFinished);

  /// Bound to a context at some point (that context may since have gone).
  bool Bound() const { return bound_; }

  void OnEnabled() override;
  void OnLateFrame() override;
  void OnDisabled() override;

 private:
  void Bind();
  void Apply(bool on);
  ViewAnimation* Target() const;

  Subscription addedSub_, valueSub_, finishedSub_;
  bool bound_ = false;
  bool badMode_ = false;
  std::uint64_t boundSerial_ = 0;  ///< Of the context followed now.
};

}  // namespace engine

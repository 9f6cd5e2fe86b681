#pragma once
// A view lends one of its animations to a screen: the context's bound
// animation value is set to this object's ViewAnimation whenever a context of
// that class is announced (and once on enabling, for one already there).
// The cut scene reads its fade clip's duration this way.
//
// Template data: {"type": "AnimationSource", "value": "CutSceneContext.FadeAnim"}
// beside the ViewAnimation to lend.

#include <string>

#include "engine/component.h"
#include "engine/observable.h"
#include "engine/reflect.h"

namespace screens {

class AnimationSource : public engine::Component {
 public:
  std::string value;  ///< "Context.Value", a bound ViewAnimation handle.

  static void Fields(engine::FieldList<AnimationSource>& f) { f("value", &AnimationSource::value); }

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void Lend();
  engine::Subscription addedSub_;
};

}  // namespace screens

#pragma once
// The overlay of the short intro that opens every preparation: its text and
// its skip button. The intro itself (core::GameStarter) shows and hides the
// overlay and writes its values by name; the skip button ends the intro.
//
// Immediate: shown and hidden through IsEnabled.

#include <string>

#include "core/flow/screen_names.h"
#include "screens/window_context.h"

namespace screens {

class SimpleCutSceneContext final : public BaseWindowContext {
 public:
  static constexpr const char* kClassName = core::screens::kSimpleCutSceneContext;

  explicit SimpleCutSceneContext(engine::World& world);
  ~SimpleCutSceneContext() override;

  static SimpleCutSceneContext* I(const engine::World& world) { return world.Instance<SimpleCutSceneContext>(); }

  engine::Bound<bool> IsTutorialNotificationActive{*this, "IsTutorialNotificationActive"};
  engine::Bound<std::string> TutorialNotificationText{*this, "TutorialNotificationText"};
  engine::Bound<bool> IsCloseButton{*this, "IsCloseButton"};

  /// The skip button: ends the intro and announces preparation. A press
  /// while the button is not shown (the intro's first seconds, or no intro)
  /// does nothing.
  void CloseCommand();
};

}  // namespace screens

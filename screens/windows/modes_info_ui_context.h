#pragma once
// The mode information window: what the current mode (peace, preparation,
// war) is about, and in peace, from the hero's third level, the button that
// skips the rest of it through the confirmation window.
//
// Opening it hides the HUD; closing it, or the skip, shows the HUD again.

#include <string>

#include "core/flow/screen_names.h"
#include "screens/window_context.h"

namespace screens {

class ModesInfoUIContext final : public BaseWindowContext {
 public:
  static constexpr const char* kClassName = core::screens::kModesInfoUIContext;
  /// The skip button shows in peace from this level of the hero on.
  static constexpr int kSkipButtonLevel = 3;

  explicit ModesInfoUIContext(engine::World& world);
  ~ModesInfoUIContext() override;

  static ModesInfoUIContext* I(const engine::World& world) { return world.Instance<ModesInfoUIContext>(); }

  engine::Bound<bool> IsPiece{*this, "IsPiece"};
  engine::Bound<bool> IsPrepare{*this, "IsPrepare"};
  engine::Bound<bool> IsWar{*this, "IsWar"};
  engine::Bound<bool> IsSkipButton{*this, "IsSkipButton"};
  engine::Bound<std::string> ModeDescriptionText{*this, "ModeDescriptionText"};
  engine::Bound<float> ScrollbarValue{*this, "ScrollbarValue"};
  /// Set by the tutorial's mode step: closing the window goes on with the tutorial.
  bool IsTutorialStep = false;

  void OpenWindowCommand();
  void CloseWindowCommand();
  /// The skip button: this window goes, the confirmation asks to skip the mode.
  void SkipPeaceModeButton();
  /// The page of the current mode; outside the three modes the text stays.
  void SetCurrentModeInfo();
  /// The text back at its top.
  void ResetPage();

 private:
  void ClickButton();
  void SetHudShown(bool shown);
};

}  // namespace screens

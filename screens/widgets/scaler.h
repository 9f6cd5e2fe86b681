#pragma once
// Fits a window panel to the screen once, a second after it is created:
// the panel's scale follows the screen height against a reference of 1525
// pixels, a little smaller on screens narrower than 1.3:1, and a window
// factor on top.
//
// Template data: {"type": "Scaler", "panel": "Window/Panel", "Canvas": null, "_type": 1}

#include "engine/handle.h"
#include "engine/presentation/canvas.h"
#include "engine/reflect.h"

namespace screens {

class Scaler : public engine::Component {
 public:
  enum class WindowTypes { UpgradePanel = 0, SharpenUI = 1 };

  static constexpr float kReferenceHeight = 1525;
  static constexpr float kWideAspect = 1.3f;     ///< Width over height above which the screen counts as wide.
  static constexpr float kNarrowFactor = 0.91f;
  static constexpr float kUpgradePanelFactor = 1.03f;
  static constexpr float kSharpenFactor = 1.2f;
  static constexpr double kDelay = 1;            ///< Seconds after creation.

  engine::Handle<engine::RectTransform> panel;
  engine::Handle<engine::GameObject> Canvas;     ///< Kept for the scene data; not used.
  WindowTypes _type = WindowTypes::UpgradePanel;

  static void Fields(engine::FieldList<Scaler>& f) {
    f("panel", &Scaler::panel)("Canvas", &Scaler::Canvas)("_type", &Scaler::_type);
  }

  /// The panel's scale on a screen of that many pixels.
  static float ScaleFor(int width, int height, WindowTypes type);
  /// Scales the panel for the world's screen now.
  void Fit();

  void OnCreated() override;
};

}  // namespace screens

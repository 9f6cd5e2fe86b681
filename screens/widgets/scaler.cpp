/*
 * Computes a panel scale from the screen size and the window type, and a timer started at creation
 * applies it to the panel.
 */
#include "screens/widgets/scaler.h"

#include "engine/object.h"
#include "engine/presentation/render.h"
#include "engine/world.h"

namespace screens {

CASTLE_COMPONENT(Scaler);

float Scaler::ScaleFor(int width, int height, WindowTypes type) {
  const float h = float(height), w = float(width);
  float scale = h / kReferenceHeight;
  // A ratio of exactly 1.3 counts as narrow. At 1525 by 1525 the scale is 1, then 0.91, and
  // SharpenUI makes it 1.092.
  if (!(w / h > kWideAspect)) scale *= kNarrowFactor;
  switch (type) {
    case WindowTypes::UpgradePanel: scale *= kUpgradePanelFactor; break;
    case WindowTypes::SharpenUI: scale *= kSharpenFactor; break;
  }
  return scale;
}

void Scaler::Fit() {
  auto* target = panel.Get();
  if (!target) return;
  const auto& screen = world().System<engine::RenderSettings>();
  const float s = ScaleFor(screen.screenWidth, screen.screenHeight, _type);
  target->transform().SetLocalScale(engine::Vec3(s));
}

void Scaler::OnCreated() { StartTimer("Fit", kDelay, 0, [this] { Fit(); }); }

}  // namespace screens

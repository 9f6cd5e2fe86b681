/*
 * Computes rect corners from pivot and size, and tells listeners when a field's text changes.
 */
#include "engine/presentation/canvas.h"

namespace engine {

CASTLE_COMPONENT(RectTransform);
CASTLE_COMPONENT(ScreenImage);
CASTLE_COMPONENT(GridLayoutGroup);
CASTLE_COMPONENT(LayoutElement);
CASTLE_COMPONENT(InputField);

void InputField::SetText(const std::string& t) {
  // Also ends the recursion when a ValueChanged listener sets the same text again.
  if (t == text) return;
  text = t;
  ValueChanged.Invoke(text);
}

std::array<Vec3, 4> RectTransform::LocalCorners() const {
  // Width 100 with pivot 0.5 spans -50 to 50; pivot 0 spans 0 to 100.
  const float x0 = -pivot.x * size.x, x1 = (1 - pivot.x) * size.x;
  const float y0 = -pivot.y * size.y, y1 = (1 - pivot.y) * size.y;
  return {Vec3(x0, y0, 0), Vec3(x0, y1, 0), Vec3(x1, y1, 0), Vec3(x1, y0, 0)};
}

std::array<Vec3, 4> RectTransform::WorldCorners() const {
  auto c = LocalCorners();
  for (auto& p : c) p = transform().TransformPoint(p);
  return c;
}

}  // namespace engine

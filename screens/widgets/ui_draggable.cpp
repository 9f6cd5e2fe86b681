/*
 * Moves a panel by pointer drags and holds it against a viewport. Creation finds the panel's own
 * rectangle, enabling subscribes to the drags and disabling drops that subscription; each drag is
 * added to the position before the limits apply.
 */
#include "screens/widgets/ui_draggable.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/object.h"
#include "engine/world.h"

namespace screens {

CASTLE_COMPONENT(UIDraggable);
CASTLE_METHODS(UIDraggable);

engine::Vec2 UIDraggable::Held(engine::Vec2 p, const engine::Vec2& size, const engine::Vec2& viewport) {
  for (int axis = 0; axis < 2; ++axis) {
    // Larger than the viewport: between its two edges; smaller: at (w - W) / 2.
    const float w = size[axis], W = viewport[axis];
    // The upper limit is applied last, so it wins when the limits cross. With w 1000 and W 600 the
    // range is -200 to 200 and 350 becomes 200; with w 400 the limits are 100 and -100, and the
    // result is -100.
    p[axis] = std::min(std::max(p[axis], (W - w) / 2), (w - W) / 2);
  }
  return p;
}

void UIDraggable::OnCreated() { rectTransform_ = engine::Handle<engine::RectTransform>(GetComponent<engine::RectTransform>()); }

void UIDraggable::OnEnabled() {
  dragSub_ = world().System<engine::Input>().Dragged.Subscribe([this](const engine::Vec2& d) { OnDrag(d); });
}

void UIDraggable::OnDisabled() { dragSub_.Reset(); }

void UIDraggable::OnDrag(const engine::Vec2& d) {
  auto* rect = rectTransform_.Get();
  if (!rect) return;
  engine::Vec2 p = rect->anchoredPosition + d;
  if (auto* viewport = Bounds.Get()) p = Held(p, rect->size, viewport->size);
  rect->anchoredPosition = p;
}

void UIDraggable::ResetPos() {
  if (auto* rect = rectTransform_.Get()) rect->anchoredPosition = kResetPosition;
}

}  // namespace screens

#pragma once
// A panel the player drags inside a viewport (the army-management map): each
// pointer drag moves its anchored position, then each axis is held so that a
// panel larger than the viewport keeps it covered; a smaller one sits at
// (w - W) / 2. It follows drags only while enabled on an active object, so a
// hidden window's map stays put while the camera is dragged.
//
// Template data: {"type": "UIDraggable", "Bounds": "Window/Viewport"}; the
// object carries its own RectTransform.

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/observable.h"
#include "engine/presentation/canvas.h"
#include "engine/presentation/methods.h"
#include "engine/reflect.h"

namespace screens {

class UIDraggable : public engine::Component {
 public:
  inline static const engine::Vec2 kResetPosition{-392, 0};

  engine::Handle<engine::RectTransform> Bounds;  ///< The viewport; null: not held.

  static void Fields(engine::FieldList<UIDraggable>& f) { f("Bounds", &UIDraggable::Bounds); }
  static void Methods(engine::MethodList<UIDraggable>& m) { m("ResetPos", &UIDraggable::ResetPos); }

  /// Where a panel of that size at that position is held inside a viewport of that size.
  static engine::Vec2 Held(engine::Vec2 position, const engine::Vec2& size, const engine::Vec2& viewport);

  /// A drag by d.
  void OnDrag(const engine::Vec2& d);
  void ResetPos();
  engine::RectTransform* Rect() const { return rectTransform_.Get(); }

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  engine::Handle<engine::RectTransform> rectTransform_;
  engine::Subscription dragSub_;
};

}  // namespace screens

/*
 * Binds one named value to one view element and pushes it there on every change. The base class
 * finds the context, subscribes to the value and calls UpdateTargetValue, which each concrete
 * setter implements by reading the value through As and writing its target. Enabling, a context's
 * announcement and the late-frame check can each lead to Bind; disabling drops both subscriptions.
 */
#include "screens/adapters/view_setters.h"

#include "engine/object.h"

namespace screens {

CASTLE_COMPONENT(KestUITextSetter);
CASTLE_COMPONENT(KestUITextColorSetter);
CASTLE_COMPONENT(KestUIBoolColorSwitcher);
CASTLE_COMPONENT(GraphicsBoolColorSwitcher);
CASTLE_COMPONENT(GraphicColorSwitcher);
CASTLE_COMPONENT(RectTransformPositionBinding);
CASTLE_COMPONENT(RectTransformXBinding);
CASTLE_COMPONENT(RectTransformYBinding);
CASTLE_COMPONENT(GridViewSizeBinding);
CASTLE_COMPONENT(IgnoreLayoutEnabler);

// "MainUIContext.CoinsText" looks up "MainUIContext"; a value without a dot names no context and
// gives null.
engine::BindingContext* ViewSetter::Context() const {
  const auto dot = value.find('.');
  if (dot == std::string::npos) return nullptr;
  return world().System<engine::BindingRegistry>().Find(value.substr(0, dot));
}

void ViewSetter::OnEnabled() {
  const std::string cls = value.substr(0, value.find('.'));
  // The class name is captured by copy because the callback outlives this call; OnDisabled resets
  // the subscription that holds this.
  addedSub_ = world().System<engine::BindingRegistry>().OnContextAdded([this, cls](const std::string& name) {
    if (name == cls) Bind();  // the newest context of the class is the one to follow
  });
  // The context may have been announced before this setter was enabled, so one try is made at
  // once.
  Bind();
}

void ViewSetter::OnLateFrame() {
  engine::BindingContext* ctx = Context();
  // The serial tells a new context of the same class from the one last tried: after binding to
  // serial 3, finding serial 4 binds again, while finding 3 does nothing even if that bind failed.
  if (ctx && ctx->Serial() != boundSerial_) Bind();
  else if (!ctx && bound_) {
    // The screen went; the view keeps what it shows.
    valueSub_.Reset();
    // The value belonged to the context that has gone, so the pointer must not be kept.
    bound_ = nullptr;
    boundSerial_ = 0;
  }
}

void ViewSetter::OnDisabled() {
  addedSub_.Reset();
  valueSub_.Reset();
  bound_ = nullptr;
  boundSerial_ = 0;
}

void ViewSetter::Bind() {
  engine::BindingContext* ctx = Context();
  if (!ctx) return;
  valueSub_.Reset();
  bound_ = nullptr;
  boundSerial_ = ctx->Serial();  // tried once per context, so a bad name logs once
  try {
    std::string last;
    engine::BindingContext& target = ctx->Walk(value.substr(value.find('.') + 1), last);
    engine::BoundValueBase& v = target.Value(last);
    // The push comes before bound_ and the subscription are set: if it throws, the setter stays
    // unbound and hears no changes.
    UpdateTargetValue(v);  // also tells a value of the wrong type at once
    bound_ = &v;
    valueSub_ = v.Listen([this] { Apply(); });
  } catch (const engine::BindingError& e) {
    world().GetLog().Error(std::string(TypeName()) + " on " + gameObject().Path() + ": " + e.what());
  }
}

void ViewSetter::Apply() {
  if (bound_) UpdateTargetValue(*bound_);
}

void KestUITextSetter::UpdateTargetValue(const engine::BoundValueBase& bound) {
  // The value is read before the target is looked up, so a wrong type is reported even when the
  // label is missing.
  const auto& text = As<std::string>(bound);
  if (auto* label = target.Get()) label->SetText(text);
}

void KestUITextColorSetter::UpdateTargetValue(const engine::BoundValueBase& bound) {
  const auto& colour = As<engine::Colour>(bound);
  if (auto* label = target.Get()) label->colour = colour;
}

void KestUIBoolColorSwitcher::UpdateTargetValue(const engine::BoundValueBase& bound) {
  const engine::Colour colour = As<bool>(bound) ? _activeColor : _inactiveColor;
  if (auto* label = target.Get()) label->colour = colour;
  for (auto& l : _labels)
    if (auto* label = l.Get()) label->colour = colour;
}

void GraphicsBoolColorSwitcher::UpdateTargetValue(const engine::BoundValueBase& bound) {
  const engine::Colour colour = As<bool>(bound) ? _activeColor : _inactiveColor;
  if (auto* graphic = target.Get()) graphic->SetColour(colour);
}

void GraphicColorSwitcher::UpdateTargetValue(const engine::BoundValueBase& bound) {
  const bool on = As<bool>(bound);
  const std::string& provider = on ? _enabledColorProvider : _disabledColorProvider;
  engine::Colour colour = on ? _enabledColor : _disabledColor;
  // A provider that is not found, or is not a colour, leaves the fixed colour in place. It is not
  // subscribed to; its colour is read each time the bool is pushed.
  if (!provider.empty())
    if (auto* provided = Find<engine::Colour>(provider)) colour = provided->Get();
  if (auto* graphic = target.Get()) graphic->SetColour(colour);
}

void RectTransformPositionBinding::UpdateTargetValue(const engine::BoundValueBase& bound) {
  const auto& p = As<engine::Vec2>(bound);
  if (auto* rect = target.Get()) rect->anchoredPosition = p;
}

void RectTransformXBinding::UpdateTargetValue(const engine::BoundValueBase& bound) {
  const float x = As<float>(bound);
  // Writing x alone lets a RectTransformYBinding drive y on the same rectangle.
  if (auto* rect = target.Get()) rect->anchoredPosition.x = x;
}

void RectTransformYBinding::UpdateTargetValue(const engine::BoundValueBase& bound) {
  const float y = As<float>(bound);
  if (auto* rect = target.Get()) rect->anchoredPosition.y = y;
}

void GridViewSizeBinding::UpdateTargetValue(const engine::BoundValueBase& bound) {
  const auto& size = As<engine::Vec2>(bound);
  if (auto* grid = target.Get()) grid->cellSize = size;
}

void IgnoreLayoutEnabler::UpdateTargetValue(const engine::BoundValueBase& bound) {
  const bool ignore = As<bool>(bound);
  if (auto* element = target.Get()) element->ignoreLayout = ignore;
}

}  // namespace screens

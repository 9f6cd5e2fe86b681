#pragma once
// Setters: each pushes one bound value ("Context.Value") into one view
// element every time the value changes, and once when it binds. They follow
// the newest context of the class (bound when a context is announced,
// rechecked once a frame). A setter without its target does nothing; a
// value of the wrong type is one error line per context followed.
//
// Headless stand-ins of the view elements: Text3D for a rich-text label,
// ScreenImage for a graphic, RectTransform for a rectangle transform,
// GridLayoutGroup and LayoutElement for the layout pieces.
//
// Template data:
//   {"type": "KestUITextSetter", "value": "MainUIContext.CoinsText", "target": "Hud/Coins"}
//   {"type": "GraphicColorSwitcher", "value": "SharpenContext.CanSharpen", "target": "Window/Button",
//    "_enabledColor": [1, 1, 1, 1], "_disabledColor": [0.5, 0.5, 0.5, 1], "_enabledColorProvider": "",
//    "_disabledColorProvider": "SharpenContext.GreyColour"}

#include <string>
#include <vector>

#include "engine/binding/registry.h"
#include "engine/handle.h"
#include "engine/observable.h"
#include "engine/presentation/canvas.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"

namespace screens {

/// The base: binding and re-binding; UpdateTargetValue applies the value.
class ViewSetter : public engine::Component {
 public:
  std::string value;  ///< "Context.Value".

  /// Bound to a context's value at some point (that context may since have gone).
  bool Bound() const { return bound_ != nullptr; }

  void OnEnabled() override;
  void OnLateFrame() override;
  void OnDisabled() override;

 protected:
  template <class S>
  static void BaseFields(engine::FieldList<S>& f) {
    f("value", static_cast<std::string S::*>(&ViewSetter::value));
  }
  /// Applies the bound value; an exception of BindingError becomes one error line.
  virtual void UpdateTargetValue(const engine::BoundValueBase& bound) = 0;
  /// The bound value as T, or BindingError.
  template <class T>
  const T& As(const engine::BoundValueBase& bound) const {
    auto* typed = dynamic_cast<const engine::Bound<T>*>(&bound);
    if (!typed) throw engine::BindingError("\"" + value + "\" is not a " + engine::TypeNameOf<T>());
    return typed->Get();
  }
  /// The value followed now, or null.
  engine::BoundValueBase* BoundValue() const { return bound_; }
  /// Another bound value by its full name, or null (the colour providers).
  template <class T>
  const engine::Bound<T>* Find(const std::string& path) const {
    const auto dot = path.find('.');
    if (dot == std::string::npos) return nullptr;
    auto* ctx = world().System<engine::BindingRegistry>().Find(path.substr(0, dot));
    return ctx ? dynamic_cast<const engine::Bound<T>*>(ctx->FindValue(path.substr(dot + 1))) : nullptr;
  }

 private:
  void Bind();
  void Apply();
  engine::BindingContext* Context() const;

  engine::Subscription addedSub_, valueSub_;
  engine::BoundValueBase* bound_ = nullptr;
  std::uint64_t boundSerial_ = 0;
  bool reported_ = false;  ///< A wrong type was reported for the context followed.
};

class KestUITextSetter : public ViewSetter {
 public:
  engine::Handle<engine::Text3D> target;
  static void Fields(engine::FieldList<KestUITextSetter>& f) { BaseFields(f); f("target", &KestUITextSetter::target); }

 protected:
  void UpdateTargetValue(const engine::BoundValueBase& bound) override;
};

class KestUITextColorSetter : public ViewSetter {
 public:
  engine::Handle<engine::Text3D> target;
  static void Fields(engine::FieldList<KestUITextColorSetter>& f) { BaseFields(f); f("target", &KestUITextColorSetter::target); }

 protected:
  void UpdateTargetValue(const engine::BoundValueBase& bound) override;
};

/// The target label and every label of `_labels` take the active or inactive colour.
class KestUIBoolColorSwitcher : public ViewSetter {
 public:
  engine::Handle<engine::Text3D> target;
  std::vector<engine::Handle<engine::Text3D>> _labels;
  engine::Colour _activeColor = engine::kWhite;
  engine::Colour _inactiveColor = engine::kWhite;
  static void Fields(engine::FieldList<KestUIBoolColorSwitcher>& f) {
    BaseFields(f);
    f("target", &KestUIBoolColorSwitcher::target)("_labels", &KestUIBoolColorSwitcher::_labels)(
        "_activeColor", &KestUIBoolColorSwitcher::_activeColor)("_inactiveColor", &KestUIBoolColorSwitcher::_inactiveColor);
  }

 protected:
  void UpdateTargetValue(const engine::BoundValueBase& bound) override;
};

class GraphicsBoolColorSwitcher : public ViewSetter {
 public:
  engine::Handle<engine::ScreenImage> target;
  engine::Colour _activeColor = engine::kWhite;
  engine::Colour _inactiveColor = engine::kWhite;
  static void Fields(engine::FieldList<GraphicsBoolColorSwitcher>& f) {
    BaseFields(f);
    f("target", &GraphicsBoolColorSwitcher::target)("_activeColor", &GraphicsBoolColorSwitcher::_activeColor)(
        "_inactiveColor", &GraphicsBoolColorSwitcher::_inactiveColor);
  }

 protected:
  void UpdateTargetValue(const engine::BoundValueBase& bound) override;
};

/// The colour of each state from its provider (a bound colour) when one is
/// set, else the fixed colour.
class GraphicColorSwitcher : public ViewSetter {
 public:
  engine::Handle<engine::ScreenImage> target;
  engine::Colour _enabledColor = engine::kWhite;
  engine::Colour _disabledColor = engine::kWhite;
  std::string _enabledColorProvider;   ///< "Context.Colour"; empty: none.
  std::string _disabledColorProvider;
  static void Fields(engine::FieldList<GraphicColorSwitcher>& f) {
    BaseFields(f);
    f("target", &GraphicColorSwitcher::target)("_enabledColor", &GraphicColorSwitcher::_enabledColor)(
        "_disabledColor", &GraphicColorSwitcher::_disabledColor)("_enabledColorProvider",
                                                                  &GraphicColorSwitcher::_enabledColorProvider)(
        "_disabledColorProvider", &GraphicColorSwitcher::_disabledColorProvider);
  }

 protected:
  void UpdateTargetValue(const engine::BoundValueBase& bound) override;
};

class RectTransformPositionBinding : public ViewSetter {
 public:
  engine::Handle<engine::RectTransform> target;
  static void Fields(engine::FieldList<RectTransformPositionBinding>& f) {
    BaseFields(f);
    f("target", &RectTransformPositionBinding::target);
  }

 protected:
  void UpdateTargetValue(const engine::BoundValueBase& bound) override;
};

/// x from the value, y kept.
class RectTransformXBinding : public ViewSetter {
 public:
  engine::Handle<engine::RectTransform> target;
  static void Fields(engine::FieldList<RectTransformXBinding>& f) { BaseFields(f); f("target", &RectTransformXBinding::target); }

 protected:
  void UpdateTargetValue(const engine::BoundValueBase& bound) override;
};

/// y from the value, x kept.
class RectTransformYBinding : public ViewSetter {
 public:
  engine::Handle<engine::RectTransform> target;
  static void Fields(engine::FieldList<RectTransformYBinding>& f) { BaseFields(f); f("target", &RectTransformYBinding::target); }

 protected:
  void UpdateTargetValue(const engine::BoundValueBase& bound) override;
};

/// A grid's cell size from a 2D vector.
class GridViewSizeBinding : public ViewSetter {
 public:
  engine::Handle<engine::GridLayoutGroup> target;
  static void Fields(engine::FieldList<GridViewSizeBinding>& f) { BaseFields(f); f("target", &GridViewSizeBinding::target); }

 protected:
  void UpdateTargetValue(const engine::BoundValueBase& bound) override;
};

/// A layout element's ignore-layout flag from a bool.
class IgnoreLayoutEnabler : public ViewSetter {
 public:
  engine::Handle<engine::LayoutElement> target;
  static void Fields(engine::FieldList<IgnoreLayoutEnabler>& f) { BaseFields(f); f("target", &IgnoreLayoutEnabler::target); }

 protected:
  void UpdateTargetValue(const engine::BoundValueBase& bound) override;
};

}  // namespace screens

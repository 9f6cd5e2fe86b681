#pragma once
// Text input fields in bindings: a provider that offers a field's text as a
// value, an observer that reports a field's edits to its owner, and a
// synchronizer that binds a field's text both ways to a context's string.
// Each either follows every edit, or with OnlyUpdateValueOnEndEdit only the
// end of editing, and listens only while it is bound (enabled).
//
// Template data:
//   {"type": "KestInputFieldTextProvider", "field": "Window/Name", "OnlyUpdateValueOnEndEdit": false}
//   {"type": "Kest_InputFieldSynchronizer", "value": "SomeContext.Name", "target": "Window/Name",
//    "OnlyUpdateValueOnEndEdit": true}

#include <functional>
#include <memory>
#include <string>

#include "engine/handle.h"
#include "engine/observable.h"
#include "engine/presentation/canvas.h"
#include "engine/reflect.h"
#include "screens/adapters/view_setters.h"

namespace screens {

/// Reports a field's text on each edit, or only when editing ends; stops
/// listening when it is destroyed.
class Kest_InputFieldTextObserver {
 public:
  using Report = std::function<void(const std::string&)>;
  Kest_InputFieldTextObserver(engine::InputField& field, bool onlyUpdateValueOnEndEdit, Report report);

  bool OnlyUpdateValueOnEndEdit() const { return onlyOnEndEdit_; }

 private:
  bool onlyOnEndEdit_;
  engine::Subscription changedSub_, endSub_;
};

/// The text of a field as a value for views.
class KestInputFieldTextProvider : public engine::Component {
 public:
  engine::Handle<engine::InputField> field;
  bool OnlyUpdateValueOnEndEdit = false;

  static void Fields(engine::FieldList<KestInputFieldTextProvider>& f) {
    f("field", &KestInputFieldTextProvider::field)("OnlyUpdateValueOnEndEdit",
                                                   &KestInputFieldTextProvider::OnlyUpdateValueOnEndEdit);
  }

  const std::string& Value() const { return value_; }
  /// Raised when Value is read again from the field.
  engine::Event<const std::string&> ValueChanged;
  /// Listening now.
  bool Listening() const { return observer_ != nullptr; }

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void Read(const std::string& text);
  std::unique_ptr<Kest_InputFieldTextObserver> observer_;
  std::string value_;
};

/// Two-way: the bound string sets the field's text, and the field's edits
/// (by the observer's rule) set the bound string.
class Kest_InputFieldSynchronizer : public ViewSetter {
 public:
  engine::Handle<engine::InputField> target;
  bool OnlyUpdateValueOnEndEdit = false;

  static void Fields(engine::FieldList<Kest_InputFieldSynchronizer>& f) {
    BaseFields(f);
    f("target", &Kest_InputFieldSynchronizer::target)("OnlyUpdateValueOnEndEdit",
                                                      &Kest_InputFieldSynchronizer::OnlyUpdateValueOnEndEdit);
  }

  /// Watching the field now.
  bool Observing() const { return observer_ != nullptr; }

  void OnEnabled() override;
  void OnDisabled() override;

 protected:
  void UpdateTargetValue(const engine::BoundValueBase& bound) override;

 private:
  void FieldEdited(const std::string& text);
  std::unique_ptr<Kest_InputFieldTextObserver> observer_;
};

}  // namespace screens

/*
 * Carries text between input fields and bound values, with one observer class deciding which field
 * events count. While enabled, the provider copies the field's text into its own value and
 * announces differences; the synchronizer pushes the bound string into the field and writes the
 * field's edits back.
 */
#include "screens/adapters/input_field_adapters.h"

#include "engine/object.h"
#include "engine/world.h"

namespace screens {

CASTLE_COMPONENT(KestInputFieldTextProvider);
CASTLE_COMPONENT(Kest_InputFieldSynchronizer);

// Both lambdas read the rule through this, so the observer must keep its address while subscribed;
// its owners hold it by unique_ptr.
Kest_InputFieldTextObserver::Kest_InputFieldTextObserver(engine::InputField& field, bool onlyUpdateValueOnEndEdit,
                                                         Report report)
    : onlyOnEndEdit_(onlyUpdateValueOnEndEdit) {
  // Both events are heard; the rule decides which of them reports.
  changedSub_ = field.ValueChanged.Subscribe([this, report](const std::string& text) {
    if (!onlyOnEndEdit_) report(text);
  });
  endSub_ = field.EndEdited.Subscribe([this, report](const std::string& text) {
    if (onlyOnEndEdit_) report(text);
  });
}

void KestInputFieldTextProvider::OnEnabled() {
  auto* f = field.Get();
  if (!f) return;
  observer_ = std::make_unique<Kest_InputFieldTextObserver>(*f, OnlyUpdateValueOnEndEdit,
                                                            [this](const std::string& text) { Read(text); });
  // Edits made while disabled were not heard, so the present text is read once; Read raises
  // nothing if it equals the value kept.
  Read(f->Text());
}

void KestInputFieldTextProvider::OnDisabled() { observer_.reset(); }

void KestInputFieldTextProvider::Read(const std::string& text) {
  if (text == value_) return;
  value_ = text;
  ValueChanged.Invoke(value_);
}

void Kest_InputFieldSynchronizer::OnEnabled() {
  if (auto* field = target.Get())
    observer_ = std::make_unique<Kest_InputFieldTextObserver>(*field, OnlyUpdateValueOnEndEdit,
                                                              [this](const std::string& text) { FieldEdited(text); });
  // The base binds here and pushes the value before BoundValue is set, so an edit reported during
  // that push finds null in FieldEdited and is dropped.
  ViewSetter::OnEnabled();
}

void Kest_InputFieldSynchronizer::OnDisabled() {
  observer_.reset();
  ViewSetter::OnDisabled();
}

void Kest_InputFieldSynchronizer::UpdateTargetValue(const engine::BoundValueBase& bound) {
  const auto& text = As<std::string>(bound);
  if (auto* field = target.Get()) field->SetText(text);
}

void Kest_InputFieldSynchronizer::FieldEdited(const std::string& text) {
  // A value of another type was reported when it bound; it is left alone.
  if (auto* bound = dynamic_cast<engine::Bound<std::string>*>(BoundValue())) bound->Set(text);
}

}  // namespace screens

#pragma once
// A provider for views: true while a bound text is unset. Views show a
// button only while a text value is set (the HUD's offered quest) by binding
// to the negation of this.
//
// Template data: {"type": "StringEmptyCheck", "Data": "MainUIContext.QuestId"}
//
// It follows the newest context of the class (bound when the context is
// announced, rechecked once a frame) and re-evaluates on each change of the
// value; without the context or the value it is true.

#include <string>

#include "engine/binding/registry.h"
#include "engine/observable.h"
#include "engine/reflect.h"

namespace screens {

/// True for an absent value (null), a null or empty string; false for a
/// non-empty string and for any other present value.
bool IsStringEmpty(const engine::Json& value);

class StringEmptyCheck : public engine::Component {
 public:
  std::string Data;  ///< "Context.Value".

  static void Fields(engine::FieldList<StringEmptyCheck>& f) { f("Data", &StringEmptyCheck::Data); }

  bool Value() const { return value_; }
  /// Raised when Value changes.
  engine::Event<bool> ValueChanged;

  void OnEnabled() override;
  void OnLateFrame() override;
  void OnDisabled() override;

 private:
  void Bind();
  void Evaluate();
  engine::BindingContext* Context() const;

  engine::Subscription addedSub_, valueSub_;
  engine::BoundValueBase* bound_ = nullptr;
  std::uint64_t boundSerial_ = 0;
  bool value_ = true;
};

}  // namespace screens

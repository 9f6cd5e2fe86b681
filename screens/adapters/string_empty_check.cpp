/*
 * Keeps a bool telling whether a bound value is unset and raises an event when it flips. Bind
 * resolves Data to a value and listens to it; a context's announcement and the per-frame serial
 * check both lead back to Bind, which ends in Evaluate.
 */
#include "screens/adapters/string_empty_check.h"

#include "engine/object.h"

namespace screens {

CASTLE_COMPONENT(StringEmptyCheck);

bool IsStringEmpty(const engine::Json& value) {
  if (value.is_null()) return true;
  if (value.is_string()) return value.get_ref<const std::string&>().empty();
  return false;
}

engine::BindingContext* StringEmptyCheck::Context() const {
  const auto dot = Data.find('.');
  if (dot == std::string::npos) return nullptr;
  return world().System<engine::BindingRegistry>().Find(Data.substr(0, dot));
}

void StringEmptyCheck::OnEnabled() {
  const std::string cls = Data.substr(0, Data.find('.'));
  addedSub_ = world().System<engine::BindingRegistry>().OnContextAdded([this, cls](const std::string& name) {
    if (name == cls) Bind();
  });
  Bind();
}

void StringEmptyCheck::OnLateFrame() {
  engine::BindingContext* ctx = Context();
  // With a context, a serial other than the one last tried calls for a new bind. Without one, a
  // nonzero serial means the followed context has gone, and Bind then clears the state.
  if (ctx ? ctx->Serial() != boundSerial_ : boundSerial_ != 0) Bind();
}

void StringEmptyCheck::OnDisabled() {
  addedSub_.Reset();
  valueSub_.Reset();
  bound_ = nullptr;
  boundSerial_ = 0;
}

void StringEmptyCheck::Bind() {
  valueSub_.Reset();
  bound_ = nullptr;
  engine::BindingContext* ctx = Context();
  boundSerial_ = ctx ? ctx->Serial() : 0;  // tried once per context, so a bad name logs once
  if (ctx) {
    try {
      std::string last;
      // A context was found, so Data has a dot: "MainUIContext.QuestId" walks "QuestId".
      engine::BindingContext& target = ctx->Walk(Data.substr(Data.find('.') + 1), last);
      bound_ = &target.Value(last);
      valueSub_ = bound_->Listen([this] { Evaluate(); });
    } catch (const engine::BindingError& e) {
      world().GetLog().Error("StringEmptyCheck on " + gameObject().Path() + ": " + e.what());
    }
  }
  Evaluate();
}

void StringEmptyCheck::Evaluate() {
  // With nothing bound, a default Json stands in; it is null and counts as empty.
  const bool now = IsStringEmpty(bound_ ? bound_->ToJson() : engine::Json());
  if (now == value_) return;
  value_ = now;
  ValueChanged.Invoke(value_);
}

}  // namespace screens

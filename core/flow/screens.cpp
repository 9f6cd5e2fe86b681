/*
 * Looks up a screen context by class name on every call, then reads or writes one of its bound
 * values or runs a command. Value access goes through FindBound, whose null result makes a read
 * give the fallback and a write do nothing. No context pointer is kept between calls, so a screen
 * may come and go.
 */
#include "core/flow/screens.h"

namespace core::screens {

namespace {

template <class T>
engine::Bound<T>* FindBound(engine::World& world, const std::string& contextClass, const std::string& value) {
  auto* context = Find(world, contextClass);
  if (!context) return nullptr;
  // A missing value and one of another type both end as null here, so one warning covers either
  // case.
  auto* bound = dynamic_cast<engine::Bound<T>*>(context->FindValue(value));
  if (!bound)
    world.GetLog().Warning(contextClass + "." + value + " is not a bound " + engine::TypeNameOf<T>() + " of the screen");
  return bound;
}

}  // namespace

engine::BindingContext* Find(engine::World& world, const std::string& contextClass) {
  return world.System<engine::BindingRegistry>().Find(contextClass);
}

bool GetBool(engine::World& world, const std::string& contextClass, const std::string& value, bool fallback) {
  auto* bound = FindBound<bool>(world, contextClass, value);
  return bound ? bound->Get() : fallback;
}

void SetBool(engine::World& world, const std::string& contextClass, const std::string& value, bool on) {
  if (auto* bound = FindBound<bool>(world, contextClass, value)) bound->Set(on);
}

void SetString(engine::World& world, const std::string& contextClass, const std::string& value, const std::string& text) {
  if (auto* bound = FindBound<std::string>(world, contextClass, value)) bound->Set(text);
}

bool Invoke(engine::World& world, const std::string& contextClass, const std::string& command) {
  auto* context = Find(world, contextClass);
  if (!context) return false;
  // An absent context was silent above; an unknown command is logged.
  if (!context->HasCommand(command)) {
    world.GetLog().Warning(contextClass + "." + command + " is not a command of the screen");
    return false;
  }
  context->Invoke(command);
  return true;
}

}  // namespace core::screens

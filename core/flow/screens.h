#pragma once
// Reaching screen contexts by class name from game code: a bound value or a
// command of a context that is absent is skipped (screens come and go with
// their holders); a context that is present but lacks the name, or holds a
// value of another type, is a warning line, since that is a naming fault.

#include <string>

#include "engine/binding/registry.h"
#include "engine/world.h"

namespace core::screens {

/// The newest live context of that class, or null.
engine::BindingContext* Find(engine::World& world, const std::string& contextClass);

/// The context as one of the partner interfaces, or null.
template <class I>
I* FindAs(engine::World& world, const std::string& contextClass) {
  return dynamic_cast<I*>(Find(world, contextClass));
}

/// The bound bool, or fallback when the context or the value is absent.
bool GetBool(engine::World& world, const std::string& contextClass, const std::string& value, bool fallback = false);
void SetBool(engine::World& world, const std::string& contextClass, const std::string& value, bool on);
void SetString(engine::World& world, const std::string& contextClass, const std::string& value, const std::string& text);
/// Runs a command without argument; false when it could not be found.
bool Invoke(engine::World& world, const std::string& contextClass, const std::string& command);

}  // namespace core::screens

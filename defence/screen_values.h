#pragma once
// Typed bound values of screen contexts reached by class name, beside the
// core's bool and text helpers: an absent context is skipped, a present one
// without the value (or of another type) is a warning line.

#include <string>

#include "core/flow/screens.h"
#include "engine/binding/context.h"

namespace defence {

template <class T>
void SetScreenValue(engine::World& world, const std::string& contextClass, const std::string& value, const T& v) {
  auto* context = core::screens::Find(world, contextClass);
  if (!context) return;
  auto* bound = dynamic_cast<engine::Bound<T>*>(context->FindValue(value));
  if (!bound) {
    world.GetLog().Warning(contextClass + "." + value + " is not a bound " + engine::TypeNameOf<T>() + " of the screen");
    return;
  }
  bound->Set(v);
}

}  // namespace defence

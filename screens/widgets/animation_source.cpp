/*
 * Splits value at its first dot into a context class and the name of a bound value, then puts a
 * handle to this object's animation into that slot. Lend runs on enabling and again at each
 * announcement of that class, until disabling ends the subscription.
 */
#include "screens/widgets/animation_source.h"

#include "engine/binding/registry.h"
#include "engine/presentation/view_animation.h"
#include "engine/world.h"

namespace screens {

CASTLE_COMPONENT(AnimationSource);

void AnimationSource::OnEnabled() {
  const std::string cls = value.substr(0, value.find('.'));
  addedSub_ = world().System<engine::BindingRegistry>().OnContextAdded([this, cls](const std::string& name) {
    if (name == cls) Lend();
  });
  Lend();
}

void AnimationSource::OnDisabled() { addedSub_.Reset(); }

void AnimationSource::Lend() {
  const auto dot = value.find('.');
  if (dot == std::string::npos) return;
  engine::BindingContext* ctx = world().System<engine::BindingRegistry>().Find(value.substr(0, dot));
  // No warning here: a context that does not exist yet gets its animation when it is announced.
  if (!ctx) return;
  using Lent = engine::Bound<engine::Handle<engine::ViewAnimation>>;
  auto* slot = dynamic_cast<Lent*>(ctx->FindValue(value.substr(dot + 1)));
  auto* anim = gameObject().GetComponent<engine::ViewAnimation>();
  if (!slot || !anim) {
    world().GetLog().Warning("AnimationSource on " + gameObject().Path() + ": \"" + value +
                             "\" is not a view animation, or this object has none");
    return;
  }
  slot->Set(engine::Handle<engine::ViewAnimation>(anim));
}

}  // namespace screens

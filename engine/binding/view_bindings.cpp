/*
 * Drives a ViewAnimation from a context's bool and invokes a command when the animation finishes.
 * Enabling subscribes to context announcements and to the animation's end, then tries to bind at
 * once in case the context already lives. Bind subscribes to the bool, whose changes reach Apply,
 * and the late frame check binds again when the newest context has another serial.
 */
#include "engine/binding/view_bindings.h"

namespace engine {

CASTLE_COMPONENT(AnimationBinding);

// The duration goes only to a newly added animation; one already on the object keeps its own.
AnimationBinding* AnimationBinding::Attach(GameObject& object, const std::string& value, const std::string& mode, float duration,
                                           const std::string& onFinished) {
  auto* anim = object.GetComponent<ViewAnimation>();
  if (!anim) {
    anim = object.AddComponent<ViewAnimation>();
    anim->duration = duration;
  }
  // Configure disabled, so that binding happens once, with the fields set.
  auto* b = object.AddComponent<AnimationBinding>();
  b->SetEnabled(false);
  b->value = value;
  b->mode = mode;
  b->onFinished = onFinished;
  b->animation = Handle<ViewAnimation>(anim);
  b->SetEnabled(true);
  return b;
}

ViewAnimation* AnimationBinding::Target() const {
  if (auto* a = animation.Get()) return a;
  return gameObject().GetComponent<ViewAnimation>();
}

void AnimationBinding::OnEnabled() {
  // Worked out at each enabling, so a corrected mode takes effect after disabling and enabling
  // again.
  badMode_ = mode != "Play" && mode != "PlayBack" && mode != "PlayStop" && mode != "OpenClose";
  if (badMode_) {
    world().GetLog().Error("AnimationBinding on " + gameObject().Path() + ": unknown mode \"" + mode + "\"");
    return;
  }
  auto& reg = world().System<BindingRegistry>();
  const std::string cls = value.substr(0, value.find('.'));
  addedSub_ = reg.OnContextAdded([this, cls](const std::string& name) {
    if (name == cls) Bind();  // the newest context of the class is the one to follow
  });
  if (ViewAnimation* anim = Target()) {
    finishedSub_ = anim->Finished.Subscribe([this](bool) {
      if (onFinished.empty()) return;
      try {
        // The path is resolved at each end, so the command goes to the newest context then living.
        // A failure is logged here and does not pass into the animation's event.
        world().System<BindingRegistry>().Invoke(onFinished);
      } catch (const std::exception& e) {
        world().GetLog().Error("AnimationBinding on " + gameObject().Path() + ": " + e.what());
      }
    });
  } else {
    world().GetLog().Error("AnimationBinding on " + gameObject().Path() + ": no ViewAnimation to play");
  }
  Bind();
}

void AnimationBinding::OnLateFrame() {
  if (badMode_) return;
  const auto dot = value.find('.');
  if (dot == std::string::npos) return;
  BindingContext* ctx = world().System<BindingRegistry>().Find(value.substr(0, dot));
  // Serials are compared, not pointers, since a new context may get the address of a destroyed
  // one. This also catches the fall back to an older context when the newest goes.
  if (ctx && ctx->Serial() != boundSerial_) Bind();
}

void AnimationBinding::OnDisabled() {
  addedSub_.Reset();
  valueSub_.Reset();
  finishedSub_.Reset();
}

void AnimationBinding::Bind() {
  auto& reg = world().System<BindingRegistry>();
  const auto dot = value.find('.');
  BindingContext* ctx = dot == std::string::npos ? nullptr : reg.Find(value.substr(0, dot));
  if (!ctx) return;
  valueSub_.Reset();
  boundSerial_ = ctx->Serial();  // tried once per context, so a bad name logs once
  try {
    std::string last;
    BindingContext& target = ctx->Walk(value.substr(dot + 1), last);
    // The namespace is spelled out because the member function Bound() hides the template of that
    // name inside this class.
    auto* flag = dynamic_cast<engine::Bound<bool>*>(&target.Value(last));
    if (!flag) throw BindingError("\"" + value + "\" is not a bool");
    valueSub_ = flag->Subscribe([this](const bool& on) { Apply(on); });
    bound_ = true;
  } catch (const BindingError& e) {
    world().GetLog().Error("AnimationBinding on " + gameObject().Path() + ": " + e.what());
  }
}

void AnimationBinding::Apply(bool on) {
  ViewAnimation* anim = Target();
  if (!anim) return;
  if (mode == "Play") {
    if (on) anim->PlayForward();
  } else if (mode == "PlayBack") {
    if (on) anim->PlayBackward();
  } else if (mode == "PlayStop") {
    if (on) anim->PlayForward();
    else anim->Rewind();
  } else {
    // OnEnabled has refused unknown modes, so what is left here is "OpenClose".
    if (on) anim->PlayForward();
    else anim->PlayBackward();
  }
}

}  // namespace engine

/*
 * Plays a progress value between 0 and 1 on unscaled time, and copies components through the
 * reflection table. The play calls only set the direction, clock and callback; OnLateFrame moves
 * the progress, detects the arrival and reports it through Finished, then onDone.
 */
#include "engine/presentation/view_animation.h"

#include <algorithm>

namespace engine {

CASTLE_COMPONENT(ViewAnimation);

double ViewAnimation::Now() const { return world().Clock().unscaledTime; }

void ViewAnimation::PlayForward(std::function<void()> onDone) {
  progress_ = 0;
  direction_ = 1;
  lastUpdate_ = Now();
  onDone_ = std::move(onDone);
}

// Progress is kept, so going back from 0.4 with a duration of 0.3 takes 0.12 seconds. A pending
// onDone is replaced without being called.
void ViewAnimation::PlayBackward(std::function<void()> onDone) {
  direction_ = -1;
  lastUpdate_ = Now();
  onDone_ = std::move(onDone);
}

void ViewAnimation::Rewind() {
  progress_ = 0;
  direction_ = 0;
  onDone_ = nullptr;
}

void ViewAnimation::Stop() {
  direction_ = 0;
  onDone_ = nullptr;
}

// Restarts the clock, so time spent disabled does not arrive as one large step.
void ViewAnimation::OnEnabled() { lastUpdate_ = Now(); }

void ViewAnimation::OnLateFrame() {
  const double now = Now();
  const double dt = std::max(0.0, now - lastUpdate_);
  lastUpdate_ = now;
  if (direction_ == 0) return;
  const float step = duration > 0 ? float(dt / duration) : 1.f;
  progress_ = std::clamp(progress_ + float(direction_) * step, 0.f, 1.f);
  constexpr float kEnd = 1 - 1e-6f;  // unscaled time sums drift
  const bool forward = direction_ > 0;
  if (forward ? progress_ < kEnd : progress_ > 1 - kEnd) return;
  progress_ = forward ? 1.f : 0.f;
  // The state is settled and onDone_ taken out before any callback runs. A Finished listener can
  // therefore start a new play, whose own onDone then waits for its own arrival.
  direction_ = 0;
  ++finishes_;
  auto done = std::move(onDone_);
  onDone_ = nullptr;
  Finished.Invoke(forward);
  if (done) done();
}

namespace {
// Resolves object paths of copied fields among the world's live objects.
class CopyContext : public FieldContext {
 public:
  explicit CopyContext(World& w) : world_(w) {}
  GameObject* ResolveObject(const std::string& path) override {
    if (GameObject* o = world_.Find(path)) return o;
    Fail("no object at \"" + path + "\"");
  }
  void CheckTemplate(const std::string& name) override { world_.CheckTemplate(name); }

 private:
  World& world_;
};
}  // namespace

Component* CopyComponent(const Component& source, GameObject& target) {
  const ComponentType* type = source.Type();
  if (!type) return nullptr;
  // Read every value first: adding the copy runs its hooks.
  std::vector<std::pair<const FieldEntry<Component>*, Json>> values;
  for (const auto& f : type->fields) values.emplace_back(&f, f.write(source));
  Component* copy = target.AddComponentByName(type->name);
  if (!copy) return nullptr;
  CopyContext ctx(target.world());
  ctx.file = "copy of " + type->name;
  for (auto& [f, j] : values) {
    ctx.path = "/" + f->name;
    // A field that cannot be read is logged, and the fields after it are still copied.
    try {
      f->read(*copy, j, ctx);
    } catch (const LoadError& e) {
      target.world().GetLog().Warning(std::string("CopyComponent: ") + e.what());
    }
  }
  // Comes last, so a change of enabled state finds the copied values in place.
  copy->SetEnabled(source.Enabled());
  return copy;
}

}  // namespace engine

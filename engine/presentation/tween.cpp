/*
 * Drives values over time by keeping a list of entries and calling each one's function with an
 * eased fraction every frame. The typed starters wrap the caller's callback in a function of that
 * fraction and hand it to Add, which fixes the start time. AfterFrame asks Step for the fraction,
 * applies it and runs the completion callback. Ending a tween only marks its entry dead; erasing
 * waits until the end of AfterFrame, so indexes hold while callbacks run.
 */
#include "engine/presentation/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"

namespace engine {

namespace {
// Absorbs rounding in summed times, so a tween does not start or finish a frame late.
constexpr double kTimeEpsilon = 1e-9;
constexpr float kPi = 3.14159265358979f;

// Four parabolas that meet at height 1, with low points of 0, 0.75, 0.9375 and 0.984375. Each
// later branch first shifts t to be measured from its own low point: at t = 1.5 / 2.75 the second
// gives exactly 0.75.
float BounceOut(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
  if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
}  // namespace

float Evaluate(Ease ease, float t) {
  // Only the input is limited. The Back curves still leave 0..1: OutBack at t = 0.5 gives about
  // 1.09, and InBack about -0.09.
  t = std::clamp(t, 0.f, 1.f);
  constexpr float back = 1.70158f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    case Ease::InBack: return (back + 1) * t * t * t - back * t * t;
    case Ease::OutBack: return 1 + (back + 1) * std::pow(t - 1, 3.f) + back * std::pow(t - 1, 2.f);
    case Ease::OutBounce: return BounceOut(t);
  }
  // Reached when the number matches no enumerator; it then acts as linear.
  return t;
}

// Whether there was an owner is stored apart from the handle, so that a tween started without one
// can be told from a tween whose owner has since been destroyed. Ids start at 1, so a default
// handle matches no tween.
TweenHandle Tweens::Add(Component* owner, double duration, TweenOptions options, std::function<void(float)> apply) {
  Entry e{nextId_++, Handle<Component>(owner), owner != nullptr, 0, std::max(0.0, duration), std::move(options),
          std::make_shared<const std::function<void(float)>>(std::move(apply))};
  e.options.delay = std::max(0.0, e.options.delay);
  if (e.options.loops == 0 || e.options.loops < -1) e.options.loops = 1;
  // Needs the options already in the entry and the delay already limited, because Now picks the
  // clock from them.
  e.start = Now(e) + e.options.delay;
  entries_.push_back(std::move(e));
  return {entries_.back().id};
}

TweenHandle Tweens::Float(Component* owner, float from, float to, double duration, std::function<void(float)> onUpdate,
                          TweenOptions options) {
  return Add(owner, duration, std::move(options), [=](float k) {
    if (onUpdate) onUpdate(from + (to - from) * k);
  });
}

TweenHandle Tweens::Int(Component* owner, int from, int to, double duration, std::function<void(int)> onUpdate, TweenOptions options) {
  return Add(owner, duration, std::move(options), [=](float k) {
    // Halves round away from zero: from 0 to 3 at k = 0.5 is 1.5 and gives 2.
    if (onUpdate) onUpdate(int(std::lround(double(from) + double(to - from) * double(k))));
  });
}

TweenHandle Tweens::Vector(Component* owner, const Vec3& from, const Vec3& to, double duration, std::function<void(const Vec3&)> onUpdate,
                           TweenOptions options) {
  return Add(owner, duration, std::move(options), [=](float k) {
    if (onUpdate) onUpdate(from + (to - from) * k);
  });
}

TweenHandle Tweens::Rotation(Component* owner, const Quat& from, const Quat& to, double duration,
                             std::function<void(const Quat&)> onUpdate, TweenOptions options) {
  return Add(owner, duration, std::move(options), [=](float k) {
    // Easings that overshoot extrapolate along the same arc.
    if (onUpdate) onUpdate(glm::normalize(glm::slerp(from, to, k)));
  });
}

// The starting rotation is taken at this call, not when a delay ends. Once the target is gone the
// updates do nothing, while the tween still runs out its time and completes.
TweenHandle Tweens::RotateTo(Component* owner, GameObject& target, const Quat& to, double duration, TweenOptions options) {
  Handle<GameObject> h(&target);
  const Quat from = target.transform.Rotation();
  return Rotation(owner, from, to, duration, [h](const Quat& q) {
    if (auto* o = h.Get()) o->transform.SetRotation(q);
  }, std::move(options));
}

TweenHandle Tweens::MoveTo(Component* owner, GameObject& target, const Vec3& to, double duration, TweenOptions options) {
  Handle<GameObject> h(&target);
  const Vec3 from = target.transform.Position();
  return Vector(owner, from, to, duration, [h](const Vec3& p) {
    if (auto* o = h.Get()) o->transform.SetPosition(p);
  }, std::move(options));
}

double Tweens::Now(const Entry& e) const {
  return e.options.unscaled ? world_.Clock().unscaledTime : world_.Clock().time;
}

// The pointer goes into the vector, so it must not be used after anything that adds or erases
// entries.
Tweens::Entry* Tweens::Find(std::uint64_t id) {
  for (auto& e : entries_)
    if (e.id == id && !e.dead) return &e;
  return nullptr;
}

// With duration 2, three yoyo loops and start 10, time 12.5 gives pass 1.25: index 1, fraction
// 0.25. Odd passes run back, so the eased input is 0.75.
bool Tweens::Step(const Entry& e, double now, float& k) const {
  const double elapsed = now - e.start;
  const int loops = e.options.loops;
  // A zero duration counts as all passes done at once; an endless tween gets 1 here and is never
  // done.
  const double pass = e.duration > 0 ? elapsed / e.duration : double(std::max(loops, 1));
  const bool done = loops > 0 && pass + kTimeEpsilon >= double(loops);
  // The end of the last pass is set by hand, because splitting a pass of exactly 3 would give
  // fraction 0, the start of a fourth.
  double index = double(loops - 1), frac = 1;
  if (!done) frac = std::modf(pass, &index);
  const bool backwards = e.options.yoyo && (std::int64_t(index) % 2 == 1);
  k = Evaluate(e.options.ease, float(backwards ? 1 - frac : frac));
  return done;
}

void Tweens::AfterFrame(double) {
  // Index loop over the tweens there were at the start: callbacks may start
  // tweens (they update from the next frame) or kill any, so nothing is held
  // by reference across a callback.
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (e.dead) continue;
    // The owner has been destroyed, so the tween ends without an update or its onComplete.
    if (e.owned && !e.owner) {
      e.dead = true;
      continue;
    }
    const double now = Now(e);
    if (now + kTimeEpsilon < e.start) continue;  // still in its delay
    float k;
    const bool done = Step(e, now, k);
    auto apply = e.apply;
    try {
      if (*apply) (*apply)(k);
    } catch (const std::exception& ex) {
      world_.GetLog().Error(std::string("Exception in a tween update: ") + ex.what());
      entries_[i].dead = true;
      continue;
    }
    // Nothing is erased during the pass, so the index still names this tween.
    Entry& again = entries_[i];
    // The callback may have killed this tween, in which case onComplete must not run.
    if (again.dead || !done) continue;
    // Marked dead before onComplete, so that inside it IsActive is false and killing the same
    // tween does nothing.
    again.dead = true;
    if (auto fn = std::move(again.options.onComplete)) {
      try {
        fn();
      } catch (const std::exception& ex) {
        world_.GetLog().Error(std::string("Exception in a tween completion: ") + ex.what());
      }
    }
  }
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }), entries_.end());
}

void Tweens::Kill(TweenHandle& handle, bool complete) {
  Entry* e = Find(handle.id);
  // Cleared before any callback runs, so a callback that stores a new tween in the same variable
  // keeps it.
  handle = {};
  if (!e) return;
  if (!complete) {
    e->dead = true;
    return;
  }
  // An even number of yoyo passes ends back at the start: 2 loops finish at 0, 3 at 1. An endless
  // tween jumps to 1.
  const bool backwardsEnd = e->options.yoyo && e->options.loops > 0 && e->options.loops % 2 == 0;
  auto apply = e->apply;
  auto done = std::move(e->options.onComplete);
  const float endK = Evaluate(e->options.ease, backwardsEnd ? 0.f : 1.f);
  // All that is needed has been taken out by now, since the calls below may grow the list and
  // leave e dangling. Their exceptions reach the caller, unlike those in AfterFrame.
  e->dead = true;
  if (*apply) (*apply)(endK);
  if (done) done();
}

// No onComplete runs. Tweens started without an owner are not matched, even when null is passed.
void Tweens::KillAll(const Component* owner) {
  for (auto& e : entries_)
    if (e.owned && e.owner.Get() == owner) e.dead = true;
}

bool Tweens::IsActive(TweenHandle handle) const {
  // A tween whose owner is gone reads as inactive even before AfterFrame has removed its entry.
  for (auto& e : entries_)
    if (e.id == handle.id && !e.dead) return !e.owned || bool(e.owner);
  return false;
}

std::size_t Tweens::ActiveCount() const {
  return std::size_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead && (!e.owned || e.owner); }));
}

}  // namespace engine

#pragma once
// Tweens: a value driven from one end to another over a duration with an
// easing curve, calling back on every update and once on completion.
//
//   auto& tweens = world().System<engine::Tweens>();
//   fade_ = tweens.Float(this, 0, 1, _materializeTime, [this](float a) { SetAlpha(a); },
//                        {.ease = engine::Ease::OutQuad, .onComplete = [this] { Faded(); }});
//   tweens.Kill(fade_);
//
// A tween updates once a frame after the frame's per-frame calls, routines and
// timers, and once at its start frame (the start value). Time is game time
// unless `unscaled`. A tween with an owner ends silently when its owner is
// destroyed, so callbacks never reach a dead component. Kill stops every
// further callback; a tween killed from its own update callback gets no more.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/world.h"

namespace engine {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InBack, OutBack,
  OutBounce,
};

/// The eased fraction for t in 0..1.
float Evaluate(Ease ease, float t);

struct TweenOptions {
  Ease ease = Ease::Linear;
  double delay = 0;            ///< Seconds before the first change. [Limit: >= 0]
  int loops = 1;               ///< Passes; -1 for ever. [Limit: -1 or >= 1]
  bool yoyo = false;           ///< Every second pass runs back.
  bool unscaled = false;       ///< Runs on unscaled time.
  std::function<void()> onComplete = nullptr;
};

struct TweenHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TweenHandle&) const = default;
};

class Tweens : public WorldSystem {
 public:
  explicit Tweens(World& world) : world_(world) {}

  TweenHandle Float(Component* owner, float from, float to, double duration, std::function<void(float)> onUpdate,
                    TweenOptions options = {});
  /// Rounds to the nearest whole number.
  TweenHandle Int(Component* owner, int from, int to, double duration, std::function<void(int)> onUpdate, TweenOptions options = {});
  TweenHandle Vector(Component* owner, const Vec3& from, const Vec3& to, double duration, std::function<void(const Vec3&)> onUpdate,
                     TweenOptions options = {});
  /// Spherical blend between two rotations.
  TweenHandle Rotation(Component* owner, const Quat& from, const Quat& to, double duration, std::function<void(const Quat&)> onUpdate,
                       TweenOptions options = {});
  /// Turns an object from its rotation now to a world rotation; ends if the object goes.
  TweenHandle RotateTo(Component* owner, GameObject& target, const Quat& to, double duration, TweenOptions options = {});
  /// Moves an object from its position now to a world position; ends if the object goes.
  TweenHandle MoveTo(Component* owner, GameObject& target, const Vec3& to, double duration, TweenOptions options = {});

  /// Ends a tween without further callbacks; with complete, it first jumps to
  /// its end value and completes. Unknown or ended handles are ignored.
  void Kill(TweenHandle& handle, bool complete = false);
  /// Ends every tween of an owner.
  void KillAll(const Component* owner);
  bool IsActive(TweenHandle handle) const;
  std::size_t ActiveCount() const;

  void AfterFrame(double dt) override;

 private:
  struct Entry {
    std::uint64_t id;
    Handle<Component> owner;
    bool owned;
    double start;
    double duration;
    TweenOptions options;
    /// Given the eased fraction. Shared so a callback running while the list
    /// grows (and moves) keeps its own copy alive cheaply.
    std::shared_ptr<const std::function<void(float)>> apply;
    bool dead = false;
  };
  TweenHandle Add(Component* owner, double duration, TweenOptions options, std::function<void(float)> apply);
  double Now(const Entry& e) const;
  /// The eased fraction at time now; true when the tween has completed.
  bool Step(const Entry& e, double now, float& k) const;
  Entry* Find(std::uint64_t id);

  World& world_;
  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 1;
};

}  // namespace engine

#pragma once
// Animator stand-in: named parameters, clips with lengths, and animation
// events that call methods of the object's components when the playing clip
// passes their point. Nothing is drawn; the clip clock is what the game
// times its actions by.
//
// Template data ("type": "Animator"):
//   "speed": 1,
//   "controller": {
//     "entry": "Idle",
//     "clips":    [{"name": "Attack", "length": 1.0, "loop": false, "next": "Idle"}, ...],
//     "events":   [{"clip": "Attack", "time": 0.6, "method": "HitTarget"}, ...],
//     "triggers": [{"trigger": "IsAttack", "clip": "Attack"}, ...],
//     "integers": [{"parameter": "anim_state", "value": 2, "clip": "Walk"}, ...]
//   }
//
// A trigger or an integer value that names a clip starts that clip from its
// beginning at once; a trigger with no clip stays set until reset. Clip time
// advances with game time (times `speed`) once a frame, after the frame's
// per-frame calls; events fire then, in time order, at most once per pass of
// the clip. An event whose method changes the clip ends that pass.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/reflect.h"
#include "engine/world.h"

namespace engine {

struct AnimationClip {
  std::string name;
  float length = 1;    ///< Seconds at speed 1. [Limit: >= 0]
  bool loop = false;
  std::string next;    ///< Clip that follows the end of a non-looping clip; empty: hold the last pose.
  static void Fields(FieldList<AnimationClip>& f) {
    f("name", &AnimationClip::name)("length", &AnimationClip::length)("loop", &AnimationClip::loop)("next", &AnimationClip::next);
  }
};

struct AnimationEvent {
  std::string clip;
  float time = 0;      ///< Fraction of the clip. [Limit: 0..1]
  std::string method;  ///< Registered method called on the object's components.
  static void Fields(FieldList<AnimationEvent>& f) {
    f("clip", &AnimationEvent::clip)("time", &AnimationEvent::time)("method", &AnimationEvent::method);
  }
};

struct TriggerClip {
  std::string trigger;
  std::string clip;
  static void Fields(FieldList<TriggerClip>& f) { f("trigger", &TriggerClip::trigger)("clip", &TriggerClip::clip); }
};

struct IntegerClip {
  std::string parameter;
  int value = 0;
  std::string clip;
  static void Fields(FieldList<IntegerClip>& f) {
    f("parameter", &IntegerClip::parameter)("value", &IntegerClip::value)("clip", &IntegerClip::clip);
  }
};

/// The clips, events and parameter-to-clip rules of one animator.
struct AnimatorController {
  std::string entry;  ///< Played when the animator first starts; empty: nothing plays.
  std::vector<AnimationClip> clips;
  std::vector<AnimationEvent> events;
  std::vector<TriggerClip> triggers;
  std::vector<IntegerClip> integers;

  const AnimationClip* FindClip(const std::string& name) const;
  static void Fields(FieldList<AnimatorController>& f) {
    f("entry", &AnimatorController::entry)("clips", &AnimatorController::clips)("events", &AnimatorController::events)(
        "triggers", &AnimatorController::triggers)("integers", &AnimatorController::integers);
  }
  /// Clip names are unique and every reference names a clip.
  void Validate(FieldContext& ctx) const;
};

class Animator : public Component {
 public:
  AnimatorController controller;
  float speed = 1;  ///< Playback rate; 0 freezes the pose. [Limit: >= 0]

  static void Fields(FieldList<Animator>& f) { f("controller", &Animator::controller)("speed", &Animator::speed); }

  // --- Parameters ---
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  /// Set and not taken by a clip.
  bool IsTriggerSet(const std::string& name) const;
  void SetBool(const std::string& name, bool value) { bools_[name] = value; }
  bool GetBool(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  float GetFloat(const std::string& name) const;
  float Speed() const { return speed; }
  void SetSpeed(float s);

  // --- Clips ---
  /// Seconds at speed 1; 0 when the controller has no such clip.
  float ClipLength(const std::string& clip) const;
  const std::vector<AnimationClip>& Clips() const { return controller.clips; }
  /// Starts a clip from its beginning; an unknown name logs a warning and changes nothing.
  void Play(const std::string& clip);
  /// The playing clip; empty when none.
  const std::string& CurrentClip() const { return current_; }
  /// Seconds into the current pass of the clip.
  double ClipTime() const { return clipTime_; }
  /// Fraction of the current pass, 0..1.
  double NormalizedTime() const;
  /// Completed passes of a looping clip since it started.
  int Loops() const { return loops_; }

  // --- What was fired (newest last; the oldest are dropped past kHistory) ---
  static constexpr std::size_t kHistory = 256;
  struct Fired {
    double time;         ///< Game time.
    std::string name;    ///< Trigger, or the event's method.
    std::string clip;    ///< Events: their clip; triggers: the clip started, if any.
  };
  const std::deque<Fired>& FiredTriggers() const { return firedTriggers_; }
  const std::deque<Fired>& FiredEvents() const { return firedEvents_; }
  int TriggerCount(const std::string& name) const;
  int EventCount(const std::string& method) const;
  std::string LastTrigger() const { return firedTriggers_.empty() ? "" : firedTriggers_.back().name; }

  void OnEnabled() override;
  void OnLateFrame() override;

 private:
  double Now() const;
  void Advance();
  /// The playing clip, with its events in clipEvents_.
  const AnimationClip* PlayingClip();
  void Remember(std::deque<Fired>& list, std::map<std::string, int>& counts, Fired r);

  std::map<std::string, bool> triggers_, bools_;
  std::map<std::string, int> ints_;
  std::map<std::string, float> floats_;
  std::string current_;
  double clipTime_ = 0;
  double lastUpdate_ = 0;
  double carry_ = 0;           ///< Clip seconds earned before a speed change, not yet applied.
  bool atStart_ = false;       ///< Events at the clip's very start are still due.
  bool holding_ = false;       ///< A non-looping clip reached its end and holds.
  bool entered_ = false;
  int loops_ = 0;
  std::uint64_t generation_ = 0;  ///< Bumped by every clip start.
  std::deque<Fired> firedTriggers_, firedEvents_;
  std::map<std::string, int> triggerCounts_, eventCounts_;
  struct ClipCache {
    std::uint64_t generation = ~std::uint64_t(0);
    const AnimationClip* clips = nullptr;
    std::size_t clipCount = 0;
    const AnimationEvent* events = nullptr;
    std::size_t eventCount = 0;
    const AnimationClip* clip = nullptr;
  } cache_;
  std::vector<const AnimationEvent*> clipEvents_;  ///< The playing clip's events, in controller order.
};

}  // namespace engine

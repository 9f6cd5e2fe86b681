/*
 * Plays one clip at a time and calls methods on the object as the clip's events come due. Triggers
 * and integers pick a clip from the controller's tables and hand it to Play, which only resets the
 * playback state. Advance, run in the late frame pass, spends the elapsed time, going through
 * loops and next clips. generation_ ties these together: it rises when a clip is played or
 * chained, which refreshes the cached lookup and tells Advance that an event call replaced its
 * clip.
 */
#include "engine/presentation/animator.h"

#include <algorithm>
#include <set>

#include "engine/presentation/methods.h"

namespace engine {

CASTLE_COMPONENT(Animator);

namespace {
constexpr double kTimeEpsilon = 1e-6;  // seconds: float sums of frame times drift
constexpr int kMaxPassesPerFrame = 64; // a tiny looping clip cannot stall a frame
}  // namespace

const AnimationClip* AnimatorController::FindClip(const std::string& name) const {
  for (const auto& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

void AnimatorController::Validate(FieldContext& ctx) const {
  std::set<std::string> names;
  for (const auto& c : clips) {
    if (c.name.empty()) ctx.Fail("a clip has no name");
    if (!names.insert(c.name).second) ctx.Fail("clip \"" + c.name + "\" is listed twice");
    if (!(c.length >= 0)) ctx.Fail("clip \"" + c.name + "\" has a negative length");
  }
  // Runs after all names are gathered, so a clip may name a next clip listed further down.
  auto known = [&](const std::string& clip, const std::string& what) {
    if (!names.count(clip)) ctx.Fail(what + " names no clip: \"" + clip + "\"");
  };
  if (!entry.empty()) known(entry, "entry");
  for (const auto& c : clips)
    if (!c.next.empty()) known(c.next, "next of clip \"" + c.name + "\"");
  for (const auto& e : events) {
    known(e.clip, "an event");
    if (!(e.time >= 0 && e.time <= 1)) ctx.Fail("event \"" + e.method + "\" of clip \"" + e.clip + "\" is not at a fraction 0..1");
    if (e.method.empty()) ctx.Fail("an event of clip \"" + e.clip + "\" names no method");
  }
  for (const auto& t : triggers) known(t.clip, "trigger \"" + t.trigger + "\"");
  for (const auto& i : integers) known(i.clip, "integer \"" + i.parameter + "\" = " + std::to_string(i.value));
}

double Animator::Now() const { return world().Clock().time; }

const AnimationClip* Animator::PlayingClip() {
  // Looked up again only when the clip or the controller's lists change: this
  // runs every frame for every animator.
  const auto& c = controller;
  // clipEvents_ points into controller.events, so a moved or resized list must force a rebuild.
  // Addresses and counts are compared, not contents.
  const bool same = cache_.generation == generation_ && cache_.clips == c.clips.data() && cache_.clipCount == c.clips.size() &&
                    cache_.events == c.events.data() && cache_.eventCount == c.events.size();
  if (same && (!cache_.clip || cache_.clip->name == current_)) return cache_.clip;
  cache_ = {generation_, c.clips.data(), c.clips.size(), c.events.data(), c.events.size(), c.FindClip(current_)};
  clipEvents_.clear();
  if (cache_.clip)
    for (const auto& e : c.events)
      if (e.clip == cache_.clip->name) clipEvents_.push_back(&e);
  return cache_.clip;
}

void Animator::Remember(std::deque<Fired>& list, std::map<std::string, int>& counts, Fired r) {
  // The count keeps the full total, while the list loses its oldest entry beyond kHistory.
  ++counts[r.name];
  list.push_back(std::move(r));
  if (list.size() > kHistory) list.pop_front();
}

void Animator::SetTrigger(const std::string& name) {
  // The first matching row wins and uses the trigger up at once. A name without a row stays set
  // for IsTriggerSet to report.
  for (const auto& t : controller.triggers) {
    if (t.trigger != name) continue;
    Remember(firedTriggers_, triggerCounts_, {Now(), name, t.clip});
    triggers_[name] = false;
    Play(t.clip);
    return;
  }
  Remember(firedTriggers_, triggerCounts_, {Now(), name, ""});
  triggers_[name] = true;
}

void Animator::ResetTrigger(const std::string& name) { triggers_[name] = false; }

bool Animator::IsTriggerSet(const std::string& name) const {
  auto it = triggers_.find(name);
  return it != triggers_.end() && it->second;
}

bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void Animator::SetInteger(const std::string& name, int value) {
  auto it = ints_.find(name);
  // Repeating a value does not restart its clip. The first set goes through even for 0, though
  // GetInteger already returned 0 for the unset name.
  if (it != ints_.end() && it->second == value) return;
  ints_[name] = value;
  for (const auto& i : controller.integers)
    if (i.parameter == name && i.value == value) {
      Play(i.clip);
      return;
    }
}

int Animator::GetInteger(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

float Animator::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.f : it->second;
}

void Animator::SetSpeed(float s) {
  // Time already run keeps the old rate; events for it fire at the next update.
  const double now = Now();
  // Banks clip seconds at the old rate: 0.1 s at speed 2 adds 0.2, which Advance later takes
  // without scaling it again. Time spent disabled is not banked.
  if (IsActiveAndEnabled()) carry_ += (now - lastUpdate_) * speed;
  lastUpdate_ = now;
  speed = std::max(0.f, s);
}

float Animator::ClipLength(const std::string& clip) const {
  const AnimationClip* c = controller.FindClip(clip);
  return c ? c->length : 0.f;
}

void Animator::Play(const std::string& clip) {
  // An unknown name leaves the current clip running as it was.
  if (!controller.FindClip(clip)) {
    world().GetLog().Warning("Animator on " + gameObject().Name() + ": no clip \"" + clip + "\"");
    return;
  }
  current_ = clip;
  clipTime_ = 0;
  carry_ = 0;
  lastUpdate_ = Now();
  // Lets an event at fraction 0 fire, but in the next Advance, not inside this call.
  atStart_ = true;
  holding_ = false;
  loops_ = 0;
  ++generation_;
}

double Animator::NormalizedTime() const {
  const AnimationClip* c = controller.FindClip(current_);
  if (!c) return 0;
  if (c->length <= 0) return 1;
  return std::clamp(clipTime_ / c->length, 0.0, 1.0);
}

int Animator::TriggerCount(const std::string& name) const {
  auto it = triggerCounts_.find(name);
  return it == triggerCounts_.end() ? 0 : it->second;
}

int Animator::EventCount(const std::string& method) const {
  auto it = eventCounts_.find(method);
  return it == eventCounts_.end() ? 0 : it->second;
}

void Animator::OnEnabled() {
  lastUpdate_ = Now();
  carry_ = 0;
  // The entry clip starts on the first enabling only, and not over a clip already chosen. Later
  // enablings resume at the old clipTime_, without the time spent disabled.
  if (!entered_) {
    entered_ = true;
    if (!controller.entry.empty() && current_.empty()) Play(controller.entry);
  }
}

void Animator::OnLateFrame() { Advance(); }

void Animator::Advance() {
  const double now = Now();
  double run = carry_ + std::max(0.0, now - lastUpdate_) * speed;
  carry_ = 0;
  lastUpdate_ = now;
  // An object on its way out keeps its late pass until the frame ends, but its
  // receivers are already gone: its clips play no more events.
  if (current_.empty() || holding_ || Destroyed()) return;

  std::vector<const AnimationEvent*> due;
  // Time left after the last pass is dropped: with a 0.001 s loop and a 0.1 s frame, 64 passes
  // cover 0.064 s.
  for (int pass = 0; pass < kMaxPassesPerFrame; ++pass) {
    const AnimationClip* clip = PlayingClip();
    if (!clip) return;
    const double length = clip->length;
    const double from = clipTime_;
    const double to = std::min(from + run, length);
    const bool first = atStart_;
    atStart_ = false;

    // Events of this pass between the last update and now, in time order.
    due.clear();
    for (const AnimationEvent* e : clipEvents_) {
      const double at = e->time * length;
      // The same tolerance at both ends stops an event firing twice. With at = 1, a pass ending at
      // 0.9999995 fires it, and the next one, starting there, does not.
      if ((first ? at >= 0 : at > from + kTimeEpsilon) && at <= to + kTimeEpsilon) due.push_back(e);
    }
    // Stable, so events at the same fraction fire in the controller's order.
    std::stable_sort(due.begin(), due.end(), [](auto* a, auto* b) { return a->time < b->time; });
    clipTime_ = to;
    const std::uint64_t gen = generation_;
    for (const AnimationEvent* e : due) {
      const std::string method = e->method, clipName = e->clip;  // the call may change the controller
      Remember(firedEvents_, eventCounts_, {Now(), method, clipName});
      if (CallMethod(gameObject(), method) == 0)
        world().GetLog().Error("Animation event \"" + method + "\" of clip \"" + clipName + "\" on " + gameObject().Name() +
                               " has no receiver");
      if (generation_ != gen || Destroyed()) return;  // the clip was replaced, or we were
    }

    // The remainder goes to the next pass: a 1 s loop at 0.9 with run 0.3 spends 0.1 reaching its
    // end, then restarts and stops at 0.2.
    run -= (to - from);
    if (to + kTimeEpsilon < length) return;  // mid-clip: done for this frame
    // The pass has ended.
    if (clip->loop) {
      // Leaving before atStart_ is set again means the events of such a loop fire once per start,
      // not every frame.
      if (length <= 0) return;  // a zero-length loop would spin: one pass a frame
      ++loops_;
      clipTime_ = 0;
      atStart_ = true;
    } else if (!clip->next.empty()) {
      current_ = clip->next;
      clipTime_ = 0;
      atStart_ = true;
      loops_ = 0;
      ++generation_;
    } else {
      // clipTime_ stays at the clip's end, so NormalizedTime remains 1 until another Play.
      holding_ = true;
      return;
    }
  }
}

}  // namespace engine

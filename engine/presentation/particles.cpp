/*
 * Derives an effect's state from timestamps on the game clock, without simulating particles. Play
 * records when the cycle began, Stop and Clear settle how long leftover particles count as alive,
 * and the queries compare those times with the present. Play, Stop, Clear and Restart run through
 * ForEach, which applies them to this system alone or to those found among the object's children.
 */
#include "engine/presentation/particles.h"

#include <algorithm>
#include <cmath>

namespace engine {

CASTLE_COMPONENT(ParticleSystem);

namespace {
constexpr double kTimeEpsilon = 1e-9;
}

double ParticleSystem::Now() const { return world().Clock().time; }

template <class Fn>
void ParticleSystem::ForEach(bool withChildren, Fn fn) {
  if (!withChildren) {
    fn(*this);
    return;
  }
  for (auto* p : gameObject().GetComponentsInChildren<ParticleSystem>(true)) fn(*p);
}

bool ParticleSystem::IsPlaying() const {
  if (!playing_ || !IsActiveAndEnabled()) return false;
  return looping || Now() + kTimeEpsilon < cycleStart_ + duration;
}

bool ParticleSystem::IsEmitting() const { return IsPlaying() && emission; }

bool ParticleSystem::IsAlive() const {
  if (!IsActiveAndEnabled()) return false;
  if (IsPlaying()) return true;
  double until = lingerUntil_;
  if (playing_ && !looping) {
    // The cycle ran out by itself: its last particles live their lifetime,
    // unless a clear came after the end.
    const double end = cycleStart_ + duration;
    // With duration 2 and lifetime 1, a cycle begun at 10 ends at 12 and is alive until 13. A
    // clear at 11 changes nothing here, as emission went on after it; one at 12.5 ends it.
    if (end > clearedAt_) until = std::max(until, end + startLifetime);
  }
  return Now() + kTimeEpsilon < until;
}

double ParticleSystem::Time() const {
  if (!playing_) return 0;
  const double t = Now() - cycleStart_;
  if (looping && duration > 0) return std::fmod(t, double(duration));
  return std::min(t, double(duration));
}

void ParticleSystem::Play(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) {
    if (!p.IsActiveAndEnabled() || p.IsPlaying()) return;  // playing already: nothing to start
    ++p.plays_;
    p.playing_ = true;
    p.prewarmed_ = p.prewarm && p.looping;
    // A prewarmed loop starts a full cycle in, as if it had been running.
    p.cycleStart_ = p.Now() - (p.prewarmed_ ? p.duration : 0);
  });
}

void ParticleSystem::Stop(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) {
    ++p.stops_;
    // Both branches read playing_, so it is reset only afterwards. The tail runs one lifetime from
    // now while emitting, or from the cycle's end if that has passed; max keeps a longer tail from
    // an earlier stop.
    if (p.IsEmitting()) p.lingerUntil_ = std::max(p.lingerUntil_, p.Now() + p.startLifetime);
    else if (p.playing_ && !p.IsPlaying() && p.cycleStart_ + p.duration > p.clearedAt_)
      p.lingerUntil_ = std::max(p.lingerUntil_, p.cycleStart_ + p.duration + p.startLifetime);
    p.playing_ = false;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) {
    ++p.clears_;
    // playing_ is left alone, so a running system goes on emitting after a clear.
    p.lingerUntil_ = -1;
    p.clearedAt_ = p.Now();
  });
}

void ParticleSystem::Restart(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& p) {
    p.Clear(false);
    // Play skips a system that is already playing, so the flag must drop first. Stop is not used,
    // as it would count a stop and leave a tail.
    p.playing_ = false;
    p.Play(false);
  });
}

void ParticleSystem::OnEnabled() {
  if (playOnEnable) Play(false);
}

void ParticleSystem::OnDisabled() {
  // Deactivation removes the effect outright.
  playing_ = false;
  // Without this, enabling again within the lifetime would report the old particles as alive.
  lingerUntil_ = -1;
}

}  // namespace engine

/*
 * Works out what is sounding from recorded start times and clip lengths, with no per-frame update.
 * Play keeps one start time for the clip, while PlayOneShot adds an end time to a list, so
 * one-shots can overlap the clip and each other. The queries compare those times with the present.
 * The free functions gather sources from child objects into groups of handles, which PlayRandom
 * and PlayAll then start.
 */
#include "engine/presentation/audio.h"

#include <algorithm>
#include <cmath>

namespace engine {

CASTLE_COMPONENT(AudioSource);

namespace {
constexpr double kTimeEpsilon = 1e-9;
}

double AudioSource::Now() const { return world().Clock().unscaledTime; }

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    // As a device does: a disabled source stays silent.
    world().GetLog().Warning("Audio source on " + gameObject().Name() + " is disabled and cannot play");
    return;
  }
  ++plays_;
  lastStart_ = Now();
  startedAt_ = Now();
  // A zero length still counts as a play, but playing_ stays false; otherwise a looping source
  // with no length would report as playing until stopped.
  playing_ = length > 0;
}

void AudioSource::PlayOneShot(float volumeScale) {
  if (!IsActiveAndEnabled()) {
    world().GetLog().Warning("Audio source on " + gameObject().Name() + " is disabled and cannot play");
    return;
  }
  ++oneShots_;
  lastStart_ = Now();
  const double now = Now();
  // Finished one-shots are dropped here, as the const queries only skip them. With length 0.4, one
  // fired at 10.0 ends at 10.4 and is erased by the next at 10.5.
  oneShotEnds_.erase(std::remove_if(oneShotEnds_.begin(), oneShotEnds_.end(), [&](double e) { return e <= now + kTimeEpsilon; }),
                     oneShotEnds_.end());
  if (length > 0 && volumeScale > 0) oneShotEnds_.push_back(now + length);
}

void AudioSource::Stop() {
  ++stops_;
  playing_ = false;
  oneShotEnds_.clear();
}

bool AudioSource::IsClipPlaying() const {
  if (!playing_) return false;
  // playing_ stays true after a non-looping clip runs out, so its end is decided here by time.
  return loop || Now() + kTimeEpsilon < startedAt_ + length;
}

int AudioSource::OneShotsPlaying() const {
  const double now = Now();
  return int(std::count_if(oneShotEnds_.begin(), oneShotEnds_.end(), [&](double e) { return now + kTimeEpsilon < e; }));
}

bool AudioSource::IsPlaying() const { return IsClipPlaying() || OneShotsPlaying() > 0; }

void AudioSource::SetVolume(float v) { volume = std::clamp(v, 0.f, 1.f); }

double AudioSource::PlayTime() const {
  if (!IsClipPlaying()) return 0;
  const double t = Now() - startedAt_;
  // A loop of 0.4 s started 1.0 s ago is 0.2 s into its pass.
  return loop && length > 0 ? std::fmod(t, double(length)) : t;
}

void AudioSource::OnEnabled() {
  if (playOnEnable) Play();
}

void AudioSource::OnDisabled() {
  // Silenced with its object; not counted as a Stop call.
  playing_ = false;
  oneShotEnds_.clear();
}

Handle<AudioSource> SourceOnChild(const GameObject& parent, std::size_t index) {
  GameObject* child = parent.Child(index);
  return Handle<AudioSource>(child ? child->GetComponent<AudioSource>() : nullptr);
}

std::vector<Handle<AudioSource>> SourcesOnChildren(const GameObject& parent) {
  std::vector<Handle<AudioSource>> out;
  for (GameObject* child : parent.Children())
    if (auto* s = child->GetComponent<AudioSource>()) out.emplace_back(s);
  return out;
}

std::vector<Handle<AudioSource>> SourcesOnChildrenOf(const GameObject& parent, std::size_t index) {
  const GameObject* group = parent.Child(index);
  return group ? SourcesOnChildren(*group) : std::vector<Handle<AudioSource>>{};
}

AudioSource* PlayRandom(const std::vector<Handle<AudioSource>>& group, Random& random) {
  if (group.empty()) return nullptr;
  AudioSource* s = group[std::size_t(random.Range(0, int(group.size())))].Get();
  if (s) s->Play();
  // Returned even when the source is disabled and Play refused; also null when the picked handle
  // no longer resolves.
  return s;
}

void PlayAll(const std::vector<Handle<AudioSource>>& group) {
  for (auto& h : group)
    if (auto* s = h.Get()) s->Play();
}

}  // namespace engine

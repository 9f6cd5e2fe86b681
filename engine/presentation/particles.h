#pragma once
// Particle system stand-in: play state, emission and the life of the
// particles already out, timed on game time.
//
// Template data: {"type": "ParticleSystem", "duration": 2, "looping": false,
//                 "startLifetime": 1, "prewarm": false, "playOnEnable": true, "emission": true}
//
// A system plays for `duration` (for ever when looping) and is alive while it
// plays or while particles it emitted may still live (`startLifetime` after
// emission stopped). Stop ends emission and lets particles die; Clear removes
// them at once. Prewarm starts a looping system as if it had run a full cycle.

#include <string>

#include "engine/reflect.h"
#include "engine/world.h"

namespace engine {

class ParticleSystem : public Component {
 public:
  float duration = 1;       ///< Seconds of one cycle. [Limit: >= 0]
  bool looping = false;
  float startLifetime = 1;  ///< Seconds a particle lives. [Limit: >= 0]
  bool prewarm = false;
  bool playOnEnable = true;
  bool emission = true;     ///< Emission module on.

  static void Fields(FieldList<ParticleSystem>& f) {
    f("duration", &ParticleSystem::duration)("looping", &ParticleSystem::looping)("startLifetime", &ParticleSystem::startLifetime)(
        "prewarm", &ParticleSystem::prewarm)("playOnEnable", &ParticleSystem::playOnEnable)("emission", &ParticleSystem::emission);
  }

  /// Starts (or resumes emitting); a stopped system starts a new cycle. With
  /// children, the child systems below it play too.
  void Play(bool withChildren = true);
  /// Ends emission; emitted particles live out their lifetime.
  void Stop(bool withChildren = true);
  /// Removes every particle; play state is kept.
  void Clear(bool withChildren = true);
  /// Clear, then play a new cycle from time 0.
  void Restart(bool withChildren = true);
  void SetEmission(bool on) { emission = on; }
  bool EmissionEnabled() const { return emission; }
  void SetPrewarm(bool on) { prewarm = on; }

  /// Within a cycle that has not ended (looping ones until stopped).
  bool IsPlaying() const;
  /// Playing with emission on.
  bool IsEmitting() const;
  /// Playing, or particles may still be out.
  bool IsAlive() const;
  /// Seconds into the current cycle.
  double Time() const;
  float Duration() const { return duration; }
  /// The last play started prewarmed.
  bool StartedPrewarmed() const { return prewarmed_; }

  int PlayCount() const { return plays_; }
  int ClearCount() const { return clears_; }
  int StopCount() const { return stops_; }

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  template <class Fn> void ForEach(bool withChildren, Fn fn);
  double Now() const;
  bool playing_ = false;
  double cycleStart_ = 0;
  double lingerUntil_ = -1;     ///< Game time the last particle of a stopped system dies.
  double clearedAt_ = -1;       ///< Game time of the last clear.
  bool prewarmed_ = false;
  int plays_ = 0, clears_ = 0, stops_ = 0;
};

}  // namespace engine

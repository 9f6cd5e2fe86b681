#pragma once
// Audio source stand-in: plays are recorded and timed by the clip's length,
// so "is it playing" answers as a device would. Nothing needs a sound card.
//
// Template data: {"type": "AudioSource", "clip": "Step", "length": 0.4,
//                 "volume": 0.8, "loop": false, "playOnEnable": false}
//
// Audio runs on unscaled time, as sound keeps playing while the game is paused.
// Sound sets find their sources by child index (`SourceOnChild`,
// `SourcesOnChildren`), the layout their templates fix.

#include <string>
#include <vector>

#include "engine/reflect.h"
#include "engine/world.h"

namespace engine {

class AudioSource : public Component {
 public:
  std::string clip;        ///< Clip name, for records and a front end.
  float length = 1;        ///< Clip length in seconds. [Limit: >= 0; 0 plays nothing]
  float volume = 1;        ///< [Limit: 0..1]
  bool loop = false;       ///< Plays until stopped.
  bool playOnEnable = false;

  static void Fields(FieldList<AudioSource>& f) {
    f("clip", &AudioSource::clip)("length", &AudioSource::length)("volume", &AudioSource::volume)("loop", &AudioSource::loop)(
        "playOnEnable", &AudioSource::playOnEnable);
  }

  /// Plays the clip from its start, restarting it when it plays already.
  void Play();
  /// Plays the clip once more beside whatever plays (one-shots overlap and
  /// are not looped); volumeScale multiplies the source's volume.
  void PlayOneShot(float volumeScale = 1);
  /// Stops the clip and every one-shot.
  void Stop();
  /// The clip or a one-shot is sounding.
  bool IsPlaying() const;
  /// The clip itself (not a one-shot) is sounding.
  bool IsClipPlaying() const;
  /// One-shots still sounding.
  int OneShotsPlaying() const;
  float Volume() const { return volume; }
  void SetVolume(float v);
  /// Seconds into the clip's current play; 0 when it does not play.
  double PlayTime() const;

  // Records.
  int PlayCount() const { return plays_; }
  int OneShotCount() const { return oneShots_; }
  int StopCount() const { return stops_; }
  /// Unscaled time of the last Play or one-shot; negative before any.
  double LastStartTime() const { return lastStart_; }

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  double Now() const;
  bool playing_ = false;
  double startedAt_ = 0;
  std::vector<double> oneShotEnds_;  ///< Unscaled end times of sounding one-shots.
  int plays_ = 0, oneShots_ = 0, stops_ = 0;
  double lastStart_ = -1;
};

/// The audio source on a child of `parent` (by index), or null.
Handle<AudioSource> SourceOnChild(const GameObject& parent, std::size_t index);
/// The audio sources on the children of `parent`, in child order; children
/// without one are passed over.
std::vector<Handle<AudioSource>> SourcesOnChildren(const GameObject& parent);
/// The same for the children of `parent`'s child `index`: a sound set's
/// group; none without that child.
std::vector<Handle<AudioSource>> SourcesOnChildrenOf(const GameObject& parent, std::size_t index);
/// Plays one source of a group picked uniformly with the world's random
/// source; returns it, or null for an empty group.
AudioSource* PlayRandom(const std::vector<Handle<AudioSource>>& group, Random& random);
/// Plays every source of a group.
void PlayAll(const std::vector<Handle<AudioSource>>& group);

}  // namespace engine

#pragma once
// View animation stand-in: a canvas element's tween animation with a
// progress from 0 (start) to 1 (end), played forward or backward and
// reporting each arrival at an end. A window's open/close animation is one.
//
// Template data: {"type": "ViewAnimation", "duration": 0.35, "ease": 0}
//
// The arrival is reported at the first update after it (never inside the
// call that started the play), so a play that starts at its end still
// reports once, one frame later. Updates run once a frame, after the frame's
// per-frame calls, on unscaled time as screens do.

#include <functional>

#include "engine/observable.h"
#include "engine/presentation/tween.h"
#include "engine/reflect.h"

namespace engine {

class ViewAnimation : public Component {
 public:
  float duration = 0.3f;        ///< Seconds from start to end. [Limit: >= 0]
  Ease ease = Ease::Linear;     ///< As a number of engine::Ease.

  static void Fields(FieldList<ViewAnimation>& f) { f("duration", &ViewAnimation::duration)("ease", &ViewAnimation::ease); }

  /// Restarts from the start and plays to the end; onDone (if given) runs
  /// once on arrival, after Finished.
  void PlayForward(std::function<void()> onDone = nullptr);
  /// Plays from where it stands back to the start; onDone as above.
  void PlayBackward(std::function<void()> onDone = nullptr);
  /// Back to the start at once, stopped; reports nothing (a pending onDone is dropped).
  void Rewind();
  /// Stops where it stands; reports nothing (a pending onDone is dropped).
  void Stop();

  bool IsPlaying() const { return direction_ != 0; }
  bool PlayingForward() const { return direction_ > 0; }
  /// 0..1, before easing.
  float Progress() const { return progress_; }
  /// The eased progress a view would show.
  float Value() const { return Evaluate(ease, progress_); }
  float Duration() const { return duration; }

  /// Called with true on reaching the end, false on reaching the start.
  Event<bool> Finished;
  /// Plays that reached an end.
  int FinishCount() const { return finishes_; }

  void OnEnabled() override;
  void OnLateFrame() override;

 private:
  double Now() const;
  float progress_ = 0;
  int direction_ = 0;       ///< +1 forward, -1 backward, 0 stopped.
  double lastUpdate_ = 0;
  int finishes_ = 0;
  std::function<void()> onDone_;
};

/// Adds to `target` a component of the same class as `source` with the same
/// field values (a field-by-field copy through the reflection table).
/// References to objects keep pointing where the source's point. Null when
/// the class is not registered.
Component* CopyComponent(const Component& source, GameObject& target);

}  // namespace engine

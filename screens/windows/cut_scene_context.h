#pragma once
// The quest cut scene: the screen fades to black, the dialogue is shown, and
// the screen fades back. The caller's two actions run at the black moments
// (in: switch to the scene's camera; out: switch back), each exactly once per
// scene. Without an OK button the dialogue goes by itself Duration seconds
// after Open; with one it waits for the press.
//
// The view plays two clips: the fade (OpenClose on IsOpened, its ends call
// OpenAnimOver) and the dialogue (OpenClose on ShowCutscene, its ends call
// OnCutSceneAnimOver). The fade clip's object lends its animation as
// FadeAnim (an AnimationSource), whose duration times the black moments.
//
// Phases: closed; fading in (the show action at mid-fade); showing; the
// dialogue playing out; fading out (the hide action at mid-fade); closed.

#include <functional>
#include <string>

#include "engine/handle.h"
#include "engine/presentation/view_animation.h"
#include "screens/window_context.h"

namespace screens {

/// A cut scene as the quests ask for it; empty actions are skipped.
struct CutSceneDto {
  std::string DialogText;
  std::function<void()> OnShowFaded;  ///< At the black moment on the way in.
  std::function<void()> OnHideFaded;  ///< At the black moment on the way out.
  std::function<void()> OnOk;         ///< Present: an OK button ends the scene.
  float Duration = 0;                 ///< Seconds the dialogue stays without an OK button.
};

class CutSceneContext final : public BaseWindowContext {
 public:
  static constexpr const char* kClassName = "CutSceneContext";

  explicit CutSceneContext(engine::World& world);
  ~CutSceneContext() override;

  static CutSceneContext* I(const engine::World& world) { return world.Instance<CutSceneContext>(); }

  engine::Bound<bool> ShowCutscene{*this, "ShowCutscene"};
  engine::Bound<std::string> DialogText{*this, "DialogText"};
  engine::Bound<engine::Handle<engine::ViewAnimation>> FadeAnim{*this, "FadeAnim"};
  engine::Bound<bool> IsOkBtn{*this, "IsOkBtn"};

  /// Starts a scene; one still running is taken over (its pending steps dropped).
  void Open(CutSceneDto dto);
  /// The OK button: ends the dialogue and runs OnOk (ignored while no dialogue with OK is shown).
  void OkCommand();
  /// The dialogue clip reached an end: once it has played out, the fade back starts.
  void OnCutSceneAnimOver();
  /// The view says the screen is black: the action of the phase, unless it ran already.
  void OnFaded();

  /// Seconds of the view's fade clip (0 when the view supplied none).
  float FadeSeconds() const;

 protected:
  void OnOpened() override;

 private:
  engine::Routine AfterSeconds(double seconds, std::function<void()> step);
  void RunShow();
  void RunHide();
  void DurationOver();
  /// Both dialogue and its clip are done: the fade back, with the hide action at its black moment.
  void BeginClosing();
  void StopSteps();

  CutSceneDto current_;
  bool showRan_ = false;
  bool hideRan_ = false;
  bool durationOver_ = false;
  bool opened_ = false;   ///< The fade-in clip ended for this scene.
  bool closing_ = false;  ///< The fade back started.
  engine::RoutineHandle durationStep_, showStep_, hideStep_;
};

}  // namespace screens

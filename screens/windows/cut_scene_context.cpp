#include "screens/windows/cut_scene_context.h"

#include "engine/binding/registry.h"
#include "engine/world.h"

namespace screens {

CASTLE_CONTEXT(CutSceneContext);

CutSceneContext::CutSceneContext(engine::World& world) : BaseWindowContext(world, kClassName, WindowKind::Animated) {
  PublishInstance(this);
  AddCommand("OkCommand", &CutSceneContext::OkCommand);
  AddCommand("OnCutSceneAnimOver", &CutSceneContext::OnCutSceneAnimOver);
  AddCommand("OnFaded", &CutSceneContext::OnFaded);
}

CutSceneContext::~CutSceneContext() {
  EndScreen();
  world().ClearInstance<CutSceneContext>(this);
}

float CutSceneContext::FadeSeconds() const {
  const auto* fade = FadeAnim.Get().Get();
  return fade ? fade->Duration() : 0.0f;
}

void CutSceneContext::Open(CutSceneDto dto) {
  StopSteps();
  // The scene taken over still gets its way out (its camera back), once.
  if (showRan_) RunHide();
  const bool alreadyOpen = IsOpened && opened_;
  current_ = std::move(dto);
  showRan_ = hideRan_ = durationOver_ = closing_ = false;
  opened_ = alreadyOpen;
  if (!FadeAnim.Get().Get())
    world().GetLog().Warning("CutSceneContext: the view supplies no FadeAnim; the black moments come at once");
  const double half = FadeSeconds() / 2.0;

  IsOkBtn = bool(current_.OnOk);
  if (!current_.OnOk)
    durationStep_ = StartRoutine(AfterSeconds(current_.Duration, [this] { DurationOver(); }), "CutSceneContext.Duration");
  DialogText = current_.DialogText;
  OpenWindow();
  showStep_ = StartRoutine(AfterSeconds(half, [this] { RunShow(); }), "CutSceneContext.ShowFaded");
  // A scene taken over while its dialogue is up gets no second fade-in end.
  if (alreadyOpen) ShowCutscene = true;
}

void CutSceneContext::OnOpened() {
  opened_ = true;
  // A duration shorter than the fade-in is over before the dialogue could
  // show: its clip will never report, so the fade back starts here.
  if (!current_.OnOk && durationOver_) {
    BeginClosing();
    return;
  }
  ShowCutscene = true;
}

void CutSceneContext::DurationOver() {
  durationOver_ = true;
  ShowCutscene = false;
}

void CutSceneContext::OkCommand() {
  if (!IsOkBtn || !ShowCutscene || closing_) return;
  ShowCutscene = false;
  if (current_.OnOk) current_.OnOk();
}

void CutSceneContext::OnCutSceneAnimOver() {
  // The clip reports both ends; only the end after the dialogue went counts.
  if (ShowCutscene || !IsOpened || !opened_ || closing_) return;
  BeginClosing();
}

void CutSceneContext::BeginClosing() {
  closing_ = true;
  StopRoutine(hideStep_);
  hideStep_ = StartRoutine(AfterSeconds(FadeSeconds() / 2.0, [this] { RunHide(); }), "CutSceneContext.HideFaded");
  CloseWindow();
}

void CutSceneContext::OnFaded() {
  if (!IsEnabled) return;
  // Fading in (or shown): the way in; fading back: the way out.
  if (IsOpened)
    RunShow();
  else
    RunHide();
}

void CutSceneContext::RunShow() {
  if (showRan_) return;
  showRan_ = true;
  if (current_.OnShowFaded) current_.OnShowFaded();
}

void CutSceneContext::RunHide() {
  if (hideRan_) return;
  hideRan_ = true;
  if (current_.OnHideFaded) current_.OnHideFaded();
}

engine::Routine CutSceneContext::AfterSeconds(double seconds, std::function<void()> step) {
  co_await engine::Wait(seconds);
  step();
}

void CutSceneContext::StopSteps() {
  StopRoutine(durationStep_);
  StopRoutine(showStep_);
  StopRoutine(hideStep_);
}

}  // namespace screens

/*
 * Turns each change of the day's mode into a timed banner and into the music, HUD state and intro
 * that go with it. StartGame subscribes to the day cycle; from then on OnModeChanged picks the
 * look, stores the tip terms and schedules the opening and the close. Preparation takes a detour:
 * its banner waits for StartPrepareModeAnnounce. The rest happens in OnOpened, which reads the
 * stored terms and starts the timers for the tips and the army button.
 */
#include "screens/flow/mode_change_context.h"

#include <string>

#include "core/config/game_data.h"
#include "core/flow/main_game_controller.h"
#include "core/flow/mode_changer.h"
#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "core/saves/game_starter.h"
#include "core/saves/saves_manager.h"
#include "core/sound/audio_manager.h"
#include "engine/binding/registry.h"
#include "engine/localisation/localisation.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"
#include "screens/partners.h"

namespace screens {

CASTLE_CONTEXT(ModeChangeContext);

namespace {

std::string Translate(engine::World& world, const std::string& term) {
  return world.System<engine::Localisation>().Translate(term);
}

}  // namespace

ModeTipItemContext::ModeTipItemContext(engine::World& world) : BindingContext(world, kClassName, engine::ContextRole::Item) {
  AddCommand("TipSound", &ModeTipItemContext::TipSound);
}

void ModeTipItemContext::TipSound() {
  if (auto* audio = core::AudioManager::I(world())) audio->TipSound();
}

ModeChangeContext::ModeChangeContext(engine::World& world) : BaseWindowContext(world, kClassName, WindowKind::Animated) {
  PublishInstance(this);
}

ModeChangeContext::~ModeChangeContext() { EndScreen(); }

// The order matters: the subscription at the end runs OnModeChanged before it returns, so the
// other screens have their first values and the tip lines exist by then. Call it once, since each
// call subscribes again; only the tip list is guarded against growing past three.
void ModeChangeContext::StartGame() {
  auto& day = core::MainGameController::Of(world());
  Mode = day.GameMode.Get();
  InitOtherScreens();
  if (Tips.Empty())
    for (std::size_t i = 0; i < kTipItems; ++i) Tips.Emplace(world());
  // The observation hands over the current mode at once.
  Keep(day.GameMode.Subscribe([this](const core::GameMode& m) { OnModeChanged(m); }));
}

void ModeChangeContext::InitOtherScreens() {
  auto& w = world();
  for (const char* name : {core::screens::kBarracksWindowContext, core::screens::kArmyManagementWidowContext})
    if (auto* screen = core::screens::FindAs<IInitValues>(w, name)) screen->InitValues();
  for (auto* labels : w.FindObjectsOfType<IInitValues>()) labels->InitValues();
}

namespace {
/// What the banner shows of a mode: its name's term, its colours, its tips.
struct ModeLook {
  const char* term;
  core::Colour core::ModeSettings::*colour;
  core::Colour core::ModeSettings::*gradient;
  std::vector<std::string> core::ModeSettings::*tips;
};
// Pointers to members let OnModeChanged read colours and tips the same way for each mode. Peace
// shares the final return with any value outside the enum, so the caller has to turn unknown modes
// away first.
ModeLook LookOf(core::GameMode mode) {
  using S = core::ModeSettings;
  switch (mode) {
    case core::GameMode::War: return {"War", &S::WarModeColor, &S::WarModeGradientColor, &S::WarTips};
    case core::GameMode::Preparation: return {"Prepare", &S::PrepModeColor, &S::PrepModeGradientColor, &S::PrepTips};
    case core::GameMode::Peace: break;
  }
  return {"Peace", &S::PeaceModeColor, &S::PeaceModeGradientColor, &S::PeaceTips};
}
}  // namespace

void ModeChangeContext::OnModeChanged(core::GameMode mode) {
  auto& w = world();
  Mode = mode;
  // Cleared before the mode is checked: an unknown mode leaves all three flags false, while the
  // text, colours and tips stay those of the mode before.
  IsPeace = false;
  IsPrep = false;
  IsWar = false;
  // A mode the day cycle does not have takes nobody's look, music or banner.
  if (mode != core::GameMode::Peace && mode != core::GameMode::Preparation && mode != core::GameMode::War) {
    w.GetLog().Warning("ModeChangeContext: no look for mode " + std::to_string(int(mode)));
    return;
  }
  const auto& settings = core::GameData::Data(w).ModeSettings;
  const ModeLook look = LookOf(mode);
  ModeText = Translate(w, look.term);
  if (auto* hud = MainUIContext::I(w)) hud->SetMode(mode);
  ModeColor = settings.*look.colour;
  ModeGradientColor = settings.*look.gradient;
  // Kept until the banner has opened, over a second later. A further mode change in between
  // replaces them, and the opening then shows the newer tips.
  tipTerms_ = settings.*look.tips;
  // What each mode starts, in its order.
  auto* audio = core::AudioManager::I(w);
  switch (mode) {
    case core::GameMode::War:
      ScheduleAnnouncement();
      IsWar = true;
      if (audio) audio->StartWarMode();
      break;
    case core::GameMode::Preparation:
      // The intro comes first; its end announces preparation.
      if (auto* starter = core::GameStarter::I(w)) starter->StartPrepareModeCamera();
      if (audio) audio->StartPrepareMode();
      break;
    case core::GameMode::Peace: {
      ScheduleAnnouncement();
      IsPeace = true;
      // The peace tip needs a saves manager that reports part 3 as completed; without a manager no
      // tip is asked for.
      const auto* saves = core::SavesManager::I(w);
      if (saves && saves->IsTutorialPart3Completed())
        if (auto* starter = core::GameStarter::I(w)) starter->ShowTipAtPeaceMode();
      if (audio) audio->StartPeaceMode();
      break;
    }
  }
}

// IsPrep is set here and not in OnModeChanged, so during the intro none of the three flags is
// true.
void ModeChangeContext::StartPrepareModeAnnounce() {
  ScheduleAnnouncement();
  IsPrep = true;
}

// Both delays count from this call, not one from the other: with the default values the banner is
// told to open at 1 s and to close at 7 s, which leaves 6 s for the clip and the tips.
void ModeChangeContext::ScheduleAnnouncement() {
  After(kOpenDelay, [this] { OpenWindow(); }, "ModeChangeContext.Open");
  After(sceneLength, [this] { CloseWindow(); }, "ModeChangeContext.Close");
}

void ModeChangeContext::OnOpened() {
  // One gong and one round of tips per opening, however many views report its end.
  if (openedTold_) return;
  openedTold_ = true;
  auto& w = world();
  if (auto* audio = core::AudioManager::I(w)) audio->GongSound();
  // The shorter list decides: five terms fill the three lines, while two terms leave the third
  // line closed.
  const std::size_t shown = std::min(tipTerms_.size(), Tips.Size());
  for (std::size_t i = 0; i < shown; ++i) {
    ModeTipItemContext* tip = &Tips[i];
    tip->Text = Translate(w, tipTerms_[i]);
    After(double(i) + 1, [tip] { tip->IsOpened = true; }, "ModeChangeContext.Tip");
    After(double(i) + 1 + kTipSoundDelay, [tip] { tip->TipSound(); }, "ModeChangeContext.TipSound");
  }
  using Modes = core::ModeChanger::Modes;
  // The mode is read as the banner finishes opening, not when the button's timer fires, so a
  // change during those six seconds does not alter the decision.
  const Modes now = core::ModeChanger::CurrentMode(w);
  // In peace the button stays; during the tutorial's war the tutorial gives
  // it; before the world has a mode there is nothing to give back.
  if (now != Modes::PREPARE && !(now == Modes::WAR && TutorialCompleted())) return;
  After(kArmyButtonDelay, [this] {
    if (auto* hud = MainUIContext::I(world())) hud->IsArmyManagmentButton = true;
  }, "ModeChangeContext.ArmyButton");
}

// Lines are hidden again so that the next opening can bring them in one by one.
void ModeChangeContext::OnClosed() {
  for (auto& tip : Tips) tip->IsOpened = false;
}

bool ModeChangeContext::TutorialCompleted() const {
  if (const auto* saves = core::SavesManager::I(world())) return saves->IsTutorialCompleted();
  return core::IsTutorialCompleted(world());
}

void ModeChangeContext::After(double seconds, std::function<void()> step, const char* name) {
  StartRoutine(Delayed(seconds, std::move(step)), name);
}

// The step is taken by value because the coroutine outlives the call that made it: a reference
// would dangle after the wait.
engine::Routine ModeChangeContext::Delayed(double seconds, std::function<void()> step) {
  co_await engine::Wait(seconds);
  step();
}

}  // namespace screens

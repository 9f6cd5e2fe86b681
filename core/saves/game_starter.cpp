/*
 * Switches the world from the start screen to play, and runs the timed intro and the delayed
 * notices as routines. StartGame does its work in one pass, while StartPrepareModeCamera keeps its
 * routine in intro_, so that a restart or SkipCutScene can stop it. The full intro and the skipped
 * one both end in AfterIntro, which goes on to the mode banner or the tutorial. The notice
 * routines are started without keeping a handle.
 */
#include "core/saves/game_starter.h"

#include "core/flow/level_locks.h"
#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "core/partners.h"
#include "core/saves/saves_manager.h"
#include "engine/localisation/localisation.h"

namespace core {

CASTLE_COMPONENT(GameStarter);
CASTLE_COMPONENT(DeveloperTestingMode);

namespace {

// Does nothing when the handle gives no object, so a camera left unset on the component is simply
// skipped.
void Show(const engine::Handle<engine::GameObject>& object, bool on) {
  if (auto* o = object.Get()) o->SetActive(on);
}

std::string Translate(engine::World& world, const std::string& term) {
  return world.System<engine::Localisation>().Translate(term);
}

void ShowNotice(engine::World& world, const std::string& titleTerm, const std::string& textTerm) {
  if (auto* hud = screens::FindAs<IHudNotices>(world, screens::kMainUIContext))
    hud->ShowSmallNotificationWithTitle(false, Translate(world, titleTerm), Translate(world, textTerm), "");
}

}  // namespace

void GameStarter::OnCreated() { world().SetInstance<GameStarter>(this); }
void GameStarter::OnDestroyed() { world().ClearInstance<GameStarter>(this); }

// Asks the saves component while there is one, and otherwise falls back to the free function that
// takes the world.
bool GameStarter::TutorialDone() const {
  if (const auto* saves = SavesManager::I(world())) return saves->IsTutorialCompleted();
  return IsTutorialCompleted(world());
}

void GameStarter::StartGame() {
  Show(_startCamera, false);
  Show(_mainCamera, true);
  screens::Invoke(world(), screens::kStartUIContext, "CloseWindowCommand");
  screens::SetBool(world(), screens::kMainUIContext, "IsEnabled", true);
  if (auto* locks = LocksByLevel::I(world())) locks->CheckLevelUnlocks();
  if (auto* banner = screens::FindAs<IModeBanner>(world(), screens::kModeChangeContext)) banner->StartGame();
}

void GameStarter::StartPrepareModeCamera() {
  // An older intro left running would hide the HUD again in the middle of play.
  StopRoutine(intro_);
  intro_ = StartRoutine(Intro(), "PrepareModeIntro");
}

// Counted from the start, the HUD goes at 2 s, the text shows from 5 s to 9 s, the close button
// from 9 s to 14 s, and the HUD returns at 14 s.
engine::Routine GameStarter::Intro() {
  auto& w = world();
  co_await engine::Wait(kIntroDelay);
  screens::SetBool(w, screens::kMainUIContext, "IsEnabled", false);
  screens::SetBool(w, screens::kSimpleCutSceneContext, "IsEnabled", true);
  Show(_prepareModeStartCamera, true);
  co_await engine::Wait(kIntroCameraTime);
  screens::SetString(w, screens::kSimpleCutSceneContext, "TutorialNotificationText", Translate(w, "TutorialText1"));
  screens::SetBool(w, screens::kSimpleCutSceneContext, "IsTutorialNotificationActive", true);
  co_await engine::Wait(kIntroTextTime);
  screens::SetBool(w, screens::kSimpleCutSceneContext, "IsTutorialNotificationActive", false);
  screens::SetBool(w, screens::kSimpleCutSceneContext, "IsCloseButton", true);
  co_await engine::Wait(kIntroCloseButtonTime);
  screens::SetBool(w, screens::kMainUIContext, "IsEnabled", true);
  screens::SetBool(w, screens::kSimpleCutSceneContext, "IsEnabled", false);
  Show(_prepareModeStartCamera, false);
  screens::SetBool(w, screens::kSimpleCutSceneContext, "IsCloseButton", false);
  // Passes false because the saving notice is decided just below, by the wave number; true could
  // start it twice.
  AfterIntro(false);
  // Wave 0 is the tutorial's first wave, which is not saved.
  const auto* spawner = w.FindObjectOfType<IWaveSpawner>();
  if (spawner && spawner->WaveNumber() != 0) StartRoutine(SavingNotice(), "SavingNotice");
}

// The intro may be stopped at any of its waits, so everything it could have switched on is put
// back here, whether or not it got that far.
void GameStarter::SkipCutScene() {
  StopRoutine(intro_);
  intro_ = {};
  auto& w = world();
  Show(_prepareModeStartCamera, false);
  screens::SetBool(w, screens::kMainUIContext, "IsEnabled", true);
  screens::SetBool(w, screens::kSimpleCutSceneContext, "IsEnabled", false);
  screens::SetBool(w, screens::kSimpleCutSceneContext, "IsTutorialNotificationActive", false);
  screens::SetBool(w, screens::kSimpleCutSceneContext, "IsCloseButton", false);
  AfterIntro(true);
}

// The flag counts only once the tutorial is done. During the tutorial no notice starts from here,
// and without a tutorial controller nothing happens.
void GameStarter::AfterIntro(bool savingNotice) {
  if (TutorialDone()) {
    if (auto* banner = screens::FindAs<IModeBanner>(world(), screens::kModeChangeContext))
      banner->StartPrepareModeAnnounce();
    if (savingNotice) StartRoutine(SavingNotice(), "SavingNotice");
  } else if (auto* tutorial = world().Instance<ITutorialController>()) {
    tutorial->TutorialStep2();
  }
}

engine::Routine GameStarter::SavingNotice() {
  co_await engine::Wait(kNoticeDelay);
  ShowNotice(world(), "Saving!", "Saving Info");
}

void GameStarter::ShowTipAtPeaceMode() { StartRoutine(TipNotice(), "TipNotice"); }

engine::Routine GameStarter::TipNotice() {
  co_await engine::Wait(kNoticeDelay);
  // The range leaves out its upper end, hence the + 1: Range(1, 5) draws 1 to 4.
  const int n = world().CosmeticRng().Range(1, kTipCount + 1);
  ShowNotice(world(), "Tip", "Tip" + std::to_string(n));
}

}  // namespace core

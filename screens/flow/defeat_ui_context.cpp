/*
 * Shows why a battle was lost and hands the replay press on to the wave spawner. Opening and
 * replaying share IsEnabled as their gate: OpenWindowCommand sets it, and ReplayBattleCommand acts
 * only while it is set. The window is published under two types, so battle code can open it
 * through battle::IDefeatScreen without knowing this class.
 */
#include "screens/flow/defeat_ui_context.h"

#include "core/sound/audio_manager.h"
#include "engine/binding/registry.h"
#include "engine/localisation/localisation.h"
#include "war/waves/new_wave_spawner.h"

namespace screens {

CASTLE_CONTEXT(DefeatUIContext);

DefeatUIContext::DefeatUIContext(engine::World& world) : BaseWindowContext(world, kClassName, WindowKind::Immediate) {
  PublishInstance(this);
  PublishInstance<battle::IDefeatScreen>(this);
  AddCommand("OpenWindowCommand", &DefeatUIContext::OpenWindowCommand);
  AddCommand("CloseWindowCommand", &DefeatUIContext::CloseWindowCommand);
  AddCommand("ReplayBattleCommand", &DefeatUIContext::ReplayBattleCommand);
}

DefeatUIContext::~DefeatUIContext() {
  EndScreen();
  world().ClearInstance<battle::IDefeatScreen>(this);
  world().ClearInstance<DefeatUIContext>(this);
}

// The replay check stands before the sound, so a refused defeat is silent as well. A case of 3
// after a case of 2 still plays the sound and opens the window, with CaseNum() staying 2.
void DefeatUIContext::OpenWindowCommand(int caseNum) {
  auto& w = world();
  // The lost wave is already being replayed: a late fall of it opens nothing,
  // or its button would replay the wave a second time.
  if (auto* spawner = w.FindObjectOfType<war::NewWaveSpawner>(); spawner && spawner->Replaying()) {
    w.GetLog().Info("DefeatUIContext: a defeat during the replay is not shown");
    return;
  }
  if (auto* audio = core::AudioManager::I(w)) audio->DefeatSound();
  const auto& words = w.System<engine::Localisation>();
  if (caseNum == 2) {
    DefeatDetailsText = words.Translate(kPrincessFellTerm);
    caseNum_ = 2;
  } else if (caseNum == 1) {
    DefeatDetailsText = words.Translate(kHeroFellTerm);
    caseNum_ = 1;
  }
  IsEnabled = true;
}

void DefeatUIContext::CloseWindowCommand() { IsEnabled = false; }

void DefeatUIContext::ReplayBattleCommand() {
  auto& w = world();
  if (!IsEnabled) {
    w.GetLog().Info("DefeatUIContext: replay pressed while the window is hidden");
    return;
  }
  if (auto* audio = core::AudioManager::I(w)) {
    audio->StopDefeatSound();
    audio->ClickButton();
  }
  // Cleared before the restart, so a second press meets the guard above. With no spawner the
  // window still closes and only the warning is left.
  IsEnabled = false;
  if (auto* spawner = w.FindObjectOfType<war::NewWaveSpawner>()) spawner->RestartFromPrepareMode();
  else w.GetLog().Warning("DefeatUIContext: no wave spawner to replay the wave");
}

}  // namespace screens

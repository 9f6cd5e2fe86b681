/*
 * Shows one page about the world's current mode and takes turns with the HUD on screen. Opening
 * picks the page before the window is enabled; closing brings the HUD back and may move the
 * tutorial on. The skip path hands over to the confirmation window instead and leaves the tutorial
 * flag as it is. The other screens and controllers are looked up at each use and passed over when
 * absent.
 */
#include "screens/windows/modes_info_ui_context.h"

#include "core/partners.h"
#include "core/sound/audio_manager.h"
#include "engine/binding/registry.h"
#include "engine/localisation/localisation.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/are_you_sure_ui_context.h"

namespace screens {

namespace {
/// The descriptions, by mode.
constexpr const char* kDescriptionTerms[] = {"Peace Mode Info", "Prepare Mode Info", "War Mode Info"};
}  // namespace

CASTLE_CONTEXT(ModesInfoUIContext);

ModesInfoUIContext::ModesInfoUIContext(engine::World& world) : BaseWindowContext(world, kClassName, WindowKind::Immediate) {
  PublishInstance(this);
  AddCommand("OpenWindowCommand", &ModesInfoUIContext::OpenWindowCommand);
  AddCommand("CloseWindowCommand", &ModesInfoUIContext::CloseWindowCommand);
  AddCommand("SkipPeaceModeButton", &ModesInfoUIContext::SkipPeaceModeButton);
  AddCommand("SetCurrentModeInfo", &ModesInfoUIContext::SetCurrentModeInfo);
  AddCommand("ResetPage", &ModesInfoUIContext::ResetPage);
}

ModesInfoUIContext::~ModesInfoUIContext() {
  EndScreen();
  world().ClearInstance<ModesInfoUIContext>(this);
}

void ModesInfoUIContext::ClickButton() {
  if (auto* audio = core::AudioManager::I(world())) audio->ClickButton();
}

void ModesInfoUIContext::SetHudShown(bool shown) {
  if (auto* hud = MainUIContext::I(world())) hud->IsEnabled = shown;
}

void ModesInfoUIContext::OpenWindowCommand() {
  ClickButton();
  SetCurrentModeInfo();
  if (auto* hud = MainUIContext::I(world())) hud->IsTutorialArrowMode = false;
  SetHudShown(false);
  IsEnabled = true;
  ResetPage();
}

void ModesInfoUIContext::CloseWindowCommand() {
  ClickButton();
  IsEnabled = false;
  SetHudShown(true);
  if (!IsTutorialStep) return;
  // Until the tutorial counts as completed the flag stays set, so a later close tries again. After
  // that it is cleared before the call, so one setting starts the step at most once.
  if (!core::IsTutorialCompleted(world())) return;
  IsTutorialStep = false;
  if (auto* tutorial = world().Instance<core::ITutorialController>()) tutorial->TutorialStep15();
}

void ModesInfoUIContext::SkipPeaceModeButton() {
  ClickButton();
  IsEnabled = false;
  auto* confirm = AreYouSureUIContext::I(world());
  // Set before the confirmation is enabled, so it does not appear with the mode of an earlier use.
  if (confirm) confirm->SetWindowMode(AreYouSureUIContext::kSkipMode);
  SetHudShown(true);
  if (confirm) confirm->IsEnabled = true;
}

void ModesInfoUIContext::SetCurrentModeInfo() {
  IsPiece = false;
  IsPrepare = false;
  IsWar = false;
  IsSkipButton = false;
  const core::WorldModes mode = core::CurrentWorldMode(world());
  switch (mode) {
    case core::WorldModes::PIECE: {
      IsPiece = true;
      const auto* level = world().Instance<core::ILevelManager>();
      // Level 2 gives no button, level 3 does; without a level manager there is none.
      IsSkipButton = level && level->CurrentLevel() >= kSkipButtonLevel;
      break;
    }
    case core::WorldModes::PREPARE: IsPrepare = true; break;
    case core::WorldModes::WAR: IsWar = true; break;
    default: return;
  }
  // The mode's number is the index, so PIECE, PREPARE and WAR must stay 0, 1 and 2 to match the
  // table. The default case has already returned for other values.
  ModeDescriptionText = world().System<engine::Localisation>().Translate(kDescriptionTerms[static_cast<int>(mode)]);
}

void ModesInfoUIContext::ResetPage() {
  // Through a value just below the top, so a view already at the top still scrolls.
  ScrollbarValue = 0.9f;
  ScrollbarValue = 1.0f;
}

}  // namespace screens

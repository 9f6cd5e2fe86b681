/*
 * Fills the card with translated text and fixed figures, then shows it through IsEnabled. The
 * commands registered in the constructor drive it, and closing only hides the card, clearing none
 * of its values.
 */
#include "screens/windows/heroes_info_ui_context.h"

#include "core/sound/audio_manager.h"
#include "engine/binding/registry.h"
#include "engine/localisation/localisation.h"
#include "engine/world.h"

namespace screens {

CASTLE_CONTEXT(HeroesInfoUIContext);

HeroesInfoUIContext::HeroesInfoUIContext(engine::World& world) : BaseWindowContext(world, kClassName, WindowKind::Immediate) {
  PublishInstance(this);
  AddCommand("OpenWindowCommand", &HeroesInfoUIContext::OpenWindowCommand);
  AddCommand("CloseWindowCommand", &HeroesInfoUIContext::CloseWindowCommand);
}

HeroesInfoUIContext::~HeroesInfoUIContext() {
  EndScreen();
  world().ClearInstance<HeroesInfoUIContext>(this);
}

void HeroesInfoUIContext::ClickButton() {
  if (auto* audio = core::AudioManager::I(world())) audio->ClickButton();
}

void HeroesInfoUIContext::OpenWindowCommand(int heroNum) {
  ClickButton();
  if (heroNum == kCaptain) OpenCaptainWindow();
  IsEnabled = true;
}

void HeroesInfoUIContext::CloseWindowCommand() {
  // The flag is read before it is cleared, so a second leave finds it false and makes no sound.
  if (IsEnabled) ClickButton();
  IsEnabled = false;
}

void HeroesInfoUIContext::OpenCaptainWindow() {
  const auto& text = world().System<engine::Localisation>();
  Title = text.Translate("Old Captain");
  // Terms count from 1, so the bounds are 1 and 8 + 1 = 9; this relies on Range leaving out its
  // upper end.
  quoteTerm_ = "OldCapQuote" + std::to_string(world().Rng().Range(1, kCaptainQuotes + 1));
  QuoteText = text.Translate(quoteTerm_);
  AgeText = _captainAge;
  YearsOfServiceText = _captainYearsOfService;
  BiographyText = text.Translate(_captainBiographyTerm);
}

}  // namespace screens

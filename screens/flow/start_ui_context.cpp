/*
 * Runs the start screen as two tabs, one active at a time, and passes presses on to the service
 * that owns the matter: saves for play, localisation for the language, preferences for the
 * confirmation, the HUD for resume. The constructor chooses the first tab from the stored
 * confirmation. A language takes effect at its own button; the select button then records the
 * confirmation and returns to the main tab, which lets PlayCommand through. Presses on the outside
 * links end in a log line.
 */
#include "screens/flow/start_ui_context.h"

#include "core/saves/saves_manager.h"
#include "core/sound/audio_manager.h"
#include "engine/binding/registry.h"
#include "engine/localisation/localisation.h"
#include "screens/hud/main_ui_context.h"

namespace screens {

CASTLE_CONTEXT(StartUIContext);

StartUIContext::StartUIContext(engine::World& world) : BaseWindowContext(world, kClassName, WindowKind::Immediate) {
  PublishInstance(this);
  AddCommand("OpenWindowCommand", &StartUIContext::OpenWindowCommand);
  AddCommand("CloseWindowCommand", &StartUIContext::CloseWindowCommand);
  AddCommand("PlayCommand", &StartUIContext::PlayCommand);
  AddCommand("ResumeCommand", &StartUIContext::ResumeCommand);
  AddCommand("ChangeLanguageButtonCommand", &StartUIContext::ChangeLanguageButtonCommand);
  AddCommand("SwitchToEnglishCommand", &StartUIContext::SwitchToEnglishCommand);
  AddCommand("SwitchToUkrainianCommand", &StartUIContext::SwitchToUkrainianCommand);
  AddCommand("SwitchToRussianCommand", &StartUIContext::SwitchToRussianCommand);
  AddCommand("SelectButtonCommand", &StartUIContext::SelectButtonCommand);
  AddCommand("SupportButtonCommand", &StartUIContext::SupportButtonCommand);
  AddCommand("SocialInstagramCommand", &StartUIContext::SocialInstagramCommand);
  AddCommand("SocialXCommand", &StartUIContext::SocialXCommand);
  AddCommand("SocialTikTokCommand", &StartUIContext::SocialTikTokCommand);
  AddCommand("PatreonButtonCommand", &StartUIContext::PatreonButtonCommand);
  AddCommand("ResetPage", &StartUIContext::ResetPage);
  AddCommand("TurnOffAllHighlightsLanguages", &StartUIContext::TurnOffAllHighlightsLanguages);

  IsPlayButton = true;
  IsLanguagesButton = true;
  // Shown from the first frame.
  IsEnabled = true;
  selectedGame = 0;
  // A key that was never written reads as 0 and leads to the language tab; only a stored 1 goes
  // straight to the main tab.
  if (world.Prefs().GetInt(kLanguageSelectedKey, 0) != 1) {
    // The button's own handler is reused, so the forced tab also opens with the current language
    // marked.
    ChangeLanguageButtonCommand();
  } else {
    IsMainTabActive = true;
    IsLanguagesTabActive = false;
  }
}

StartUIContext::~StartUIContext() {
  EndScreen();
  world().ClearInstance<StartUIContext>(this);
}

void StartUIContext::Click() {
  // The screens are made before the sounds: the first click at construction has none.
  if (auto* audio = core::AudioManager::I(world())) audio->ClickButton();
}

void StartUIContext::OpenWindowCommand() { IsEnabled = true; }

void StartUIContext::CloseWindowCommand() { IsEnabled = false; }

void StartUIContext::PlayCommand() {
  // The language tab asks for a language first: play waits for its select.
  if (IsLanguagesTabActive) {
    world().GetLog().Info("StartUIContext: play pressed on the language tab");
    return;
  }
  Click();
  // The game's start hides this screen and shows the HUD.
  if (auto* saves = core::SavesManager::I(world())) saves->LoadGame(selectedGame);
  else world().GetLog().Warning("StartUIContext: no saves manager to start play");
}

void StartUIContext::ResumeCommand() {
  // Only the shown pause menu resumes: a stale press must not bring the HUD
  // back over another window.
  if (!IsEnabled) {
    world().GetLog().Info("StartUIContext: resume pressed while the screen is hidden");
    return;
  }
  Click();
  // The screen is hidden whether or not a HUD is found to take its place.
  IsEnabled = false;
  if (auto* hud = MainUIContext::I(world())) hud->IsEnabled = true;
}

void StartUIContext::ChangeLanguageButtonCommand() {
  Click();
  IsMainTabActive = false;
  IsLanguagesTabActive = true;
  MarkCurrentLanguage();
}

// All highlights go off before one goes on, which keeps at most one lit. The comparison is by
// text, as the current language is a std::string; a language outside the three leaves none lit.
void StartUIContext::MarkCurrentLanguage() {
  TurnOffAllHighlightsLanguages();
  const std::string& current = world().System<engine::Localisation>().CurrentLanguage();
  if (current == kEnglish) IsEnglishHighlight = true;
  else if (current == kUkrainian) IsUkrainianHighlight = true;
  else if (current == kRussian) IsRussianHighlight = true;
}

// The language changes at once, before the select button is pressed, so leaving the tab by select
// has nothing more to apply.
void StartUIContext::SwitchTo(const char* language) {
  Click();
  TurnOffAllHighlightsLanguages();
  world().System<engine::Localisation>().SetLanguage(language);
  // Both sides are plain pointers, so addresses are compared, not text. Callers must pass the
  // class's own constants, as the three commands below do; any other pointer would light the
  // Russian highlight.
  if (language == kEnglish) IsEnglishHighlight = true;
  else if (language == kUkrainian) IsUkrainianHighlight = true;
  else IsRussianHighlight = true;
}

void StartUIContext::SwitchToEnglishCommand() { SwitchTo(kEnglish); }
void StartUIContext::SwitchToUkrainianCommand() { SwitchTo(kUkrainian); }
void StartUIContext::SwitchToRussianCommand() { SwitchTo(kRussian); }

// Pressing select without picking a language accepts the current one: the stored 1 says only that
// the player has confirmed, and the next start reads it in the constructor.
void StartUIContext::SelectButtonCommand() {
  Click();
  // Only the confirmation: the language keeps itself.
  world().Prefs().SetInt(kLanguageSelectedKey, 1);
  IsMainTabActive = true;
  IsLanguagesTabActive = false;
}

// One button both opens and closes the panel, and the page returns to the top in both directions,
// so no earlier scroll position carries over.
void StartUIContext::SupportButtonCommand() {
  Click();
  IsSupportInfo = !IsSupportInfo;
  ResetPage();
}

// 1.0 must be written last, as it is the position the view ends at; the 0.9 is only there to make
// that a change.
void StartUIContext::ResetPage() {
  // Two steps, so that a view already at the top is told to scroll again.
  ScrollbarValue = 0.9f;
  ScrollbarValue = 1.0f;
}

// Leaves no language marked until a caller sets one again. It is also a command of its own, so a
// view can clear the marks without changing the language.
void StartUIContext::TurnOffAllHighlightsLanguages() {
  IsEnglishHighlight = false;
  IsUkrainianHighlight = false;
  IsRussianHighlight = false;
}

// The address goes nowhere but into the log; the click sound is the only thing the player notices.
void StartUIContext::OpenOutsidePage(const char* site, const std::string& address) {
  Click();
  world().GetLog().Info(std::string("outside link ") + site + ": " + address + " (not opened in this build)");
}

void StartUIContext::SocialInstagramCommand() { OpenOutsidePage("Instagram", instagramAddress); }
void StartUIContext::SocialXCommand() { OpenOutsidePage("X", xAddress); }
void StartUIContext::SocialTikTokCommand() { OpenOutsidePage("TikTok", tikTokAddress); }
void StartUIContext::PatreonButtonCommand() { OpenOutsidePage("Patreon", patreonAddress); }

}  // namespace screens

#pragma once
// The start screen: the first screen of the game scene. Its main tab holds
// the play (or, as the pause menu, the resume) button, the support panel and
// the outside links; its language tab picks English, Ukrainian or Russian.
// The language tab is forced at every start until the player has pressed its
// select button once ("LanguageSelected" = 1); the language itself is kept
// by the localisation service, not here.
//
// An immediate window, shown from the first frame; the game's start hides it.

#include <string>

#include "core/flow/screen_names.h"
#include "engine/world.h"
#include "screens/window_context.h"

namespace screens {

class StartUIContext final : public BaseWindowContext {
 public:
  static constexpr const char* kClassName = core::screens::kStartUIContext;
  static constexpr const char* kLanguageSelectedKey = "LanguageSelected";
  inline static const char* const kEnglish = "English";
  inline static const char* const kUkrainian = "Ukrainian";
  inline static const char* const kRussian = "Russian";

  explicit StartUIContext(engine::World& world);
  ~StartUIContext() override;

  static StartUIContext* I(const engine::World& world) { return world.Instance<StartUIContext>(); }

  engine::Bound<bool> IsPlayButton{*this, "IsPlayButton"};
  engine::Bound<bool> IsResumeButton{*this, "IsResumeButton"};
  engine::Bound<bool> IsLanguagesButton{*this, "IsLanguagesButton"};
  engine::Bound<bool> IsMainTabActive{*this, "IsMainTabActive"};
  engine::Bound<bool> IsLanguagesTabActive{*this, "IsLanguagesTabActive"};
  engine::Bound<bool> IsEnglishHighlight{*this, "IsEnglishHighlight"};
  engine::Bound<bool> IsUkrainianHighlight{*this, "IsUkrainianHighlight"};
  engine::Bound<bool> IsRussianHighlight{*this, "IsRussianHighlight"};
  engine::Bound<bool> IsSupportInfo{*this, "IsSupportInfo"};
  /// 1 is the top of the main tab's text.
  engine::Bound<float> ScrollbarValue{*this, "ScrollbarValue"};

  /// The save slot play starts from.
  int selectedGame = 0;

  /// The outside pages. This build never opens them: a press only says which.
  std::string instagramAddress = "https://www.instagram.com/castle.defence.game";
  std::string xAddress = "https://x.com/castle_defence_game";
  std::string tikTokAddress = "https://www.tiktok.com/@castle.defence.game";
  std::string patreonAddress = "https://www.patreon.com/castle_defence_game";

  void OpenWindowCommand();
  void CloseWindowCommand();
  void PlayCommand();
  void ResumeCommand();
  void ChangeLanguageButtonCommand();
  void SwitchToEnglishCommand();
  void SwitchToUkrainianCommand();
  void SwitchToRussianCommand();
  void SelectButtonCommand();
  void SupportButtonCommand();
  void SocialInstagramCommand();
  void SocialXCommand();
  void SocialTikTokCommand();
  void PatreonButtonCommand();
  /// Back to the top of the text (no sound).
  void ResetPage();
  void TurnOffAllHighlightsLanguages();

 private:
  void Click();
  void SwitchTo(const char* language);
  void MarkCurrentLanguage();
  void OpenOutsidePage(const char* site, const std::string& address);
};

}  // namespace screens

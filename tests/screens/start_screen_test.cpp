// The start screen in the default town, headless: the language tab is forced
// until a language has been confirmed once, play starts the game from the
// saves and gives the screen over to the HUD, the support panel and the
// outside links change nothing else.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/flow/mode_changer.h"
#include "engine/localisation/localisation.h"
#include "screens/flow/mode_change_context.h"
#include "screens/flow/start_ui_context.h"
#include "screens/hud/main_ui_context.h"
#include "town_army_fixture.h"

namespace {

using screens::StartUIContext;

class StartScreen : public armytest::TownArmy {
 protected:
  StartUIContext& Start() {
    auto* start = StartUIContext::I(W());
    EXPECT_NE(start, nullptr) << "the town's logic scene holds the start screen";
    return *start;
  }
  engine::Localisation& Words() { return W().System<engine::Localisation>(); }
  /// The three marks, English first.
  std::vector<bool> Marks() {
    return {Start().IsEnglishHighlight.Get(), Start().IsUkrainianHighlight.Get(), Start().IsRussianHighlight.Get()};
  }
  /// Every value the screen shows, as one string, to see that a press changed none.
  std::string Shown() {
    auto& s = Start();
    std::string out;
    for (bool b : {s.IsEnabled.Get(), s.IsPlayButton.Get(), s.IsResumeButton.Get(), s.IsLanguagesButton.Get(),
                   s.IsMainTabActive.Get(), s.IsLanguagesTabActive.Get(), s.IsEnglishHighlight.Get(),
                   s.IsUkrainianHighlight.Get(), s.IsRussianHighlight.Get(), s.IsSupportInfo.Get()})
      out += b ? '1' : '0';
    return out + " " + std::to_string(s.ScrollbarValue.Get());
  }
  std::vector<std::string> Warnings() { return W().GetLog().LinesAt(engine::LogLevel::Warning); }
};

TEST_F(StartScreen, AFirstLaunchOpensOnTheLanguageTabWithTheCurrentLanguageMarked) {
  auto& start = Start();
  EXPECT_TRUE(start.IsEnabled.Get()) << "shown from the first frame";
  EXPECT_TRUE(start.IsLanguagesTabActive.Get());
  EXPECT_FALSE(start.IsMainTabActive.Get());
  ASSERT_EQ(Words().CurrentLanguage(), "English");
  EXPECT_EQ(Marks(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(start.IsPlayButton.Get());
  EXPECT_FALSE(start.IsResumeButton.Get());
  EXPECT_TRUE(start.IsLanguagesButton.Get());
  EXPECT_FALSE(start.IsSupportInfo.Get());
  EXPECT_EQ(start.selectedGame, 0);
  EXPECT_STREQ(start.StateName(), "shown");
  EXPECT_FALSE(screens::MainUIContext::I(W())->IsEnabled.Get()) << "the HUD waits for play";
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(StartScreen, SelectingStoresOnlyTheConfirmationAndTheNextStartOpensOnTheMainTab) {
  Start().SwitchToUkrainianCommand();
  Start().SelectButtonCommand();
  EXPECT_TRUE(Start().IsMainTabActive.Get());
  EXPECT_FALSE(Start().IsLanguagesTabActive.Get());
  EXPECT_EQ(W().Prefs().GetInt(StartUIContext::kLanguageSelectedKey), 1);
  W().Step();

  StartGame();
  EXPECT_TRUE(Start().IsEnabled.Get());
  EXPECT_TRUE(Start().IsMainTabActive.Get());
  EXPECT_FALSE(Start().IsLanguagesTabActive.Get());
  EXPECT_EQ(Words().CurrentLanguage(), "Ukrainian") << "the language kept itself";
}

TEST_F(StartScreen, SwitchingWithoutSelectChangesTheLanguageAtOnceAndReopensTheLanguageTab) {
  struct Row {
    void (StartUIContext::*press)();
    const char* language;
    std::vector<bool> marks;
  };
  const Row rows[] = {
      {&StartUIContext::SwitchToRussianCommand, "Russian", {false, false, true}},
      {&StartUIContext::SwitchToUkrainianCommand, "Ukrainian", {false, true, false}},
      {&StartUIContext::SwitchToEnglishCommand, "English", {true, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    (Start().*row.press)();
    EXPECT_EQ(Words().CurrentLanguage(), row.language);
    EXPECT_EQ(Marks(), row.marks);
    EXPECT_TRUE(Start().IsLanguagesTabActive.Get());
    W().Step();

    StartGame();
    EXPECT_TRUE(Start().IsLanguagesTabActive.Get()) << "nothing was confirmed";
    EXPECT_FALSE(Start().IsMainTabActive.Get());
    EXPECT_EQ(Marks(), row.marks) << "the language of the last run is marked";
    EXPECT_FALSE(W().Prefs().HasKey(StartUIContext::kLanguageSelectedKey));
  }
}

TEST_F(StartScreen, PlayStartsTheGameClosesTheScreenAndShowsTheHud) {
  Start().SelectButtonCommand();
  Start().PlayCommand();
  EXPECT_FALSE(Start().IsEnabled.Get());
  EXPECT_TRUE(screens::MainUIContext::I(W())->IsEnabled.Get());
  Run(1);
  EXPECT_EQ(core::ModeChanger::CurrentMode(W()), core::WorldModes::PIECE);
  EXPECT_TRUE(Warnings().empty());

  // A second press (there is no play button in a run) only meets the loaded game.
  Start().PlayCommand();
  EXPECT_EQ(Warnings(), std::vector<std::string>{"LoadGame: the game is already loaded"});
  EXPECT_FALSE(Start().IsEnabled.Get());
}

// A new game as a player meets it: the language tab, a language chosen and
// confirmed, play, and a second later the peace banner in that language.
TEST_F(StartScreen, ANewGameGoesFromTheLanguageTabThroughPlayToThePeaceBanner) {
  ASSERT_TRUE(Start().IsLanguagesTabActive.Get());
  Start().SwitchToRussianCommand();
  Start().SelectButtonCommand();
  ASSERT_TRUE(Start().IsMainTabActive.Get());
  auto* banner = screens::ModeChangeContext::I(W());
  ASSERT_NE(banner, nullptr);
  Run(2);
  EXPECT_FALSE(banner->IsEnabled.Get()) << "no banner before play";

  Start().PlayCommand();
  EXPECT_FALSE(Start().IsEnabled.Get());
  Run(0.9);
  EXPECT_FALSE(banner->IsEnabled.Get()) << "the banner waits a second";
  Run(0.3);
  EXPECT_TRUE(banner->IsEnabled.Get());
  EXPECT_TRUE(banner->IsPeace.Get());
  EXPECT_EQ(banner->ModeText.Get(), Words().Translate("Peace"));
  EXPECT_NE(banner->ModeText.Get(), "Peace") << "in the chosen language";
  EXPECT_EQ(core::ModeChanger::CurrentMode(W()), core::WorldModes::PIECE);
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(StartScreen, TheSweepOfAllWindowsHidesIt) {
  Start().SelectButtonCommand();
  Start().PlayCommand();
  Start().OpenWindowCommand();
  ASSERT_TRUE(Start().IsEnabled.Get());
  core::ModeChanger::I(W())->SetMode(int(core::ModeChanger::Modes::PREPARE));
  Run(0.1);
  EXPECT_FALSE(Start().IsEnabled.Get());
}

TEST_F(StartScreen, ThePauseMenuResumesIntoTheHud) {
  Start().SelectButtonCommand();
  Start().PlayCommand();
  // As the progress window turns it into the pause menu.
  auto& hud = *screens::MainUIContext::I(W());
  hud.IsEnabled = false;
  Start().IsPlayButton = false;
  Start().IsResumeButton = true;
  Start().IsLanguagesButton = false;
  Start().OpenWindowCommand();
  ASSERT_TRUE(Start().IsEnabled.Get());
  Start().ResumeCommand();
  EXPECT_FALSE(Start().IsEnabled.Get());
  EXPECT_TRUE(hud.IsEnabled.Get());
}

// The language tab's play button waits for the select; a resume button of a
// hidden screen (a stale press) leaves the HUD as it is.
TEST_F(StartScreen, PlayWaitsForTheLanguageAndResumeNeedsTheShownScreen) {
  ASSERT_TRUE(Start().IsLanguagesTabActive.Get());
  const std::string before = Shown();
  Start().PlayCommand();
  Run(1);
  EXPECT_EQ(Shown(), before) << "still the language tab";
  EXPECT_FALSE(screens::MainUIContext::I(W())->IsEnabled.Get()) << "no game started";
  EXPECT_FALSE(W().Prefs().HasKey(StartUIContext::kLanguageSelectedKey));
  Start().SelectButtonCommand();
  Start().PlayCommand();
  EXPECT_FALSE(Start().IsEnabled.Get()) << "after the select play starts";

  // A window over the game hid the HUD; a resume of the hidden screen must not show it.
  auto& hud = *screens::MainUIContext::I(W());
  hud.IsEnabled = false;
  Start().ResumeCommand();
  EXPECT_FALSE(hud.IsEnabled.Get());
  EXPECT_FALSE(Start().IsEnabled.Get());
}

TEST_F(StartScreen, TheOutsideLinksOnlyLogTheirPage) {
  struct Row {
    void (StartUIContext::*press)();
    const char* site;
  };
  const Row rows[] = {
      {&StartUIContext::SocialInstagramCommand, "Instagram"},
      {&StartUIContext::SocialXCommand, "X"},
      {&StartUIContext::SocialTikTokCommand, "TikTok"},
      {&StartUIContext::PatreonButtonCommand, "Patreon"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.site);
    const std::string before = Shown();
    const auto infos = W().GetLog().LinesAt(engine::LogLevel::Info);
    (Start().*row.press)();
    const auto after = W().GetLog().LinesAt(engine::LogLevel::Info);
    ASSERT_EQ(after.size(), infos.size() + 1);
    EXPECT_EQ(after.back().rfind(std::string("outside link ") + row.site + ": https://", 0), 0u) << after.back();
    EXPECT_NE(after.back().find("not opened"), std::string::npos);
    EXPECT_EQ(Shown(), before);
  }
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(StartScreen, SupportTwiceClosesThePanelAndScrollsToTheTopEachTime) {
  std::vector<float> scrolled;
  auto sub = Start().ScrollbarValue.Subscribe([&](const float& v) { scrolled.push_back(v); });
  Start().SupportButtonCommand();
  EXPECT_TRUE(Start().IsSupportInfo.Get());
  Start().SupportButtonCommand();
  EXPECT_FALSE(Start().IsSupportInfo.Get());
  EXPECT_EQ(scrolled, (std::vector<float>{0.9f, 1.0f, 0.9f, 1.0f}));
  Start().ResetPage();
  EXPECT_EQ(scrolled.size(), 6u);
  EXPECT_EQ(Start().ScrollbarValue.Get(), 1.0f);
}

}  // namespace

// The army management window in the default town, headless: opened from the
// HUD's army button as play runs, it moves units that stand at a post to
// another post within the limits of both, stops plus at the smaller limit,
// sends nothing (and says nothing) when nothing is chosen, sends the whole
// army to rest outside war, leads the tutorial's second part to its end, and
// closes in the mode switch's sweep and opens again afterwards.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "defence/barracks/general_managment.h"
#include "progression/tutorial/tutorial_controller.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/army_management_widow_context.h"
#include "town_army_fixture.h"

namespace {

using core::UnitLocation;
using core::UnitType;
using screens::ArmyManagementWidowContext;
using screens::MainUIContext;
using Order = defence::SoldierBase::OrderState;

class ArmyWindow : public armytest::TownArmy {
 protected:
  void SetUp() override {
    // Peace in the town as a returning player's game is, without the saved
    // garrison coming back: each test trains its own units.
    Peace();
    hud = MainUIContext::I(W());
    army = ArmyManagementWidowContext::I(W());
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(army, nullptr) << "the town's Windows object holds the army window";
    army->InitValues();  // as the start of play does
    ASSERT_EQ(army->TransferFromButtons.Size(), 5u);
    Run(0.5);
  }

  /// The HUD's army button, then the window's opening clip played out.
  void Open() {
    ASSERT_TRUE(hud->IsArmyManagmentButton.Get());
    hud->ArmyButtonCommand();
    ASSERT_TRUE(RunUntil([&] { return army->StateName() == std::string("open"); }, 2)) << army->StateName();
  }
  void From(UnitLocation post) { army->TransferFromButtons[std::size_t(post)].OnClickCommand(); }
  void To(UnitLocation post) {
    for (auto& item : army->UnitLocationList)
      if (item->Location == post) return item->ClickCommand();
    ADD_FAILURE() << "no target " << int(post);
  }
  std::vector<std::string> Targets() {
    std::vector<std::string> out;
    for (auto& item : army->UnitLocationList) out.push_back(item->Title.Get());
    return out;
  }
  void Plus(int times) {
    for (int i = 0; i < times; ++i) army->IncCommand();
  }

  MainUIContext* hud = nullptr;
  ArmyManagementWidowContext* army = nullptr;
};

TEST_F(ArmyWindow, TheArmyButtonOpensItOverTheHudInPeaceWithTheOtherFourPostsAsTargets) {
  Train(UnitType::Archer, UnitLocation::Wall);
  Train(UnitType::Swordsmen, UnitLocation::Castle);
  Train(UnitType::Swordsmen, UnitLocation::Castle);
  Open();
  EXPECT_FALSE(hud->IsEnabled.Get()) << "the window covers the HUD";
  EXPECT_TRUE(army->IsScullIconActive.Get()) << "opened in peace";
  EXPECT_TRUE(army->IsEveryoneRestButton.Get()) << "peace, the tutorial done";
  EXPECT_TRUE(army->IsFromTextHighlight.Get());
  const std::vector<std::pair<std::string, int>> sources = {
      {"From the wall", 1}, {"From the castle", 2}, {"From the guard", 0}, {"From the patrol", 0}, {"From rest", 0}};
  for (std::size_t i = 0; i < sources.size(); ++i) {
    EXPECT_EQ(army->TransferFromButtons[i].Title.Get(), sources[i].first);
    EXPECT_EQ(army->TransferFromButtons[i].Count.Get(), sources[i].second) << sources[i].first;
  }

  From(UnitLocation::Wall);
  EXPECT_EQ(Targets(), (std::vector<std::string>{"Castle", "Guard", "Patrol", "Rest"}));
  EXPECT_TRUE(army->ShowToLocations.Get());
  EXPECT_FALSE(army->IsEveryoneRestButton.Get()) << "hidden once a source is chosen";
  EXPECT_TRUE(army->TransferFromButtons[0].IsSelected.Get());
  EXPECT_EQ(army->ArcherCount.Get(), 1);
  EXPECT_TRUE(army->IsToTextHighlight.Get());
  EXPECT_FALSE(army->IsFromTextHighlight.Get());

  // Another source puts the first one back and takes itself out, in post order.
  From(UnitLocation::Castle);
  EXPECT_EQ(Targets(), (std::vector<std::string>{"Wall", "Guard", "Patrol", "Rest"}));
  EXPECT_FALSE(army->TransferFromButtons[0].IsSelected.Get());
  EXPECT_TRUE(army->TransferFromButtons[1].IsSelected.Get());
  EXPECT_EQ(army->SwordCount.Get(), 2);
  EXPECT_EQ(army->ArcherCount.Get(), 0);

  army->CloseWindowCommand();
  EXPECT_TRUE(hud->IsEnabled.Get()) << "the HUD is back with the close";
  ASSERT_TRUE(RunUntil([&] { return army->StateName() == std::string("closed"); }, 2));
}

// Each move runs on the same garrison: 3 archers, 3 knights and 2 swordsmen
// on the wall; the patrol takes 2 melee units and no archer.
TEST_F(ArmyWindow, PlusStopsAtTheSmallerOfTheUnitsThereAndTheFreePlacesAndTheSendMovesThatMany) {
  std::vector<defence::SoldierBase*> archers, knights;
  for (int i = 0; i < 3; ++i) archers.push_back(Train(UnitType::Archer, UnitLocation::Wall));
  for (int i = 0; i < 3; ++i) knights.push_back(Train(UnitType::Knight, UnitLocation::Wall));
  Train(UnitType::Swordsmen, UnitLocation::Wall);
  Train(UnitType::Swordsmen, UnitLocation::Wall);
  Open();
  struct Case {
    const char* what;
    UnitType type;
    UnitLocation to;
    int presses, counter;
    const char* freePlaces;  ///< Shown once the type is chosen.
  };
  const Case cases[] = {
      {"archers to the castle: the 3 there", UnitType::Archer, UnitLocation::Castle, 5, 3, "6 / 6"},
      {"knights to the patrol: its 2 places", UnitType::Knight, UnitLocation::Patrol, 5, 2, "2 / 2"},
      {"no archer place on the patrol", UnitType::Archer, UnitLocation::Patrol, 3, 0, "0 / 0"},
      {"a swordsman to rest, as asked", UnitType::Swordsmen, UnitLocation::Rest, 1, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int atTarget = Live(c.to, c.type), atWall = Live(UnitLocation::Wall, c.type);
    From(UnitLocation::Wall);
    To(c.to);
    EXPECT_TRUE(army->ShowUnits.Get());
    EXPECT_FALSE(army->ShowCounter.Get());
    switch (c.type) {
      case UnitType::Swordsmen: army->SetSwords(); break;
      case UnitType::Archer: army->SetArcher(); break;
      case UnitType::Knight: army->SetKnight(); break;
    }
    EXPECT_TRUE(army->ShowCounter.Get());
    if (c.freePlaces) {
      EXPECT_EQ(army->EmptySpaceCounter.Get(), c.freePlaces);
    }
    EXPECT_FALSE(army->CanSend.Get());
    Plus(c.presses);
    EXPECT_EQ(army->Counter.Get(), c.counter);
    EXPECT_EQ(army->CanSend.Get(), c.counter > 0);
    EXPECT_EQ(army->IsSendButtonHighlight.Get(), c.counter > 0);
    army->SendCommand();
    EXPECT_EQ(army->Counter.Get(), 0);
    EXPECT_FALSE(army->CanSend.Get());
    EXPECT_EQ(Live(c.to, c.type), atTarget + c.counter);
    EXPECT_EQ(Live(UnitLocation::Wall, c.type), atWall - c.counter);
    EXPECT_EQ(army->TransferFromButtons[0].Count.Get(), Live(UnitLocation::Wall, UnitType::Swordsmen) +
                                                            Live(UnitLocation::Wall, UnitType::Archer) +
                                                            Live(UnitLocation::Wall, UnitType::Knight));
    EXPECT_EQ(army->IsSoldiersSentText.Get(), c.counter > 0);
  }
  for (auto* a : archers) EXPECT_EQ(a->CurrentOrder(), Order::GUARD_CASTLE_DEFENCE_LINE);
  EXPECT_EQ(knights[0]->CurrentOrder(), Order::PATROL_CITY);
  EXPECT_EQ(knights[1]->CurrentOrder(), Order::PATROL_CITY);
  EXPECT_EQ(knights[2]->CurrentOrder(), Order::STAND_GUARD_ON_WALL);
  EXPECT_EQ(army->SoldiersSentText.Get(), "1 Soldiers sent to Rest");
  // The units walk to where they were sent and stand there.
  Run(25);
  EXPECT_EQ(Live(UnitLocation::Castle, UnitType::Archer), 3);
  for (auto* a : archers) EXPECT_EQ(a->CurrentOrder(), Order::GUARD_CASTLE_DEFENCE_LINE);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArmyWindow, MinusAtTheLimitsAndASendWithNothingChosenMoveNothingAndSayNothing) {
  Train(UnitType::Archer, UnitLocation::Wall);
  Train(UnitType::Archer, UnitLocation::Wall);
  Open();
  From(UnitLocation::Wall);
  To(UnitLocation::Rest);
  army->SetArcher();
  army->DecCommand();
  EXPECT_EQ(army->Counter.Get(), 0) << "minus at 0 does nothing";
  army->SendCommand();
  EXPECT_FALSE(army->IsSoldiersSentText.Get()) << "nothing sent, nothing said";
  EXPECT_EQ(Live(UnitLocation::Wall, UnitType::Archer), 2);

  Plus(1);
  EXPECT_TRUE(army->CanSend.Get()) << "plus from 0 that could grow";
  army->DecCommand();
  EXPECT_EQ(army->Counter.Get(), 0);
  EXPECT_FALSE(army->CanSend.Get()) << "minus down to 0";

  // The same target again starts the count afresh: the send button goes with it.
  Plus(2);
  EXPECT_EQ(army->Counter.Get(), 2);
  To(UnitLocation::Rest);
  EXPECT_EQ(army->Counter.Get(), 0);
  EXPECT_FALSE(army->CanSend.Get());
  army->SendCommand();
  EXPECT_FALSE(army->IsSoldiersSentText.Get());
  EXPECT_EQ(Live(UnitLocation::Rest, UnitType::Archer), 0);

  // So does the same type again: what the counter shows is what is sent.
  army->SetArcher();
  Plus(1);
  army->SetArcher();
  EXPECT_EQ(army->Counter.Get(), 0);
  army->SendCommand();
  EXPECT_EQ(Live(UnitLocation::Wall, UnitType::Archer), 2);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ArmyWindow, EverybodyToRestOutsideWarSendsTheWholeArmyAndClosesTheWindow) {
  Train(UnitType::Archer, UnitLocation::Wall);
  Train(UnitType::Swordsmen, UnitLocation::Castle);
  Train(UnitType::Knight, UnitLocation::Guard);
  Open();
  ASSERT_TRUE(army->IsEveryoneRestButton.Get());
  army->SendEveryoneRestCommand();
  EXPECT_FALSE(army->IsOpened.Get());
  EXPECT_TRUE(hud->IsEnabled.Get());
  EXPECT_EQ(Live(UnitLocation::Rest, UnitType::Archer), 1);
  EXPECT_EQ(Live(UnitLocation::Rest, UnitType::Swordsmen), 1);
  EXPECT_EQ(Live(UnitLocation::Rest, UnitType::Knight), 1);
  for (auto* u : Units()) EXPECT_EQ(u->CurrentOrder(), Order::REST);
  // Hidden once a source is chosen: a stale press then sends nobody.
  ASSERT_TRUE(RunUntil([&] { return army->StateName() == std::string("closed"); }, 2));
  Train(UnitType::Archer, UnitLocation::Wall);
  Open();
  From(UnitLocation::Rest);
  army->SendEveryoneRestCommand();
  EXPECT_TRUE(army->IsOpened.Get());
  EXPECT_EQ(Live(UnitLocation::Wall, UnitType::Archer), 1);
}

TEST_F(ArmyWindow, TheSweepOfTheModeSwitchClosesItAndItOpensAgainWithoutTheSkullOrTheRestButtonInWar) {
  Open();
  From(UnitLocation::Wall);
  core::ModeChanger::I(W())->SetMode(1);
  EXPECT_EQ(army->StateName(), std::string("closed"));
  EXPECT_FALSE(army->IsEnabled.Get());
  EXPECT_TRUE(hud->IsEnabled.Get()) << "the sweep shows the HUD";
  // The day cycle hides the button in preparation: a press then opens nothing.
  hud->IsArmyManagmentButton = false;
  hud->ArmyButtonCommand();
  EXPECT_EQ(army->StateName(), std::string("closed"));

  core::ModeChanger::I(W())->SetMode(2);
  hud->IsArmyManagmentButton = true;  // the banner gives it back in a war after the tutorial
  Open();
  EXPECT_FALSE(army->IsScullIconActive.Get()) << "opened in war";
  EXPECT_FALSE(army->IsEveryoneRestButton.Get()) << "no everybody-to-rest in war";
  EXPECT_FALSE(army->ShowToLocations.Get()) << "the earlier choice is gone";
  EXPECT_EQ(army->SelectedFromLocation.Get(), -1);
}

// Closed by the sweep in the middle of a choice, it opens again as new: one
// highlight, no message of the last send, only the tutorial's first arrow.
TEST_F(ArmyWindow, AfterTheSweepTheNextOpeningKeepsNothingOfTheLastOne) {
  for (bool tutorial : {false, true}) {
    SCOPED_TRACE(tutorial ? "during the tutorial's second part" : "after the tutorial");
    W().Prefs().SetInt(saves->KeyOf("TutorialPart2Complete"), tutorial ? 0 : 1);
    core::ModeChanger::I(W())->SetMode(0);
    hud->IsArmyManagmentButton = true;
    Train(UnitType::Archer, UnitLocation::Wall);
    Open();
    From(UnitLocation::Wall);
    To(UnitLocation::Rest);
    army->SetArcher();
    Plus(1);
    army->SendCommand();
    ASSERT_TRUE(army->IsSoldiersSentText.Get());
    From(UnitLocation::Wall);
    ASSERT_TRUE(army->IsToTextHighlight.Get());
    if (tutorial) {
      ASSERT_TRUE(army->IsTutorialArrowClose.Get());
    }

    core::ModeChanger::I(W())->SetMode(1);
    ASSERT_EQ(army->StateName(), std::string("closed"));
    hud->IsArmyManagmentButton = true;
    Open();
    EXPECT_TRUE(army->IsFromTextHighlight.Get());
    for (auto* h : {&army->IsToTextHighlight, &army->IsSelectSoldierHighlight, &army->IsPlusButtonHighlight,
                    &army->IsSendButtonHighlight})
      EXPECT_FALSE(h->Get()) << h->Name();
    EXPECT_FALSE(army->IsSoldiersSentText.Get()) << army->SoldiersSentText.Get();
    EXPECT_EQ(army->IsTutorialArrowFromLocation.Get(), tutorial);
    for (auto* a : {&army->IsTutorialArrowToLocation, &army->IsTutorialArrowArcher, &army->IsTutorialArrowPlus,
                    &army->IsTutorialArrowSendButton, &army->IsTutorialArrowClose})
      EXPECT_FALSE(a->Get()) << a->Name();
    army->HideAtOnce();
  }
}

TEST_F(ArmyWindow, TheTutorialsSecondPartLeadsFromTheWallToRestAndTheFirstCloseSavesItAndStartsTheNextStep) {
  W().Prefs().SetInt(saves->KeyOf("TutorialPart2Complete"), 0);
  Train(UnitType::Archer, UnitLocation::Wall);
  Train(UnitType::Archer, UnitLocation::Wall);
  Open();
  EXPECT_FALSE(army->IsEveryoneRestButton.Get()) << "not before the part is done";
  EXPECT_TRUE(army->IsTutorialArrowFromLocation.Get());
  struct Step {
    const char* what;
    std::function<void()> act;
    engine::Bound<bool>* arrowBefore;
    engine::Bound<bool>* arrowAfter;
  };
  const Step steps[] = {
      {"the wall", [&] { From(UnitLocation::Wall); }, &army->IsTutorialArrowFromLocation, &army->IsTutorialArrowToLocation},
      {"rest", [&] { To(UnitLocation::Rest); }, &army->IsTutorialArrowToLocation, &army->IsTutorialArrowArcher},
      {"the archer", [&] { army->SetArcher(); }, &army->IsTutorialArrowArcher, &army->IsTutorialArrowPlus},
      {"plus", [&] { army->IncCommand(); }, &army->IsTutorialArrowPlus, &army->IsTutorialArrowSendButton},
      {"send", [&] { army->SendCommand(); }, &army->IsTutorialArrowSendButton, &army->IsTutorialArrowClose},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_FALSE(s.arrowBefore->Get());
    EXPECT_TRUE(s.arrowAfter->Get());
  }
  EXPECT_EQ(Live(UnitLocation::Rest, UnitType::Archer), 1);
  auto* tutorial = progression::TutorialController::I(W());
  ASSERT_NE(tutorial, nullptr);
  army->CloseWindowCommand();
  EXPECT_TRUE(saves->IsTutorialPart2Completed());
  EXPECT_EQ(tutorial->CurrentStep(), 14);
  EXPECT_TRUE(tutorial->StepRunning());
  EXPECT_FALSE(army->IsTutorialArrowClose.Get());
  // The step closes the window again later; that close starts nothing more.
  ASSERT_TRUE(RunUntil([&] { return army->StateName() == std::string("closed"); }, 2));
  Open();
  EXPECT_FALSE(army->IsTutorialArrowFromLocation.Get());
  EXPECT_TRUE(army->IsEveryoneRestButton.Get());
}

}  // namespace

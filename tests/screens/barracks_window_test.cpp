// The barracks window in the default town, headless on the fixed clock: the
// hero walks into the barracks yard and the window opens; a unit bought
// there is paid and trains in a row whose bar fills on the device clock
// until the unit stands at its post; purchases the bank or the post cannot
// take add no row and say so; the free places and the 30 markers follow the
// post, the type and the queue; the window closes in the mode switch's
// sweep and opens again, and leaves the bus when it goes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/bus/message_bus.h"
#include "core/flow/mode_changer.h"
#include "defence/army/army_messages.h"
#include "defence/posts/castle_defence_line_manager.h"
#include "defence/posts/wall_manager.h"
#include "engine/binding/context.h"
#include "engine/world.h"
#include "hero/character_controller.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/barracks_window_context.h"
#include "town_army_fixture.h"

namespace {

using core::UnitLocation;
using core::UnitType;
using screens::BarracksWindowContext;

class BarracksWindowTown : public armytest::TownArmy {
 protected:
  void SetUp() override {
    // Play as a returning player starts it: the banner fills the window's lists.
    saves->LoadGame(0);
    ASSERT_TRUE(RunUntil([&] { return core::ModeChanger::CurrentMode(W()) != core::WorldModes::NONE; }, 5));
    window = BarracksWindowContext::I(W());
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->UnitViewsList.Size(), 3u) << "one row a unit type";
    ASSERT_EQ(window->UnitLocationList.Size(), 5u) << "the five posts";
    hero = hero::CharacterController::Ref(W());
    ASSERT_NE(hero, nullptr);
    door = W().Find("Barracks/Door");
    ASSERT_NE(door, nullptr);
  }

  void HeroTo(const engine::Vec3& at) {
    hero->transform().SetPosition(at);
    for (int i = 0; i < 3; ++i) W().Step();
  }
  void HeroIn() { HeroTo(door->transform.Position()); }
  void HeroAway() { HeroTo(engine::Vec3(6, 0, 38)); }
  /// The hero walks in and the open clip plays out.
  void OpenByWalkingIn() {
    HeroIn();
    ASSERT_TRUE(RunUntil([&] { return std::string(window->StateName()) == "open"; }, 2));
  }
  /// The taps of the view: a unit row's and a post button's commands.
  void Choose(UnitType type) {
    for (auto& row : window->UnitViewsList)
      if (row->UnitType == type) row->Invoke("ClickCommand");
  }
  void Choose(UnitLocation post) {
    for (auto& button : window->UnitLocationList)
      if (button->Location == post) button->Invoke("ClickCommand");
  }
  std::size_t Rows() const { return window->UnitProgressList.Size(); }
  /// Units standing at a post that take the places a type takes there (the
  /// town starts with a garrison).
  int Present(UnitLocation post, UnitType type) {
    if (post == UnitLocation::Rest)
      return Live(post, UnitType::Swordsmen) + Live(post, UnitType::Archer) + Live(post, UnitType::Knight);
    if (type == UnitType::Archer) return Live(post, UnitType::Archer);
    return Live(post, UnitType::Swordsmen) + Live(post, UnitType::Knight);
  }
  int FilledMarkers() const {
    int n = 0;
    for (int i = 1; i <= BarracksWindowContext::kPlaceMarkers; ++i)
      if (window->PlaceColor(i).Get() == BarracksWindowContext::kFilledPlaceColour) ++n;
    return n;
  }

  BarracksWindowContext* window = nullptr;
  hero::CharacterController* hero = nullptr;
  engine::GameObject* door = nullptr;
};

TEST_F(BarracksWindowTown, AnArcherBoughtForTheWallIsPaidTrainsInARowOnTheDeviceClockAndStandsAtItsPost) {
  Player().AddCoins(100, true);
  EXPECT_STREQ(window->StateName(), "closed");
  OpenByWalkingIn();
  EXPECT_TRUE(window->IsSelectTextAnimation.Get());
  EXPECT_TRUE(window->IsCloseButton.Get()) << "the tutorial is done";
  EXPECT_FALSE(window->IsTutorialArrowArcher.Get());
  EXPECT_EQ(window->CoinAmount.Get(), 100);

  Choose(UnitType::Archer);
  EXPECT_EQ(window->UnitPrice.Get(), 30);
  EXPECT_EQ(window->UnitName.Get(), "Archer");
  EXPECT_EQ(window->CastleLinesPosition.Get(), BarracksWindowContext::kArcherLinesPosition);
  EXPECT_TRUE(window->IsSelectLocationTextAnim.Get());
  EXPECT_FALSE(window->IsBuyButton.Get()) << "no post chosen yet";
  Choose(UnitLocation::Wall);
  EXPECT_EQ(window->SelectedLocation.Get(), 0);
  EXPECT_TRUE(window->UnitLocationList[0].IsSelected.Get());
  EXPECT_TRUE(window->IsBuyButtonHighlighted.Get());
  EXPECT_TRUE(window->IsEmptyPlaces.Get());
  const int wallArchers = int(defence::WallManager::I(W())->wallShootPositions.size());
  const int present = Present(UnitLocation::Wall, UnitType::Archer);
  const int free = wallArchers - present;
  ASSERT_GT(free, 1);
  EXPECT_EQ(window->EmptySpots.Get(), free);
  EXPECT_EQ(window->EmptySpotsMsg.Get(), std::to_string(free) + " / " + std::to_string(wallArchers) + " empty places");
  EXPECT_EQ(FilledMarkers(), present);
  ASSERT_TRUE(window->CanBuy.Get());
  const auto archersBefore = UnitsOfType(UnitType::Archer);

  const double bought = W().Clock().time;
  window->Invoke("BuyCommand");
  EXPECT_EQ(Coins(), 70) << "paid at the tap";
  EXPECT_EQ(window->SoldierPurchasedText.Get(), "Archer purchased");
  EXPECT_TRUE(window->IsSoldierPurchasedText.Get());
  EXPECT_FALSE(window->IsBuyButtonHighlighted.Get());
  ASSERT_EQ(Rows(), 1u) << "the row is there before the bus has delivered anything";
  EXPECT_EQ(window->UnitProgressList[0].Uid, Roster().Data().UnitsInProgress()[0].Id());
  EXPECT_EQ(window->UnitProgressList[0].Color.Get(), BarracksWindowContext::TrainingColour(UnitType::Archer));
  EXPECT_EQ(window->UnitProgressList[0].Icon.Get(), "ProgressBg_Archer");
  EXPECT_NEAR(window->UnitProgressList[0].Progress.Get(), 0, 1e-3);
  EXPECT_EQ(window->EmptySpots.Get(), free - 1) << "the queued archer takes his place at once";
  EXPECT_EQ(FilledMarkers(), present + 1);
  W().Step();
  EXPECT_EQ(Rows(), 1u) << "the request's own news adds no second row";
  EXPECT_EQ(window->CoinAmount.Get(), 70) << "the bank's change reaches the window";

  // The bar grows with the device clock, never past full, and is refreshed twice a second.
  float last = 0;
  bool made = false;
  auto sub = barracks->unitTrained.Subscribe([&](defence::SoldierBase&, UnitType, UnitLocation) { made = true; });
  while (Rows() == 1 && W().Clock().time - bought < 50) {
    const float p = window->UnitProgressList[0].Progress.Get();
    ASSERT_GE(p, last);
    ASSERT_LE(p, 1.0f);
    const double elapsed = W().Clock().time - bought;
    if (elapsed < 45) {
      EXPECT_NEAR(p, elapsed / 45, 0.5 / 45 + 0.02) << elapsed;
    }
    last = p;
    W().Step();
  }
  ASSERT_EQ(Rows(), 0u) << "the row goes once the archer is made";
  EXPECT_TRUE(made) << "not before";
  EXPECT_NEAR(W().Clock().time - bought, 45, 0.9);
  // The bar is refreshed twice a second and the row goes at the refresh
  // after the unit is made: the last bar shown is at most one refresh short
  // of full, whatever the frame the town's start put the refreshes on.
  EXPECT_GE(last, 1.0f - float(BarracksWindowContext::kRefreshPeriod / 45) - 1e-3f) << "a finished trainee's bar ends full";
  const auto archers = UnitsOfType(UnitType::Archer);
  ASSERT_EQ(archers.size(), archersBefore.size() + 1);
  for (auto* archer : archers) {
    if (std::find(archersBefore.begin(), archersBefore.end(), archer) == archersBefore.end()) {
      EXPECT_EQ(archer->CurrentOrder(), defence::SoldierBase::OrderState::STAND_GUARD_ON_WALL);
    }
  }
  EXPECT_EQ(window->EmptySpots.Get(), free - 1) << "the made archer holds the place his row held";
}

TEST_F(BarracksWindowTown, ARowWaitsForItsUnitEvenWhenTheClockSaysItIsDue) {
  // The device clock set back: the time left is longer than the training
  // and clamps, yet the unit is not made, so its row stays.
  Player().AddCoins(100, true);
  OpenByWalkingIn();
  Choose(UnitType::Swordsmen);
  Choose(UnitLocation::Rest);
  const std::size_t roster = Roster().Data().Units().size();
  window->BuyCommand();
  ASSERT_EQ(Rows(), 1u);
  SkipDeviceTime(-24 * 3600.0);
  Run(1.1);
  ASSERT_EQ(Rows(), 1u) << "a row whose time left clamps is still training";
  EXPECT_NEAR(window->UnitProgressList[0].Progress.Get(), 0, 1e-3);
  SkipDeviceTime(24 * 3600.0 + 31);
  // Due now, it is made once the start has stood the saved garrison up again.
  ASSERT_TRUE(RunUntil([&] { return Rows() == 0; }, 60)) << Roster().Data().UnitsInProgress().size();
  EXPECT_TRUE(Roster().Data().UnitsInProgress().empty());
  EXPECT_EQ(Roster().Data().Units().size(), roster + 1) << "its unit was made";
}

TEST_F(BarracksWindowTown, APurchaseThatCannotBePaidOrPlacedAddsNoRowAndSaysSo) {
  OpenByWalkingIn();
  struct Case {
    const char* name;
    int coins;         ///< In the purse before the taps.
    int archersOnWall; ///< Standing there before the taps.
    int taps;
    int bought;
    const char* refusal;
  };
  const int wallArchers = int(defence::WallManager::I(W())->wallShootPositions.size());
  const Case cases[] = {
      {"short of coins: the buy button is not offered", 20, 0, 1, 0, "Not enough coins"},
      {"coins for one of two", 40, 0, 2, 1, "Not enough coins"},
      // One archer of the case before is queued for the wall: one place is left.
      {"a quick second tap for the last place", 100, wallArchers - 2, 2, 1, "No empty place"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int rowsBefore = int(Rows());
    Player().AddCoins(c.coins - Coins(), true);
    while (Present(UnitLocation::Wall, UnitType::Archer) < c.archersOnWall) Train(UnitType::Archer, UnitLocation::Wall);
    const auto news = window->TapPurchase(UnitType::Archer, UnitLocation::Wall, c.taps);
    EXPECT_EQ(news.bought, c.bought);
    EXPECT_EQ(news.refusal, c.refusal);
    EXPECT_EQ(int(Rows()) - rowsBefore, c.bought) << "a row for each unit paid, none for the others";
    EXPECT_EQ(Coins(), c.coins - 30 * c.bought);
    EXPECT_GE(window->EmptySpots.Get(), 0) << "never more queued than there are places";
    W().Step();
    EXPECT_EQ(int(Rows()) - rowsBefore, c.bought);
  }
  // Two taps on the shown button in one frame, with coins for both and one
  // place left at the defence line.
  HeroAway();
  Run(0.5);
  OpenByWalkingIn();
  Choose(UnitType::Archer);
  Choose(UnitLocation::Castle);
  Player().AddCoins(100, true);
  while (window->EmptySpots.Get() > 1) {
    Train(UnitType::Archer, UnitLocation::Castle);
    window->Handle(defence::CreateArmyUnitCommand());  // as the bus tells it of a made unit
  }
  ASSERT_TRUE(window->CanBuy.Get());
  const std::size_t rows = Rows();
  window->BuyCommand();
  window->BuyCommand();
  EXPECT_EQ(Rows(), rows + 1);
  EXPECT_EQ(window->EmptySpots.Get(), 0);
  EXPECT_FALSE(window->CanBuy.Get());
}

TEST_F(BarracksWindowTown, FreePlacesAndMarkersFollowThePostTheTypeAndTheQueue) {
  Player().AddCoins(1000, true);
  auto* wall = defence::WallManager::I(W());
  auto* line = defence::CastleDefenceLineManager::I(W());
  const int wallMelee = int(wall->wallMeleePositions.size());
  const int wallShoot = int(wall->wallShootPositions.size());
  const int lineMelee = int(line->castleDefLineMeleePositions.size());
  Train(UnitType::Knight, UnitLocation::Castle);
  const int wallMeleeFree = wallMelee - Present(UnitLocation::Wall, UnitType::Knight);
  const int wallShootFree = wallShoot - Present(UnitLocation::Wall, UnitType::Archer);
  const int lineMeleeFree = lineMelee - Present(UnitLocation::Castle, UnitType::Swordsmen);
  const int restFree = 99 - Present(UnitLocation::Rest, UnitType::Knight);
  // Queued beside the window, as another tap would: the window hears of it on the bus.
  for (auto [type, post] : {std::pair{UnitType::Knight, UnitLocation::Wall}, std::pair{UnitType::Knight, UnitLocation::Wall},
                            std::pair{UnitType::Archer, UnitLocation::Rest}})
    ASSERT_TRUE(Roster().RequestUnit(type, post).Queued());
  W().Step();
  OpenByWalkingIn();
  EXPECT_EQ(Rows(), 3u) << "the opening lists the queue";
  struct Case {
    UnitType type;
    UnitLocation post;
    int free, all;
  };
  const Case cases[] = {
      {UnitType::Swordsmen, UnitLocation::Wall, wallMeleeFree - 2, wallMelee},  // queued knights take melee places
      {UnitType::Knight, UnitLocation::Wall, wallMeleeFree - 2, wallMelee},
      {UnitType::Archer, UnitLocation::Wall, wallShootFree, wallShoot},         // archers have their own
      {UnitType::Swordsmen, UnitLocation::Castle, lineMeleeFree, lineMelee},    // the knight made there counts
      {UnitType::Archer, UnitLocation::Guard, 0, 0},
      {UnitType::Knight, UnitLocation::Rest, restFree - 1, 99},                 // the rest holds every type
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.type)) + " at " + std::to_string(int(c.post)));
    Choose(c.type);
    Choose(c.post);
    EXPECT_EQ(window->EmptySpots.Get(), c.free);
    EXPECT_EQ(window->EmptySpotsMsg.Get(), std::to_string(c.free) + " / " + std::to_string(c.all) + " empty places");
    EXPECT_EQ(FilledMarkers(), std::clamp(c.all - c.free, 0, 30));
    EXPECT_EQ(window->CanBuy.Get(), c.free > 0);
  }
  struct Markers {
    int filled, shown;
  };
  for (const Markers m : {Markers{-3, 0}, Markers{0, 0}, Markers{1, 1}, Markers{30, 30}, Markers{41, 30}}) {
    window->SetPositionsColors(m.filled);
    EXPECT_EQ(FilledMarkers(), m.shown) << m.filled;
    EXPECT_EQ(window->PlaceColor(1).Get(), m.shown > 0 ? BarracksWindowContext::kFilledPlaceColour
                                                        : BarracksWindowContext::kEmptyPlaceColour);
  }
  // Coins count too: a knight costs 75.
  Choose(UnitType::Knight);
  Choose(UnitLocation::Rest);
  ASSERT_TRUE(Player().BuyWithCoins(Coins() - 74));
  EXPECT_FALSE(window->CanBuy.Get()) << "with places but short of coins";
  EXPECT_TRUE(window->NotEnoughCoins.Get());
}

TEST_F(BarracksWindowTown, ClosedByItsButtonOrTheSweepItOpensAgainAndEachOpeningRunsOneRefresh) {
  Player().AddCoins(100, true);
  // The close button during the open clip: hidden at once, told once, and
  // the hero has to walk out and in again.
  HeroIn();
  ASSERT_STREQ(window->StateName(), "opening");
  ASSERT_TRUE(window->RefreshRunning());
  screens::MainUIContext::I(W())->IsEnabled = false;
  window->Invoke("CloseWindowCommand");
  EXPECT_FALSE(window->IsEnabled.Get());
  EXPECT_TRUE(screens::MainUIContext::I(W())->IsEnabled.Get()) << "the HUD comes back";
  EXPECT_FALSE(window->RefreshRunning());
  EXPECT_FALSE(window->IsSelectTextAnimation.Get());
  Run(1);
  EXPECT_FALSE(window->IsEnabled.Get()) << "the clip's end does not show it again";
  HeroAway();
  Run(1);
  EXPECT_STREQ(window->StateName(), "closed");
  OpenByWalkingIn();
  EXPECT_TRUE(window->RefreshRunning());

  // The sweep at preparation hides it and ends its opening.
  core::ModeChanger::I(W())->SetMode(1);
  W().Step();
  EXPECT_STREQ(window->StateName(), "closed");
  EXPECT_FALSE(window->RefreshRunning());
  // The hero still stands in the yard: out and in, and it opens with one refresh.
  HeroAway();
  OpenByWalkingIn();
  EXPECT_TRUE(window->RefreshRunning());
  Choose(UnitType::Swordsmen);
  Choose(UnitLocation::Rest);
  window->BuyCommand();
  ASSERT_EQ(Rows(), 1u);
  // Leaving closes it with its clip; the refresh stops at the clip's end.
  HeroAway();
  ASSERT_TRUE(RunUntil([&] { return std::string(window->StateName()) == "closed"; }, 2));
  EXPECT_FALSE(window->RefreshRunning());
}

TEST_F(BarracksWindowTown, TheWindowLeavesTheBusWhenItsSceneObjectGoes) {
  auto& dispatcher = Bus().Dispatcher();
  const auto& created = dispatcher.GetEventHandlersForType(core::MessageTypeOf<defence::UnitRequestCreatedEvent>());
  const auto& due = dispatcher.GetCommandHandlersForType(core::MessageTypeOf<defence::CreateArmyUnitCommand>());
  const auto* asHandler = static_cast<const core::MessageHandler*>(window);
  ASSERT_TRUE(created.Contains(asHandler)) << "on the bus since play started";
  ASSERT_TRUE(due.Contains(asHandler));
  W().Destroy(W().Find("Windows"));
  W().Step();
  EXPECT_EQ(BarracksWindowContext::I(W()), nullptr);
  EXPECT_FALSE(created.Contains(asHandler));
  EXPECT_FALSE(due.Contains(asHandler));
  Player().AddCoins(100, true);
  ASSERT_TRUE(Roster().RequestUnit(UnitType::Archer, UnitLocation::Wall).Queued());
  Run(1);  // its news reaches nobody that is gone
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST(BarracksListItems, ForwardTheirClicksOnlyToACallbackThatIsSetAndFillTheirBarsFromTheTimeLeft) {
  testing_support::TempDir dir;
  engine::World world(testing_support::TestOptions(dir));
  screens::UnitViewContext unit(world);
  screens::UnitLocationViewContext post(world);
  screens::SelectableButtonViewContext from(world);
  EXPECT_NO_THROW(unit.Invoke("ClickCommand"));
  EXPECT_NO_THROW(post.Invoke("ClickCommand"));
  EXPECT_NO_THROW(from.Invoke("OnClickCommand"));
  std::vector<std::string> heard;
  unit.UnitType = UnitType::Knight;
  unit.OnUnitSelected = [&](UnitType t) { heard.push_back("unit " + std::to_string(int(t))); };
  post.Location = UnitLocation::Patrol;
  post.OnClicked = [&](UnitLocation l) { heard.push_back("post " + std::to_string(int(l))); };
  from.OnClick = [&] { heard.push_back("from"); };
  unit.Invoke("ClickCommand");
  post.Invoke("ClickCommand");
  from.Invoke("OnClickCommand");
  EXPECT_EQ(heard, (std::vector<std::string>{"unit 2", "post 3", "from"}));

  screens::UnitProgressViewContext row(world);
  for (auto [remaining, progress] : {std::pair{0.0f, 1.0f}, std::pair{1.0f, 0.0f}, std::pair{0.25f, 0.75f}}) {
    row.SetProgress(remaining);
    EXPECT_FLOAT_EQ(row.Progress.Get(), progress) << remaining;
  }
}

}  // namespace

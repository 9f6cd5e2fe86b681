// The world mode switch on the test town, with recording partners and
// screens: the calls of each mode in their order, what a repeat call does,
// the object lists, the townsfolk flag and the war's vanish step.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "core/flow/mode_changer.h"
#include "core/saves/saves_manager.h"
#include "core/state/player_state_controller.h"
#include "engine/binding/view_bindings.h"
#include "flow_test_support.h"
#include "screens/window_context.h"

namespace {

using core::ModeChanger;
using Modes = core::ModeChanger::Modes;
using ::testing::ElementsAreArray;

/// The army window that the switch hands itself to.
class ArmyWindow final : public flowtest::RecScreen, public core::IArmyManagementWindow {
 public:
  explicit ArmyWindow(engine::World& w) : RecScreen(w, "ArmyManagementWidowContext", {"IsEnabled"}) {}
  // Stays null until the switch hands itself over, so the first-frame test can tell "not yet" from
  // "done".
  ModeChanger* received = nullptr;
  void SetModeChanger(ModeChanger& changer) override { received = &changer; }
};

// Every test gets a freshly loaded scene filled with recording partners. Their calls go into one
// journal, and Take() returns its lines and empties it, so two Take() calls bracket exactly what
// happened between them.
class ModeSwitchTest : public ::testing::Test, public flowtest::FlowWorld {
 protected:
  void SetUp() override {
    world.LoadScene("CoreFlowTest");
    // Found by type wherever they are, so the order of creation does not matter.
    for (auto post : {core::UnitLocation::Guard, core::UnitLocation::Rest, core::UnitLocation::Wall,
                      core::UnitLocation::Patrol, core::UnitLocation::Castle})
      Add<flowtest::RecPostManager>("Post")->post = post;
    Add<flowtest::RecCaptain>("Captain");
    Add<flowtest::RecPrincess>("Princess");
    Add<flowtest::RecHeroes>("Heroes");
    Add<flowtest::RecNPCs>("NPCs");
    Add<flowtest::RecAnimals>("Animals");
    Add<flowtest::RecWave>("Wave");
    Add<flowtest::RecChests>("Chests");
    Add<flowtest::RecBuild>("Build");
    // The stalls are attached to objects that the loaded scene already holds, so LoadScene has to
    // come first. Both sit under Market, which war hides and peace shows again.
    AddTo<flowtest::RecShop>("Market/Stalls/FoodStall");
    AddTo<flowtest::RecShop>("Market/Stalls/HorseStall");
    Add<flowtest::RecDoor>("KitchenDoor");
    // A door without an off part must stay out of the sweep: the expected calls name
    // KitchenDoor.TurnOffRoom and nothing for GateDoor.
    Add<flowtest::RecDoor>("GateDoor")->hasOffPart = false;
    Add<flowtest::RecBarracksBuilding>("Barracks");
    hero = Add<flowtest::RecHero>("Hero");
    hero->gameObject().AddComponent<flowtest::RecDefender>();
    horse = Add<flowtest::RecHorse>("Horse");
    equipment = Add<flowtest::RecEquipment>("Equipment");
    // The equipment refers to the horse through a handle, so the horse has to be created before
    // this line.
    equipment->horse = engine::Handle<flowtest::RecHorse>(horse);
    Add<flowtest::RecStables>("Stables");
    tutorial = Add<flowtest::RecTutorial>("Tutorial");
    // A change of the arrow count is no partner call, so it is noted by hand. That puts it in the
    // same journal and lets the preparation test check its place among the other calls.
    arrows_ = core::PlayerStateController::I(world).State().Inventory().OnArrowsChanged.Subscribe(
        [this](const int&) { flowtest::Note(world, "State.Arrows"); });
    // Drops whatever the setup itself journalled, so that each test starts from an empty journal.
    Take();
  }
  ModeChanger& Changer() { return *ModeChanger::I(world); }
  // Tells whether an object is active together with all its parents. When Find returns null, every
  // object is compared by its full path, so an object that Find does not return can still be
  // judged.
  bool Shown(const std::string& path) {
    auto* o = world.Find(path);
    if (!o) {
      for (auto* any : world.Objects())
        if (any->Path() == path) return any->ActiveInHierarchy();
      // An unknown path fails the test outright. Returning false alone would let an
      // EXPECT_FALSE(Shown(...)) pass on a misspelt path.
      ADD_FAILURE() << "no object " << path;
      return false;
    }
    return o->ActiveInHierarchy();
  }
  std::string Label() { return world.Find("ModeLabel")->GetComponent<engine::Text3D>()->Text(); }
  engine::Colour LabelColour() { return world.Find("ModeLabel")->GetComponent<engine::Text3D>()->colour; }
  /// What TurnOffAllUIs journals with every screen open and shown: the
  /// swept windows are hidden and closed at once, not only hidden.
  static std::vector<std::string> ClosingTheWindows() {
    // The list has 44 lines: 3 for the upgrade and sharpen windows, 12 windows with 3 steps each,
    // and 5 closing ones. It is compared in order, so a window added to the sweep needs its lines
    // at the matching place.
    std::vector<std::string> calls = {"UpgradeBuildingWindowContext.CloseWindow", "UpgradeBuildingWindowContext.IsOpened=false",
                                      "SharpenUIContext.CloseWindowCommand"};
    // The order is window by window and not step by step: all three barracks lines come before the
    // first line of the army window.
    for (const char* w : {"BarracksWindowContext", "ArmyManagementWidowContext", "ProgressWindowContext", "ModesInfoUIContext",
                          "HeroesInfoUIContext", "InfoUIContext", "MiracleStonesUIContext", "BuyEmptySlotsUIContext",
                          "NewspaperUIContext", "CardPreviewUIContext", "AreYouSureUIContext", "StartUIContext"})
      for (const char* step : {".HideAtOnce", ".IsOpened=false", ".IsEnabled=false"}) calls.push_back(std::string(w) + step);
    // The main screen is switched on only after the windows are down, and the door's room goes off
    // last.
    for (const char* c : {"BallistaUIContext.IsEnabled=false", "MainUIContext.IsCurrentItemInfo=false",
                          "SitdownUIContext.IsSitButton=false", "MainUIContext.IsEnabled=true", "KitchenDoor.TurnOffRoom"})
      calls.push_back(c);
    return calls;
  }
  // The first list is taken by value, so appending to it leaves the caller's list untouched.
  static std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  // Members are built after the base classes, so the world already exists here, and before SetUp,
  // so the screens are there when the scene loads.
  flowtest::Screens screens{world};
  // These four pointers are filled by SetUp and own nothing. A test that destroys the object, as
  // the one with missing partners does with Hero, must not use the pointer afterwards.
  flowtest::RecHero* hero = nullptr;
  flowtest::RecHorse* horse = nullptr;
  flowtest::RecEquipment* equipment = nullptr;
  flowtest::RecTutorial* tutorial = nullptr;
  // Keeps the arrow callback subscribed for the whole test. As the last member it is destroyed
  // first, while the world it writes to still exists.
  engine::Subscription arrows_;
};

TEST_F(ModeSwitchTest, PreparationCallsItsPartnersInOrder) {
  // No Take() stands between this setup and the switch, so opening the screens and the Quietly
  // calls must leave no line in the journal; otherwise the exact comparison below would fail.
  screens.OpenAll();
  screens.sitdown->Quietly("IsEnabled", true);
  // Gives the switch a climb to stop, which is the first line expected.
  hero->climbing = true;
  // Puts the outdoors off beforehand, so that the checks at the end prove that preparation turned
  // it on again.
  ModeChanger::MainLocationOff(world);
  Changer().SetMode(1);
  // The whole journal is compared line by line, so a missing, additional or swapped call fails. A
  // new partner call in the switch therefore has to be entered here at its exact place.
  EXPECT_THAT(Take(), ElementsAreArray(Then(
                          {"Hero.StopClimbing", "MainUIContext.IsInventoryButton=true", "MainUIContext.IsModeProgress=true",
                           "Equipment.FullWarClothsOn", "Captain.SetMode 1", "Princess.SetMode 1", "NPCs.SetPrepareMode",
                           "Animals.AnimalsRunAway", "Wave.MainCallWave", "Build.DestroyBricksLeft",
                           "Hero.StopLookingForEnemies", "State.Arrows", "SitdownUIContext.CloseWindowCommand"},
                          ClosingTheWindows())));
  EXPECT_EQ(Changer().GetCurrentMode(), Modes::PREPARE);
  // The mode is kept twice, in the switch itself and in a copy read without one; both have to
  // agree after a real change.
  EXPECT_EQ(ModeChanger::CurrentMode(world), Modes::PREPARE);
  EXPECT_EQ(world.Prefs().GetInt("SavedGameMode0"), 1);
  EXPECT_EQ(Label(), "Prepare Mode");
  EXPECT_EQ(LabelColour(), Changer()._orangeColor);
  EXPECT_TRUE(ModeChanger::MainLocationIsOn(world));
  EXPECT_TRUE(Shown("Outdoors/Trees"));
  EXPECT_TRUE(Shown("Outdoors/Fountain"));
}

TEST_F(ModeSwitchTest, WarCallsItsPartnersInOrder) {
  // War is entered from preparation, and the lines this first switch writes are dropped by the
  // Take() below.
  Changer().SetMode(1);
  screens.OpenAll();
  screens.sitdown->Quietly("IsEnabled", true);
  // These three values are set opposite to what war is expected to write, so that each write shows
  // up as a change.
  screens.hud->Quietly("IsInventoryButton", true);
  screens.hud->Quietly("IsQuestsButton", true);
  screens.hud->Quietly("IsModeProgress", false);
  hero->climbing = true;
  // A mounted hero is needed for the Horse.Unmount line.
  hero->onHorse = true;
  Take();
  // SetUp creates five posts, yet only four are expected to receive the army mode.
  Changer().SetMode(2);
  // Dismounted before the stabled horses go; stood up before the windows close.
  EXPECT_THAT(Take(), ElementsAreArray(Then(
                          {"Hero.StopClimbing", "Tutorial.TutorialStep11", "MainUIContext.IsInventoryButton=false",
                           "Equipment.FullWarClothsOn", "HeroDefender.ClearCurrentEnemies", "MainUIContext.IsQuestsButton=false",
                           "FoodStall.RemoveAllItems", "HorseStall.RemoveAllItems", "MainUIContext.IsModeProgress=true",
                           "Post0.SetArmyMode 2", "Post1.SetArmyMode 2", "Post2.SetArmyMode 2", "Post3.SetArmyMode 2",
                           "Captain.SetMode 2", "Princess.SetMode 2", "NPCs.SetWarMode", "Wave.LaunchAttack",
                           "Chests.DestroyAndDeactivateChests", "Build.DestroyRoomUpgrades", "Hero.StartLookingForEnemies",
                           "SitdownUIContext.CloseWindowCommand", "Horse.Unmount", "Stables.DestroyAllHorses"},
                          ClosingTheWindows())));
  EXPECT_EQ(world.Prefs().GetInt("SavedGameMode0"), 2);
  EXPECT_EQ(Label(), "War Mode");
  EXPECT_EQ(LabelColour(), Changer()._redColor);
  EXPECT_FALSE(Shown("Market"));
}

TEST_F(ModeSwitchTest, PeaceCallsItsPartnersInOrder) {
  Changer().SetMode(2);
  // An active tutorial with only its first part complete is the state in which peace starts step
  // 13.
  tutorial->active = true;
  world.Prefs().SetInt("TutorialPart1Complete0", 1);
  screens.Window("UpgradeBuildingWindowContext").Quietly("IsEnabled", true);
  screens.hud->Quietly("IsModeProgress", false);
  // The hero climbs here as in the other two tests, but no StopClimbing line may appear.
  hero->climbing = true;
  Take();
  Changer().SetMode(0);
  // No climbing stopped and no windows closed in peace.
  EXPECT_THAT(Take(), ElementsAreArray(std::vector<std::string>{
                          "MainUIContext.IsModeProgress=true", "Tutorial.TutorialStep13", "FoodStall.SpawnItems",
                          "HorseStall.SpawnItems", "Heroes.ResetHeroesHP", "Captain.SetMode 0", "Princess.SetMode 0",
                          "NPCs.SetPieceMode", "Animals.SpawnAnimals", "Chests.SpawnAndActivateChests", "Stables.GetSavedValues",
                          "Build.SpawnAllUpgrades", "Build.SpawnBuildBricks", "Hero.StopLookingForEnemies",
                          "Barracks.CloseUpgradeWindow"}));
  EXPECT_EQ(world.Prefs().GetInt("SavedGameMode0"), 0);
  EXPECT_EQ(Label(), "Piece Mode");
  EXPECT_EQ(LabelColour(), Changer()._greenColor);
  // Asking for the stalls checks Market as well, since an object counts as shown only when its
  // parents are active too.
  EXPECT_TRUE(Shown("Market/Stalls"));
  EXPECT_EQ(core::MainGameController::Of(world).GameMode.Get(), core::GameMode::Peace);
}

TEST_F(ModeSwitchTest, ARepeatCallChangesNothingButTheStaticCopy) {
  Changer().SetMode(0);
  Take();
  Changer().SetMode(0);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(ModeChanger::CurrentMode(world), Modes::PIECE);

  // A second switch (a scene loaded again) moves the copy; the first one's
  // repeat call only brings the copy back.
  ModeChanger& first = Changer();
  // The first switch was taken by reference beforehand, because Changer() looks the instance up
  // anew on each call and could answer with the added one.
  auto* second = Add<ModeChanger>("SecondSwitch");
  second->SetMode(1);
  EXPECT_EQ(ModeChanger::CurrentMode(world), Modes::PREPARE);
  Take();
  // The first switch is still in peace, so for it this is a repeat: no partner is called, but the
  // shared copy goes from PREPARE back to PIECE while the second switch keeps its own mode.
  first.SetMode(0);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(ModeChanger::CurrentMode(world), Modes::PIECE);
  EXPECT_EQ(second->GetCurrentMode(), Modes::PREPARE);
}

TEST_F(ModeSwitchTest, TheFirstSwitchOfARunIsAWholePeace) {
  // Before any switch the mode is NONE and not peace. That is why the first SetMode(0) counts as a
  // change and runs completely.
  EXPECT_EQ(Changer().GetCurrentMode(), Modes::NONE);
  EXPECT_EQ(ModeChanger::CurrentMode(world), Modes::NONE);
  Changer().SetMode(0);
  const auto calls = Take();
  EXPECT_THAT(calls, testing::Contains("NPCs.SetPieceMode"));
  EXPECT_THAT(calls, testing::Contains("Build.SpawnBuildBricks"));
  Changer().SetMode(7);  // no such mode
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(Changer().GetCurrentMode(), Modes::PIECE);
}

TEST_F(ModeSwitchTest, PeaceFollowsTheTutorialParts) {
  struct Case {
    bool on;
    int p1, p2, p3;
    const char* step;  // or ""
    bool buttons;
    bool sitPlaces;
  };
  // Read down the active rows: with no part complete nothing starts, part 1 brings step 13, part 2
  // brings step 14 and the buttons, and part 3 ends the steps and brings the sitting places. With
  // the tutorial off everything is available at once.
  const Case cases[] = {
      {false, 0, 0, 0, "", true, true},
      {true, 0, 0, 0, "", false, false},
      {true, 1, 0, 0, "Tutorial.TutorialStep13", false, false},
      {true, 1, 1, 0, "Tutorial.TutorialStep14", true, false},
      {true, 1, 1, 1, "", true, true},
  };
  for (const auto& c : cases) {
    // Each case starts from preparation, since a second SetMode(0) in a row would be a repeat and
    // do nothing.
    Changer().SetMode(1);
    // The buttons are put off first, so that a true found later can only come from the switch to
    // peace.
    screens.hud->Quietly("IsInventoryButton", false);
    screens.hud->Quietly("IsQuestsButton", false);
    screens.hud->Quietly("IsArmyManagmentButton", false);
    tutorial->active = c.on;
    world.Prefs().SetInt("TutorialPart1Complete0", c.p1);
    world.Prefs().SetInt("TutorialPart2Complete0", c.p2);
    world.Prefs().SetInt("TutorialPart3Complete0", c.p3);
    Take();
    Changer().SetMode(0);
    const auto calls = Take();
    // Labels a failure with its row: "1110" is an active tutorial with parts 1 and 2 complete.
    const std::string what = std::to_string(c.on) + std::to_string(c.p1) + std::to_string(c.p2) + std::to_string(c.p3);
    // Counts every line that begins with "Tutorial.", so a wrong step or a second one is noticed,
    // not only the absence of the right one.
    const int steps = std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("Tutorial.", 0) == 0; });
    EXPECT_EQ(steps, *c.step ? 1 : 0) << what;
    if (*c.step) {
      EXPECT_THAT(calls, testing::Contains(c.step)) << what;
    }
    EXPECT_EQ(screens.hud->B("IsInventoryButton").Get(), c.buttons) << what;
    EXPECT_EQ(screens.hud->B("IsQuestsButton").Get(), c.buttons) << what;
    EXPECT_EQ(screens.hud->B("IsArmyManagmentButton").Get(), c.buttons) << what;
    EXPECT_EQ(Shown("SitPlaces"), c.sitPlaces) << what;
    EXPECT_TRUE(Shown("Benches")) << what;
  }
  Changer().OnSitPlaces();
  EXPECT_TRUE(Shown("SitPlaces"));
}

TEST_F(ModeSwitchTest, SkipPeaceModeLeavesTheTownsfolkAlone) {
  Changer().SetMode(1);
  Changer().SkipPeaceMode = true;
  Take();
  Changer().SetMode(0);
  EXPECT_THAT(Take(), testing::Not(testing::Contains("NPCs.SetPieceMode")));
  // The flag is used up by the peace it was set for, so the next peace treats the townsfolk as
  // usual.
  EXPECT_FALSE(Changer().SkipPeaceMode);

  Changer().SkipPeaceMode = true;
  Changer().SetMode(2);
  EXPECT_TRUE(Changer().SkipPeaceMode) << "war leaves the flag";
  Changer().SetMode(1);
  EXPECT_FALSE(Changer().SkipPeaceMode) << "preparation clears it";
}

TEST_F(ModeSwitchTest, ThePeaceThatAStartIntoPreparationPassesThroughStartsNoTutorialStep) {
  tutorial->active = true;
  struct Case {
    int p2;
    const char* step;
  } cases[] = {{0, "Tutorial.TutorialStep13"}, {1, "Tutorial.TutorialStep14"}};
  for (const auto& c : cases) {
    world.Prefs().SetInt("TutorialPart1Complete0", 1);
    world.Prefs().SetInt("TutorialPart2Complete0", c.p2);
    world.Prefs().SetInt("TutorialPart3Complete0", 0);
    // The flag has to be set before the SetMode(0), because that switch uses it up. The peace that
    // follows the war then finds it cleared and starts the step.
    Changer().SkipPeaceMode = true;  // as the start of play sets it before a start in preparation
    Changer().SetMode(0);
    Changer().SetMode(1);
    // Covers both switches at once, so the step may come neither from the passing peace nor from
    // the preparation after it.
    auto calls = Take();
    EXPECT_THAT(calls, testing::Not(testing::Contains(c.step))) << c.p2;
    Changer().SetMode(2);
    Changer().SetMode(0);
    calls = Take();
    EXPECT_THAT(calls, testing::Contains(c.step)) << c.p2 << ": the peace after the war is the real one";
    // Leaves peace again; otherwise the next case's SetMode(0) would be a repeat and its flag
    // would not be used up.
    Changer().SetMode(1);
  }
}

TEST_F(ModeSwitchTest, ObjectListsFollowTheMode) {
  struct Expect {
    int mode;
    bool wounded, warBanners, benches;
  };
  // The order 1, 2, 0, 2, 1 enters war from both preparation and peace, and preparation both at
  // the start and after a war, so a list left over from the mode before would show.
  for (const Expect e : {Expect{1, true, false, true}, Expect{2, false, true, true}, Expect{0, false, false, true},
                         Expect{2, false, true, true}, Expect{1, true, false, true}}) {
    Changer().SetMode(e.mode);
    EXPECT_EQ(Shown("WoundedSoldier"), e.wounded) << e.mode;
    EXPECT_EQ(Shown("WarBanners"), e.warBanners) << e.mode;
    // Benches are expected even in war, because no time passes in this loop and the vanish step
    // comes a second later.
    EXPECT_EQ(Shown("Benches"), e.benches) << e.mode;
  }
}

TEST_F(ModeSwitchTest, WarHidesItsVanishingObjectsOneSecondIn) {
  Changer().SetMode(2);
  // The two runs, 0.9 and then 1.1 seconds in total, enclose the one-second mark from both sides.
  world.RunSeconds(0.9);
  EXPECT_TRUE(Shown("Benches"));
  world.RunSeconds(0.2);
  EXPECT_FALSE(Shown("Benches"));
  EXPECT_FALSE(Shown("SitPlaces"));
}

TEST_F(ModeSwitchTest, AnotherSwitchCancelsTheWarsVanishStep) {
  Changer().SetMode(2);
  world.RunSeconds(0.5);
  Changer().SetMode(1);  // a lost wave replayed at once
  EXPECT_FALSE(Changer().VanishPending());
  // By now 1.5 seconds have passed since war began, so a step that was still pending would have
  // hidden both objects.
  world.RunSeconds(1);
  EXPECT_TRUE(Shown("Benches"));
  EXPECT_TRUE(Shown("SitPlaces"));
}

TEST_F(ModeSwitchTest, SpawnedBricksLeftIsOneOrTwo) {
  std::set<int> seen;
  for (int i = 0; i < 40; ++i) {
    Changer().SetMode(1);
    // The default of -1 makes a value that was not stored show up in the set, where the comparison
    // rejects it.
    seen.insert(world.Prefs().GetInt("SpawnedBricksLeft", -1));
    // Going back to peace makes the next SetMode(1) a real switch, with a new draw.
    Changer().SetMode(0);
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2}));
}

TEST_F(ModeSwitchTest, InactiveCaptainAndMissingPartnersAreSkipped) {
  // Covers two kinds of absence: the captain still exists but is inactive, while the partners
  // below are destroyed altogether.
  world.Find("Captain")->SetActive(false);
  for (const char* name : {"NPCs", "Animals", "Wave", "Stables", "Hero"}) world.Destroy(world.Find(name));
  world.Step();
  Take();
  Changer().SetMode(2);
  const auto calls = Take();
  EXPECT_THAT(calls, testing::Not(testing::Contains("Captain.SetMode 2")));
  EXPECT_THAT(calls, testing::Contains("Princess.SetMode 2"));
  EXPECT_THAT(calls, testing::Not(testing::Contains("Wave.LaunchAttack")));
  // The switch has to reach its end in spite of the gaps: the mode is set and no error is
  // reported.
  EXPECT_EQ(Changer().GetCurrentMode(), Modes::WAR);
  EXPECT_EQ(Errors().size(), 0u);
}

TEST_F(ModeSwitchTest, MainLocationOnAndOff) {
  ModeChanger::MainLocationOff(world);
  EXPECT_FALSE(ModeChanger::MainLocationIsOn(world));
  EXPECT_FALSE(Shown("Outdoors/Trees"));
  ModeChanger::MainLocationOn(world);
  EXPECT_TRUE(Shown("Outdoors/Fountain"));
  ModeChanger::MainLocationOff(world);
  Changer().SetMode(0);
  EXPECT_FALSE(ModeChanger::MainLocationIsOn(world)) << "peace leaves the hero indoors";
  // Unlike peace, war brings the outdoors back; the location is still off from the call before the
  // peace.
  Changer().SetMode(2);
  EXPECT_TRUE(ModeChanger::MainLocationIsOn(world));
}

TEST_F(ModeSwitchTest, TheArmyWindowIsHandedTheSwitchOnItsFirstFrame) {
  ArmyWindow window(world);
  EXPECT_EQ(window.received, nullptr);
  world.Step();
  EXPECT_EQ(window.received, &Changer());
}

/// An animated window under the barracks' name, counting its notifications.
class SweptWindow final : public screens::BaseWindowContext {
 public:
  explicit SweptWindow(engine::World& w) : BaseWindowContext(w, "BarracksWindowContext", screens::WindowKind::Animated) {}
  // EndScreen is called here and not left to a base destructor, because virtual calls made from
  // there would no longer reach the overrides below.
  ~SweptWindow() override { EndScreen(); }
  int opened = 0, closed = 0, closingStarted = 0, openingStarted = 0;

 protected:
  void OnOpened() override { ++opened; }
  void OnClosed() override { ++closed; }
  void OnClosingStarted() override { ++closingStarted; }
  void OnOpeningStarted() override { ++openingStarted; }
};

// Hidden by IsEnabled alone, an open animated window stayed logically open and
// its next OpenWindow did nothing.
TEST_F(ModeSwitchTest, TheSweepClosesAnOpenAnimatedWindowSoThatItOpensAgain) {
  SweptWindow barracks(world);  // newer than the recording one: it answers to the name
  barracks.Activate();
  // Ties a half-second clip to IsOpened and names the callback for its end, so opening and closing
  // take time as they do for a real animated window.
  engine::AnimationBinding::Attach(*world.CreateObject("BarracksView"), "BarracksWindowContext.IsOpened", "OpenClose", 0.5f,
                                   "BarracksWindowContext.OpenAnimOver");
  // Measures unscaled time, so the length does not depend on the time scale. The tiny tolerance
  // keeps a rounding error in the summed frames from costing an additional frame.
  const auto runFor = [this](double seconds) {
    const double end = world.Clock().unscaledTime + seconds;
    while (world.Clock().unscaledTime + 1e-9 < end) world.Step();
  };
  barracks.OpenWindow();
  runFor(1);
  ASSERT_STREQ(barracks.StateName(), "open");

  // No frame runs between the sweep and the checks, so the window has to be closed, with both
  // notifications sent, within the call itself.
  Changer().TurnOffAllUIs();
  EXPECT_STREQ(barracks.StateName(), "closed");
  EXPECT_EQ(barracks.closingStarted, 1);
  EXPECT_EQ(barracks.closed, 1);
  runFor(1);  // the close clip the sweep started ends on a closed window
  EXPECT_STREQ(barracks.StateName(), "closed");
  EXPECT_EQ(barracks.closed, 1) << "told once";

  barracks.OpenWindow();
  EXPECT_STREQ(barracks.StateName(), "opening");
  // One start for each OpenWindow call; a second call that did nothing would leave this at 1.
  EXPECT_EQ(barracks.openingStarted, 2);
  runFor(1);
  EXPECT_STREQ(barracks.StateName(), "open");
  EXPECT_EQ(barracks.opened, 2);
  EXPECT_EQ(barracks.closed, 1);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(ModeSwitchTest, ThePlayerStateSavesArrowsOnlyInPeace) {
  auto& state = core::PlayerStateController::I(world);
  // Reads the file anew on each call, so it shows what was really saved and not what the state
  // holds in memory.
  auto savedArrows = [&] {
    return nlohmann::json::parse(flowtest::FlowWorld::dir.Read("data/State.json"))["Inventory"]["Arrows"].get<int>();
  };
  const int start = state.GetArrows();
  Changer().SetMode(1);
  state.AddArrows(5);
  EXPECT_EQ(savedArrows(), start);
  Changer().SetMode(0);
  state.AddArrows(1);
  // With 10 arrows at the start, the 5 added in preparation make 15 in memory while the file still
  // says 10. The one added in peace saves the whole count, 16, so nothing gained earlier is lost.
  EXPECT_EQ(savedArrows(), start + 6);
}

}  // namespace

// An upgradable building's upgrade window in the default town: what the
// building puts in it (its picture from its BuildingStats, its row's name,
// level, price, timer and property lines), the upgrade tapped in the window
// with and without the beans, the refills as the upgrade starts and ends,
// the top level, and closing only by the building that opened it (or its
// going away).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/play_session.h"
#include "core/saves/saves_manager.h"
#include "core/state/player_state_controller.h"
#include "core/util/date_time.h"
#include "economy/buildings/building_stats.h"
#include "economy/buildings/upgradable_building.h"
#include "engine/localisation/localisation.h"
#include "engine/object.h"
#include "engine/world.h"
#include "screens/windows/upgrade_building_window_context.h"
#include "temp_dir.h"

namespace {

using screens::UpgradeBuildingWindowContext;

/// A building whose upgrades take its row's "UpgradeTime" and whose one
/// property line is its level, doubled.
class WindowBuilding final : public economy::UpgradableBuilding {
 public:
  // Only the base building's fields are registered; the counter below belongs to the test and is
  // not among them.
  static void Fields(engine::FieldList<WindowBuilding>& f) { BaseFields(f); }
  // Counts the finished upgrades reported to this building, so a test can tell one report from
  // two.
  int raised = 0;

 protected:
  // Uses the level held when it is asked; at level 1 the tests see a countdown of one minute. The
  // row must have an "UpgradeTime" entry, as the result is used without a check.
  double GetUpgradeTime() override { return BuildingData()->FindUpgrade("UpgradeTime")->GetValueForLevel(Level()); }
  void AddUpgradeProperties(screens::UpgradeWindowDto& dto) override {
    auto line = std::make_unique<screens::UpgradePropertyContext>(world());
    // The gain is fixed at 2 because doubling the next level adds 2 to any value: level 1 shows 2
    // and level 2 shows 4. At the top level the gain is empty, which drops the bracketed part from
    // the line.
    line->SetValues("Double", std::to_string(2 * Level()), MaxLvlReached() ? "" : "2");
    dto.UpgradeProperties.push_back(std::move(line));
  }
  void OnBuildingUpgraded() override {
    // The base handling runs first, so the override adds the count without replacing what an ended
    // upgrade normally does.
    UpgradableBuilding::OnBuildingUpgraded();
    ++raised;
  }
};

// Each test runs in a loaded town with two extra buildings, one with a picture and one without,
// that share the town's single upgrade window. Wall time is held in a field, so countdowns move
// only when a test moves them.
class BuildingWindow : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  // The callback gets the preferences before the town loads, so values it stores, such as a
  // building's level, are what the buildings start from.
  void Start(const std::function<void(engine::Preferences&)>& before = {}) {
    if (world) world->Step();
    // The old world is dropped before the new one is made; assigning straight over it would have
    // both alive at once on the same directory.
    world.reset();
    world = std::make_unique<engine::World>(testing_support::TestOptions(dir, true));
    // The field is read at each call, so changing it later moves the world's clock.
    world->Wall().Inject([this] { return now; });
    if (before) before(world->Prefs());
    core::SavesManager::StoreTutorialCompleted(world->Prefs());
    app::LoadTown(*world);
    world->Step();
    barracks = Make("TestBarracks", "Barracks", "BarracksPic");
    farm = Make("TestFarm", "Farm", "");
    world->Step();
    window = UpgradeBuildingWindowContext::I(*world);
    ASSERT_NE(window, nullptr);
  }
  WindowBuilding* Make(const std::string& name, const std::string& id, const std::string& pic) {
    engine::GameObject* root = world->CreateObject(name);
    // Kept inactive while it is put together, so the building first becomes active with its id and
    // its stats already in place.
    root->SetActive(false);
    // An empty picture name means no stats component at all, not stats with an empty picture.
    if (!pic.empty()) root->AddComponent<economy::BuildingStats>()->pic = pic;
    auto* b = root->AddComponent<WindowBuilding>();
    b->Id = id;
    root->SetActive(true);
    return b;
  }
  // Moves wall time and world time together, one second at a time; RunSeconds alone leaves the
  // wall clock still. Part seconds are dropped, so 2.9 would run 2.
  void Live(double seconds) {
    for (int i = 0; i < int(seconds); ++i) {
      now += engine::kTicksPerSecond;
      world->RunSeconds(1);
    }
  }
  void SetBeans(int beans) {
    // Reaches the amount by adding or spending the difference; when the bank already holds it,
    // neither happens.
    auto& state = core::PlayerStateController::I(*world);
    const int have = state.State().Bank().Beans();
    if (beans > have) state.AddBeans(beans - have, true);
    if (beans < have) {
      ASSERT_TRUE(state.BuyWithBeans(have - beans));
    }
  }
  int Beans() { return core::PlayerStateController::I(*world).State().Bank().Beans(); }
  int Completed() { return world->Prefs().GetInt("UpgradesCompletedQuantity0", 0); }
  std::string Tr(const std::string& term) { return world->System<engine::Localisation>().Translate(term); }
  std::string Line() { return window->UpgradeProperties.Empty() ? "" : window->UpgradeProperties[0].Value.Get(); }

  // Declared before the world so that it is destroyed after it. It also outlasts each Start within
  // a test, which carries the stored values over.
  testing_support::TempDir dir;
  engine::WallTicks now = core::DateTime::FromParts(2026, 3, 14, 9, 30, 0).ticks;
  std::unique_ptr<engine::World> world;
  // The world owns the buildings and the window; Start fills these pointers again after replacing
  // it.
  WindowBuilding* barracks = nullptr;
  WindowBuilding* farm = nullptr;
  UpgradeBuildingWindowContext* window = nullptr;
};

TEST_F(BuildingWindow, TheBuildingFillsTheWindowWithItselfAndItsNextLevel) {
  barracks->OpenUpgradeWindow();
  EXPECT_TRUE(window->IsOpened.Get());
  EXPECT_EQ(window->Sender, barracks);
  EXPECT_TRUE(barracks->IsUpgradeWindowSender());
  EXPECT_EQ(window->BuildingName.Get(), Tr("BarracksBuilding"));
  EXPECT_EQ(window->BuildingIcon.Get(), "BarracksPic");
  EXPECT_EQ(window->BuildingLevel.Get(), 1);
  EXPECT_EQ(window->UpgradePrice.Get(), 10);
  EXPECT_TRUE(window->IsUpgradeButton.Get());
  EXPECT_FALSE(window->IsUpgradeProgress.Get());
  EXPECT_EQ(Line(), "Double: <color=#00A6FF>2</color> <color=\"green\">(+2)</color>");
  // The window is handed the building's own timer, not one of its own.
  EXPECT_EQ(window->Dto().Timer, barracks->UpgradeTimer());

  // A building without stats shows no picture; the farm's row gives its name.
  farm->OpenUpgradeWindow();
  EXPECT_EQ(window->Sender, farm);
  EXPECT_EQ(window->BuildingIcon.Get(), "");
  EXPECT_EQ(window->BuildingName.Get(), Tr("FarmBuilding"));
}

TEST_F(BuildingWindow, AnUpgradeTappedInTheWindowPaysCountsAndRefillsAsItStartsAndEnds) {
  // 15 pays the first price of 10 and leaves 5, too few for the second price of 20.
  SetBeans(15);
  barracks->OpenUpgradeWindow();
  world->RunSeconds(0.5);
  window->Invoke("UpgradeCommand");
  EXPECT_EQ(Beans(), 5);
  EXPECT_EQ(Completed(), 1);
  EXPECT_TRUE(barracks->IsUpgrading());
  // Refilled at once: the old level while the countdown runs.
  EXPECT_EQ(window->BuildingLevel.Get(), 1);
  EXPECT_FALSE(window->IsUpgradeButton.Get());
  EXPECT_TRUE(window->IsUpgradeProgress.Get());
  // The half second run before the tap did not move the wall clock, so the full minute is still
  // shown.
  EXPECT_EQ(window->TimeLeft.Get(), "1 " + Tr("min") + " 0 " + Tr("sec"));
  Live(30);
  EXPECT_EQ(window->TimeLeft.Get(), "0 " + Tr("min") + " 30 " + Tr("sec"));

  // A tap while it runs is refused: nothing paid, nothing counted.
  window->Invoke("UpgradeCommand");
  EXPECT_EQ(Beans(), 5);
  EXPECT_EQ(Completed(), 1);
  EXPECT_TRUE(window->IsError.Get());

  // With the 30 seconds already gone this makes 61, one past the minute.
  Live(31);
  EXPECT_EQ(barracks->Level(), 2);
  EXPECT_EQ(barracks->raised, 1);
  EXPECT_EQ(window->BuildingLevel.Get(), 2) << "refilled when the upgrade ended";
  EXPECT_EQ(window->UpgradePrice.Get(), 20);
  EXPECT_EQ(Line(), "Double: <color=#00A6FF>4</color> <color=\"green\">(+2)</color>");
  EXPECT_TRUE(window->IsUpgradeButton.Get());

  // Too few beans for the next one: refused, the window as it was.
  window->IsError = false;
  window->Invoke("UpgradeCommand");
  EXPECT_EQ(Beans(), 5);
  EXPECT_EQ(Completed(), 1);
  EXPECT_TRUE(window->IsError.Get());
  EXPECT_FALSE(barracks->IsUpgrading());
  EXPECT_EQ(window->BuildingLevel.Get(), 2);
}

TEST_F(BuildingWindow, AnUpgradeEndingForAnotherBuildingLeavesTheWindowAlone) {
  SetBeans(10);
  // The farm's upgrade is started without the window, which is then opened for the barracks while
  // the farm's countdown runs.
  ASSERT_TRUE(farm->PayAndUpgrade());
  barracks->OpenUpgradeWindow();
  Live(61);
  EXPECT_EQ(farm->Level(), 2);
  EXPECT_EQ(window->Sender, barracks);
  EXPECT_EQ(window->BuildingName.Get(), Tr("BarracksBuilding"));
  EXPECT_EQ(window->BuildingLevel.Get(), 1);
}

TEST_F(BuildingWindow, ABuildingAtItsTopLevelOffersNoUpgrade) {
  // SetUp has already started a town once; this second start loads it again with the level stored
  // under the building's id.
  Start([](engine::Preferences& p) { p.SetInt("Barracks", 10); });
  barracks->OpenUpgradeWindow();
  world->RunSeconds(0.5);
  EXPECT_EQ(window->BuildingLevel.Get(), 10);
  EXPECT_FALSE(window->Dto().CanBeUpgraded);
  EXPECT_EQ(window->UpgradePrice.Get(), 0);
  EXPECT_FALSE(window->IsUpgradeButton.Get());
  EXPECT_FALSE(window->IsUpgradeProgress.Get());
  // Twice level 10, with no gain shown after it.
  EXPECT_EQ(Line(), "Double: <color=#00A6FF>20</color>");
}

TEST_F(BuildingWindow, OnlyTheBuildingThatOpenedTheWindowClosesItAndItsGoingClosesItToo) {
  barracks->OpenUpgradeWindow();
  world->RunSeconds(0.5);
  // The farm is not the window's sender, so its request changes nothing.
  farm->CloseUpgradeWindow();
  EXPECT_TRUE(window->IsOpened.Get());
  barracks->CloseUpgradeWindow();
  EXPECT_FALSE(window->IsOpened.Get());
  world->RunSeconds(0.5);
  EXPECT_EQ(window->Sender, nullptr);
  EXPECT_FALSE(barracks->IsUpgradeWindowSender());

  farm->OpenUpgradeWindow();
  world->RunSeconds(0.5);
  // The building goes while its window is open, without asking for it to be closed first.
  world->Destroy(&farm->gameObject());
  world->Step();
  EXPECT_FALSE(window->IsOpened.Get());
  EXPECT_FALSE(window->HasDto());
  world->RunSeconds(1);  // nothing reads the gone building
}

}  // namespace

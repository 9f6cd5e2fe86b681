// Upgradable buildings in the default town: a paid upgrade runs its
// countdown on the device clock and raises the level when it ends, also
// across a restart in the middle and after it would have ended; what a fresh
// install holds; and refused upgrades (too few beans, already upgrading, the
// top level) that take nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/play_session.h"
#include "core/saves/saves_manager.h"
#include "core/state/player_state_controller.h"
#include "core/util/date_time.h"
#include "economy/buildings/upgradable_building.h"
#include "engine/assets.h"
#include "engine/object.h"
#include "engine/world.h"
#include "short_day_assets.h"
#include "temp_dir.h"

namespace {

using economy::SerializableTimer;
using economy::UpgradableBuilding;

/// A building whose upgrades take the times of its row's "UpgradeTime" values.
class TimedBuilding final : public UpgradableBuilding {
 public:
  static void Fields(engine::FieldList<TimedBuilding>& f) { BaseFields(f); }
  bool instant = false;  ///< Every upgrade at once.
  int raised = 0;

 protected:
  double GetUpgradeTime() override {
    return instant ? 0 : BuildingData()->FindUpgrade("UpgradeTime")->GetValueForLevel(Level());
  }
  void OnBuildingUpgraded() override {
    UpgradableBuilding::OnBuildingUpgraded();
    ++raised;
  }
};

// The barracks' row under an id of its own: the town's barracks keeps its
// level under "Barracks", and two buildings on one Id would both raise it.
constexpr const char* kId = "TestBuilding";  // prices 10, 20, ...; 60 s from level 1, 120 s from level 2

/// The project's assets with the barracks' row copied under kId.
std::string AssetsWithTestRow(const testing_support::TempDir& dir) {
  return testing_support::AssetsWithGameData(dir, [](nlohmann::json& data) {
    nlohmann::json row = data["BuildingUpgrades"][0];
    row["BuildingId"] = kId;
    data["BuildingUpgrades"].push_back(row);
  }) + ":" + CASTLE_TEST_ASSETS;
}

/// The town on a data folder that outlives it, with the device clock in the
/// test's hand, so a restart reads what the last run stored after as long an
/// absence as the test likes.
class Building : public ::testing::Test {
 protected:
  /// Starts (or starts again) the town with the building; `before` edits the stored keys first.
  void Start(const std::function<void(engine::Preferences&)>& before = {}, bool instant = false) {
    if (world) world->Step();  // the frame's end stores what it changed
    building = nullptr;
    world.reset();
    static testing_support::TempDir assetsDir;
    static const std::string assets = AssetsWithTestRow(assetsDir);
    auto options = testing_support::TestOptions(dir, true);
    options.assetsDir = assets;
    world = std::make_unique<engine::World>(options);
    world->Wall().Inject([this] { return now; });
    if (before) before(world->Prefs());
    core::SavesManager::StoreTutorialCompleted(world->Prefs());
    app::LoadTown(*world);
    world->Step();
    engine::GameObject* root = world->CreateObject("TestBuilding");
    root->SetActive(false);  // scene values first, then creation
    engine::GameObject* holder = world->CreateObject("ProgressBar", root);
    holder->SetActive(false);
    engine::GameObject* fill = world->CreateObject("Fill", holder);
    building = root->AddComponent<TimedBuilding>();
    building->Id = kId;
    building->ProgressBarFill = fill;
    building->instant = instant;
    root->SetActive(true);
    bar = holder;
    world->Step();
  }
  void Away(double seconds) { now += engine::WallTicks(seconds * double(engine::kTicksPerSecond)); }
  /// Frames of game time, the device clock standing still.
  void Play(double seconds) { world->RunSeconds(seconds); }
  /// Game time and the device clock going on together.
  void Live(double seconds) {
    for (int i = 0; i < int(seconds); ++i) {
      Away(1);
      world->RunSeconds(1);
    }
  }
  core::PlayerStateController& State() { return core::PlayerStateController::I(*world); }
  int Beans() { return State().State().Bank().Beans(); }
  void SetBeans(int beans) {
    const int have = Beans();
    if (beans > have) State().AddBeans(beans - have, true);
    if (beans < have) {
      ASSERT_TRUE(State().BuyWithBeans(have - beans));
    }
  }
  engine::Preferences& Prefs() { return world->Prefs(); }
  int StoredLevel() { return Prefs().GetInt(kId, -1); }
  int StoredCompleted() { return Prefs().GetInt(SerializableTimer::CompletedKey(kId), -1); }
  std::string StoredDue() { return Prefs().GetString(SerializableTimer::DueTimeKey(kId), ""); }
  std::string TextIn(double seconds) const {
    return core::DateTime{now}.AddSeconds(seconds).ToInvariantText();
  }
  int Logged(const std::string& line) {
    int n = 0;
    for (const auto& l : world->GetLog().Lines())
      if (l.text == line) ++n;
    return n;
  }

  testing_support::TempDir dir;
  engine::WallTicks now = core::DateTime::FromParts(2026, 3, 14, 9, 30, 0).ticks;
  std::unique_ptr<engine::World> world;
  TimedBuilding* building = nullptr;
  engine::GameObject* bar = nullptr;
};

TEST_F(Building, AFreshInstallIsLevelOneWithNoUpgradeRunning) {
  Start();
  EXPECT_EQ(building->Level(), 1);
  EXPECT_EQ(building->MaxLvl(), 10);  // nine prices
  EXPECT_FALSE(building->MaxLvlReached());
  EXPECT_EQ(building->UpgradePrice(), 10);
  EXPECT_TRUE(building->UpgradeTimer()->IsCompleted());
  EXPECT_FALSE(building->UpgradeTimer()->HasTimeLeft());
  EXPECT_LT(building->UpgradeTimer()->TimeLeft(), 0);
  EXPECT_FALSE(building->IsUpgrading());
  EXPECT_FALSE(bar->ActiveSelf());
  EXPECT_EQ(building->raised, 0);
  EXPECT_EQ(UpgradableBuilding::BuildingIds(*world),
            (std::vector<std::string>{"Barracks", "Blacksmith", "Farm", "Fortress", kId}));
}

TEST_F(Building, APaidUpgradeCountsDownOnTheDeviceClockAndRaisesTheLevelWhenItEnds) {
  Start();
  SetBeans(30);
  ASSERT_TRUE(building->PayAndUpgrade());
  EXPECT_EQ(Beans(), 20);
  EXPECT_TRUE(building->IsUpgrading());
  EXPECT_TRUE(bar->ActiveSelf());
  EXPECT_EQ(building->Level(), 1) << "the old level holds while the countdown runs";
  world->Step();
  EXPECT_EQ(StoredCompleted(), 0);
  EXPECT_EQ(StoredDue(), TextIn(60));

  // Game time alone does not end it: the due time is on the device clock.
  Play(120);
  EXPECT_EQ(building->Level(), 1);
  EXPECT_TRUE(building->IsUpgrading());

  // Nor does an object switched off and on again lose it.
  building->gameObject().SetActive(false);
  building->gameObject().SetActive(true);

  Live(59);
  EXPECT_EQ(building->Level(), 1);
  EXPECT_NEAR(building->UpgradeTimer()->SecondsLeft(), 1, 1e-6);
  Live(2);
  EXPECT_EQ(building->Level(), 2);
  EXPECT_EQ(building->raised, 1);
  EXPECT_FALSE(building->IsUpgrading());
  EXPECT_EQ(Logged("Building upgraded to level 2"), 1);
  world->Step();
  EXPECT_EQ(StoredLevel(), 2);
  EXPECT_EQ(StoredCompleted(), 1);

  // The next one costs the next price and takes the next level's time.
  ASSERT_TRUE(building->PayAndUpgrade());
  EXPECT_EQ(Beans(), 0);
  Live(119);
  EXPECT_EQ(building->Level(), 2);
  Live(2);
  EXPECT_EQ(building->Level(), 3);
  EXPECT_EQ(building->raised, 2);
}

TEST_F(Building, AnUpgradeSurvivesARestart) {
  struct Row {
    const char* what;
    double away;      // seconds closed, from the start of a 60 s upgrade
    int levelAtStart;  // the level on coming back
    bool resumed;      // the countdown goes on
  };
  const Row rows[] = {
      {"closed in the middle", 30, 1, true},
      {"closed until after it would have ended", 100, 2, false},
      {"closed until the very due time", 60, 2, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Start([](engine::Preferences& p) { p.DeleteAll(); });
    SetBeans(10);
    ASSERT_TRUE(building->PayAndUpgrade());
    world->Step();
    world.reset();  // the game closes
    Away(r.away);
    Start();
    EXPECT_EQ(building->Level(), r.levelAtStart);
    EXPECT_EQ(building->IsUpgrading(), r.resumed);
    EXPECT_EQ(bar->ActiveSelf(), r.resumed);
    EXPECT_EQ(Beans(), 0) << "paid once";
    if (r.resumed) {
      EXPECT_NEAR(building->UpgradeTimer()->SecondsLeft(), 60 - r.away, 1e-6);
      EXPECT_NEAR(building->UpgradeTimer()->GetProgress(), 0, 1e-6) << "a resumed countdown counts from the resume";
      Live(60 - r.away - 1);
      EXPECT_EQ(building->Level(), 1);
      Live(2);
    }
    EXPECT_EQ(building->Level(), 2);
    EXPECT_EQ(building->raised, 1) << "raised once, by whichever run saw the end";
    world->Step();
    EXPECT_EQ(StoredLevel(), 2);
    EXPECT_EQ(StoredCompleted(), 1);
    // And a further restart changes nothing.
    Away(1000);
    Start();
    EXPECT_EQ(building->Level(), 2);
    EXPECT_EQ(building->raised, 0);
  }
}

TEST_F(Building, ARefusedUpgradeTakesNothing) {
  using Prefs = engine::Preferences;
  struct Row {
    const char* what;
    std::function<void(Prefs&)> stored;      // the store before the town starts
    std::function<void()> arrange;       // then, on the started town
    int beans;
    const char* error;  // logged, or null
  };
  const auto upgrading = [this] {
    SetBeans(10);
    ASSERT_TRUE(building->PayAndUpgrade());
  };
  const Row rows[] = {
      {"too few beans", {}, {}, 9, nullptr},
      {"already upgrading", {}, upgrading, 100, economy::kBuildingIsUpgradingText},
      {"its due time just passed, the wait not yet resumed", {},
       [&] {
         upgrading();
         Away(61);
       },
       100, economy::kBuildingIsUpgradingText},
      {"at the top level", [](Prefs& p) { p.SetInt(kId, 10); }, {}, 500, economy::kMaxLevelReachedText},
      {"above the top level (a damaged save)", [](Prefs& p) { p.SetInt(kId, 14); }, {}, 500,
       economy::kMaxLevelReachedText},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Start([&](Prefs& p) {
      p.DeleteAll();
      if (r.stored) r.stored(p);
    });
    if (r.arrange) r.arrange();
    SetBeans(r.beans);
    // No frame runs from here to the refusal: a due time just passed stays unseen.
    const int level = building->Level();
    const bool wasUpgrading = building->IsUpgrading();
    const std::string due = StoredDue();
    const int completed = StoredCompleted();
    const int errors = r.error ? Logged(r.error) : 0;

    EXPECT_FALSE(building->PayAndUpgrade());
    EXPECT_EQ(Beans(), r.beans);
    EXPECT_EQ(building->Level(), level);
    EXPECT_EQ(building->IsUpgrading(), wasUpgrading);
    EXPECT_EQ(StoredDue(), due);
    EXPECT_EQ(StoredCompleted(), completed);
    if (r.error) {
      EXPECT_EQ(Logged(r.error), errors + 1);
    }

    // Starting it unpaid is refused alike.
    if (r.error) {
      building->UpgradeBuilding();
      EXPECT_EQ(building->Level(), level);
      EXPECT_EQ(StoredDue(), due);
      EXPECT_EQ(Logged(r.error), errors + 2);
    }
    // Whatever was running ends once, as it would have.
    Live(61);
    EXPECT_EQ(building->raised, wasUpgrading ? 1 : 0);
    EXPECT_EQ(building->Level(), level + (wasUpgrading ? 1 : 0));
  }
}

TEST_F(Building, AnUpgradeOfNoTimeRaisesTheLevelAtOnceAndLeavesTheTimer) {
  Start({}, true);
  world->Step();
  const std::string due = StoredDue();
  const int completed = StoredCompleted();
  SetBeans(30);
  ASSERT_TRUE(building->PayAndUpgrade());
  EXPECT_EQ(building->Level(), 2);
  ASSERT_TRUE(building->PayAndUpgrade());
  EXPECT_EQ(building->Level(), 3);
  EXPECT_EQ(Beans(), 0);
  EXPECT_FALSE(bar->ActiveSelf());
  world->Step();
  EXPECT_EQ(StoredDue(), due);
  EXPECT_EQ(StoredCompleted(), completed);
  EXPECT_TRUE(building->UpgradeTimer()->IsCompleted());
}

TEST_F(Building, DamagedStoredLevelsAndTimersAreBoundedWithALineAndGiveNoFreeLevel) {
  struct Row {
    const char* what;
    int level;            // stored level
    int flag;             // stored completed flag
    double dueIn;         // stored due time from now
    int expectedLevel;
    bool upgrading;
    const char* line;     // part of the one error line
  };
  const int top = 10;
  const Row rows[] = {
      {"a level past the table", 11, 1, -10, top, false, "read as the top level 10"},
      {"the largest level", 2147483647, 1, -10, top, false, "read as the top level 10"},
      {"a due upgrade at the top level", top, 0, -10, top, false, "raises nothing"},
      {"a flag neither 0 nor 1", 1, 7, -10, 1, false, "upgrade flag 7"},
      {"a negative flag", 1, -1, -10, 1, false, "upgrade flag -1"},
      {"an upgrade due in ten years", 1, 0, 10 * 365 * 86400.0, 1, true, "more than its 60 s"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Start([&](engine::Preferences& p) {
      p.DeleteAll();
      p.SetInt(kId, r.level);
      p.SetInt(SerializableTimer::CompletedKey(kId), r.flag);
      p.SetString(SerializableTimer::DueTimeKey(kId), TextIn(r.dueIn));
    });
    EXPECT_EQ(building->Level(), r.expectedLevel);
    EXPECT_EQ(building->IsUpgrading(), r.upgrading);
    int lines = 0;
    for (const auto& l : world->GetLog().LinesAt(engine::LogLevel::Error))
      if (l.find(r.line) != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    if (r.upgrading) {
      EXPECT_LE(building->UpgradeTimer()->SecondsLeft(), 61);
    }
    world->Step();
    // The store holds the bounded values: the next start has nothing to say.
    EXPECT_EQ(StoredLevel(), r.expectedLevel);
    const int flag = StoredCompleted();
    EXPECT_TRUE(flag == 0 || flag == 1) << flag;
    Start();
    EXPECT_EQ(building->Level(), r.expectedLevel);
    EXPECT_EQ(building->IsUpgrading(), r.upgrading);
    EXPECT_TRUE(world->GetLog().LinesAt(engine::LogLevel::Error).empty());
  }
}

TEST_F(Building, ALevelBelowOneInTheStoreReadsAsOne) {
  Start([](engine::Preferences& p) { p.SetInt(kId, -3); });
  EXPECT_EQ(building->Level(), 1);
  EXPECT_EQ(building->UpgradePrice(), 10);
}

}  // namespace

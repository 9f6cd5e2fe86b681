// castle's upgrade lines in-process, on the default town with a test
// building: the line taps the building's upgrade window (opened, upgrade,
// closed) and tells what happened (started with the price and the time, or
// refused with the reason, or an unknown Id); the "beans" line pays for it;
// the upgrade's end is told when it comes, also after a restart in the
// middle; malformed lines are rejected at load naming the reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/play_session.h"
#include "core/saves/saves_manager.h"
#include "core/state/player_state_controller.h"
#include "core/util/date_time.h"
#include "economy/buildings/upgradable_building.h"
#include "economy/buildings/upgrade_script.h"
#include "engine/assets.h"
#include "engine/input/input.h"
#include "engine/object.h"
#include "engine/world.h"
#include "screens/flow/start_ui_context.h"
#include "screens/windows/upgrade_building_window_context.h"
#include "short_day_assets.h"
#include "temp_dir.h"

namespace {

// A building whose upgrades take as long as its row's "UpgradeTime" says for the level being left,
// or no time at all when instant is set. The script lines find it by its Id and act on it through
// the upgrade window, as they would on a building of the town.
class ScriptBuilding final : public economy::UpgradableBuilding {
 public:
  static void Fields(engine::FieldList<ScriptBuilding>& f) { BaseFields(f); }
  bool instant = false;

 protected:
  double GetUpgradeTime() override {
    return instant ? 0 : BuildingData()->FindUpgrade("UpgradeTime")->GetValueForLevel(Level());
  }
};

TEST(UpgradeDuration, IsToldInHoursMinutesAndSecondsThatAreThere) {
  // Parts that are zero are left out: 3725 s is 1 h (3600) + 2 min (120) + 5 s, while 3600 s is
  // just "1 h". A started second counts in full, so 0.2 gives "1 s", and 59.9999999999 has to
  // carry over into "1 min" instead of showing 60 s. Zero and negative times both read "0 s".
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{120, "2 min"}, {90, "1 min 30 s"}, {45, "45 s"}, {3725, "1 h 2 min 5 s"}, {3600, "1 h"},
               {0.2, "1 s"},   {0, "0 s"},         {-4, "0 s"},  {59.9999999999, "1 min"}};
  for (const auto& c : cases) EXPECT_EQ(economy::DurationText(c.seconds), c.text) << c.seconds;
}

// The farm's row under an id of its own: the town's farm keeps its level
// under "Farm", and two buildings on one Id would both answer to it.
constexpr const char* kId = "TestFarm";

/// The project's assets with the farm's row copied under kId.
std::string AssetsWithTestRow(const testing_support::TempDir& dir) {
  return testing_support::AssetsWithGameData(dir, [](nlohmann::json& data) {
    for (const auto& row : data["BuildingUpgrades"])
      if (row["BuildingId"] == "Farm") {
        nlohmann::json copy = row;
        copy["BuildingId"] = kId;
        data["BuildingUpgrades"].push_back(copy);
        // Appending may move the array's elements, so row and the loop's iterators must not be
        // used afterwards. That is why the row is copied before the append and the loop ends here.
        break;
      }
  }) + ":" + CASTLE_TEST_ASSETS;
}

class UpgradeLines : public ::testing::Test {
 protected:
  /// The town started (or started again) on the test's data folder, play begun, the building placed.
  void Start(const std::string& script, const std::function<void(engine::Preferences&)>& before = {}) {
    // The frame's end stores what the old run changed, so the new world reads it back from the
    // same folder.
    if (world) world->Step();
    // Both subscriptions are released while the world they listen to still exists.
    sub = {};
    shownSub = {};
    world.reset();
    // Built once and shared by all tests of the process, unlike dir, which is new for each test
    // and keeps its saves across restarts.
    static testing_support::TempDir assetsDir;
    static const std::string assets = AssetsWithTestRow(assetsDir);
    auto options = testing_support::TestOptions(dir, true);
    options.assetsDir = assets;
    world = std::make_unique<engine::World>(options);
    world->Wall().Inject([this] { return now; });
    // Stored keys have to be in place before the town loads and the building reads its level and
    // timer.
    if (before) before(world->Prefs());
    core::SavesManager::StoreTutorialCompleted(world->Prefs());
    // Needed for each new world and before any LoadScript, also when script is empty, since some
    // tests load their lines later.
    economy::AddUpgradeScriptLines(*world);
    // Each start begins with an empty list, so after a restart told holds only the new run's
    // lines.
    told.clear();
    sub = world->System<economy::UpgradeNews>().told.Subscribe([this](const std::string& l) { told.push_back(l); });
    windowShown.clear();
    app::LoadTown(*world);
    engine::GameObject* root = world->CreateObject("TestFarm");
    // Kept inactive until Id is set, because the building finds its row and its stored level by
    // that Id.
    root->SetActive(false);
    building = root->AddComponent<ScriptBuilding>();
    building->Id = kId;
    root->SetActive(true);
    world->Step();
    auto* start = screens::StartUIContext::I(*world);
    ASSERT_NE(start, nullptr);
    if (start->IsLanguagesTabActive) start->SelectButtonCommand();
    start->PlayCommand();
    world->RunFrames(2);
    // Whatever a new game's purse holds, the script's beans are all there is.
    auto& state = core::PlayerStateController::I(*world);
    // This runs on a restart too, so beans left over from the previous run do not carry over into
    // the next one.
    if (const int beans = state.State().Bank().Beans(); beans > 0) {
      ASSERT_TRUE(state.BuyWithBeans(beans));
    }
    auto* window = screens::UpgradeBuildingWindowContext::I(*world);
    ASSERT_NE(window, nullptr);
    shownSub = window->IsEnabled.Subscribe([this](const bool& on) { windowShown.push_back(on); });
    // Loaded last, so lines at t 0 act on a town already in play, with an empty purse and the
    // window being watched.
    if (!script.empty()) {
      const std::string path = dir / "upgrades.jsonl";
      std::ofstream(path) << script;
      world->System<engine::Input>().LoadScript(path);
    }
  }
  /// Game time and the device clock going on together.
  void Live(double seconds) {
    // Steps of a tenth of a second keep the two clocks close together: Live(2) is 20 steps. The
    // device clock moves first, so the frames of a step already see the new time. Anything below a
    // tenth is dropped.
    for (int i = 0; i < int(seconds * 10); ++i) {
      now += engine::kTicksPerSecond / 10;
      world->RunSeconds(0.1);
    }
  }
  int Beans() { return core::PlayerStateController::I(*world).State().Bank().Beans(); }

  testing_support::TempDir dir;
  engine::WallTicks now = core::DateTime::FromParts(2026, 3, 14, 9, 30, 0).ticks;
  std::unique_ptr<engine::World> world;
  ScriptBuilding* building = nullptr;
  std::vector<std::string> told;
  std::vector<bool> windowShown;
  // Declared after world and so destroyed before it, which keeps the release order right at the
  // end of a test as well.
  engine::Subscription sub, shownSub;
};

TEST_F(UpgradeLines, TheLinesTapTheWindowAndTellWhatHappened) {
  Start(
      "{\"t\": 0, \"beans\": 10}\n"
      "{\"t\": 0, \"upgrade\": \"TestFarm\"}\n"
      "{\"t\": 0, \"upgrade\": \"TestFarm\"}\n"
      "{\"t\": 0, \"upgrade\": \"Farm9\"}\n");
  Live(2);
  // The first upgrade leaves 10 - 6 = 4 beans, too few for another, yet the second line is refused
  // for the running upgrade: that reason comes before the price.
  EXPECT_EQ(told, (std::vector<std::string>{"upgrade: TestFarm to level 2 started (6 beans), ready in 1 min",
                                             "upgrade: TestFarm refused (Building is currently upgrading)",
                                             "upgrade: no building Farm9"}));
  EXPECT_EQ(Beans(), 4);
  // Already 1 only two seconds into a 60 s upgrade: it counts when the upgrade starts, and
  // refusals add nothing.
  EXPECT_EQ(world->Prefs().GetInt("UpgradesCompletedQuantity0", 0), 1);
  EXPECT_EQ(windowShown, (std::vector<bool>{true, false})) << "opened by the taps, closed after its clip";
  Live(60);
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[3], "TestFarm upgraded to level 2");
  EXPECT_EQ(building->Level(), 2);

  // Too few beans for the next one (12).
  const std::string path = dir / "more.jsonl";
  std::ofstream(path) << "{\"t\": 0, \"upgrade\": \"TestFarm\"}\n";
  world->System<engine::Input>().LoadScript(path);
  Live(1);
  ASSERT_EQ(told.size(), 5u);
  EXPECT_EQ(told[4], "upgrade: TestFarm refused (Not enough beans)");
  EXPECT_EQ(Beans(), 4);
  EXPECT_EQ(world->Prefs().GetInt("UpgradesCompletedQuantity0", 0), 1);
}

TEST_F(UpgradeLines, AtTheTopLevelTheRefusalSaysSo) {
  // 500 beans rule out the price as the reason for the refusal.
  Start("{\"t\": 0, \"beans\": 500}\n{\"t\": 0, \"upgrade\": \"TestFarm\"}\n",
        [](engine::Preferences& p) { p.SetInt(kId, 10); });
  Live(1);
  EXPECT_EQ(told, (std::vector<std::string>{"upgrade: TestFarm refused (Max level reached)"}));
  EXPECT_EQ(Beans(), 500);
}

TEST_F(UpgradeLines, AnUpgradeOfNoTimeIsDoneAtOnce) {
  Start("");
  // Can be set after the start because the time is asked for only when an upgrade begins.
  building->instant = true;
  const std::string path = dir / "now.jsonl";
  std::ofstream(path) << "{\"t\": 0, \"beans\": 6}\n{\"t\": 0, \"upgrade\": \"TestFarm\"}\n";
  world->System<engine::Input>().LoadScript(path);
  Live(1);
  // The end is told before the start here, since the level rises while the upgrade call is still
  // running.
  EXPECT_EQ(told, (std::vector<std::string>{"TestFarm upgraded to level 2",
                                             "upgrade: TestFarm to level 2 started (6 beans), done at once"}));
}

TEST_F(UpgradeLines, ARestartInTheMiddleOfAnUpgradeTellsItsEndWhenItComes) {
  Start("{\"t\": 0, \"beans\": 6}\n{\"t\": 0, \"upgrade\": \"TestFarm\"}\n");
  Live(20);
  ASSERT_EQ(told, (std::vector<std::string>{"upgrade: TestFarm to level 2 started (6 beans), ready in 1 min"}));
  Start("");  // the game closes and comes back at once
  EXPECT_EQ(building->Level(), 1);
  EXPECT_TRUE(building->IsUpgrading());
  // About 40 of the 60 s are left after the restart: 20 + 38 is still short of the end, and 3 more
  // seconds pass it.
  Live(38);
  EXPECT_TRUE(told.empty());
  Live(3);
  EXPECT_EQ(told, (std::vector<std::string>{"TestFarm upgraded to level 2"}));
  EXPECT_EQ(building->Level(), 2);
  EXPECT_EQ(Beans(), 0) << "paid once";
}

TEST_F(UpgradeLines, AnUpgradeThatEndedWhileTheGameWasClosedIsKeptForTheReporter) {
  Start("{\"t\": 0, \"beans\": 6}\n{\"t\": 0, \"upgrade\": \"TestFarm\"}\n");
  Live(1);
  ASSERT_EQ(told.size(), 1u);
  world->Step();
  sub = {};
  shownSub = {};
  world.reset();
  // The clock jumps only once the old world is gone. Otherwise the step at the top of Start would
  // let the old run see the end and raise the level itself.
  now += 100 * engine::kTicksPerSecond;
  Start("");
  EXPECT_EQ(building->Level(), 2) << "raised as the town loaded";
  auto& news = world->System<economy::UpgradeNews>();
  // The fixture's own subscription does not use up the early lines; the first TakeEarly does, and
  // from then on nothing more is kept.
  EXPECT_EQ(news.TakeEarly(), (std::vector<std::string>{"TestFarm upgraded to level 2"}));
  EXPECT_TRUE(news.TakeEarly().empty()) << "handed over once";
  news.Tell("later");
  EXPECT_TRUE(news.TakeEarly().empty()) << "only what came before the reporter";
}

TEST_F(UpgradeLines, MalformedLinesAreRejectedAtLoadWithTheReason) {
  Start("");
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"{\"t\": 1, \"upgrade\": 3}", "\"upgrade\" expects a building's Id"},
      {"{\"t\": 1, \"upgrade\": \"\"}", "\"upgrade\" expects a building's Id"},
      {"{\"t\": 1, \"upgrade\": \"TestFarm\", \"count\": 2}", "count"},
      {"{\"t\": 1, \"beans\": 0}", "\"beans\" expects a whole number from 1 to 1000000"},
      {"{\"t\": 1, \"beans\": 2.5}", "\"beans\" expects a whole number from 1 to 1000000"},
      {"{\"t\": 1, \"beans\": 1000001}", "\"beans\" expects a whole number from 1 to 1000000"},
  };
  for (const auto& c : cases) {
    const std::string path = dir / "bad.jsonl";
    std::ofstream(path) << "\n" << c.line << "\n";
    try {
      world->System<engine::Input>().LoadScript(path);
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const engine::LoadError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.reason), std::string::npos) << c.line << ": " << what;
      EXPECT_NE(what.find("2"), std::string::npos) << "names its line: " << what;
    }
  }
}

}  // namespace

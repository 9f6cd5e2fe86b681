// The play session in-process: the game started as a player starts it on a
// data folder of the session's own, and the day cycle's events and stops
// over the real town (its days made short).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/day_cycle.h"
#include "app/play_session.h"
#include "core/flow/mode_changer.h"
#include "core/saves/saves_manager.h"
#include "progression/tutorial/tutorial_controller.h"
#include "short_day_assets.h"
#include "temp_dir.h"

namespace {

using app::DataFolder;
using core::WorldModes;
using testing_support::TempDir;

/// Quiet options: the log captured and the message log kept in the test's folder;
/// a returning player's data folder (the tutorial done) unless newGame.
app::SessionOptions Options(const TempDir& dir, const std::string& assets = "", bool newGame = false) {
  app::SessionOptions o;
  // Marks the tutorial as done in the world's own prefs through the session's hook, so no saved
  // file has to be prepared.
  if (!newGame) o.onWorld = [](engine::World& w) { core::SavesManager::StoreTutorialCompleted(w.Prefs()); };
  // The second argument is true only when no assets folder is given; a given one is set on the
  // next line.
  o.world = testing_support::TestOptions(dir, assets.empty());
  if (!assets.empty()) o.world.assetsDir = assets;
  o.clock = app::DeviceClock::Reproducible;
  o.bus.emplace();
  o.bus->log.folder = dir.Path();
  return o;
}

// A kind of data folder and the parent directory it is expected in.
struct FolderCase {
  DataFolder kind;
  std::string under;  ///< Where the folder must be made.
};
// GoogleTest finds this by its name and prints the case with it instead of dumping its bytes.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.under; }

class FreshFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FreshFolders, AreTheWorldsOwnHoldWhatWasPutThereAndGoWithTheSession) {
  TempDir dir;
  app::SessionOptions o = Options(dir);
  o.data = GetParam().kind;
  std::string seen;
  // Called with the new folder's path while the session is being made and before the world reads
  // its prefs, so the file written here acts as a saved game. The path is kept for the checks
  // after the session is gone.
  o.beforeWorld = [&seen](const std::string& dataDir) {
    seen = dataDir;
    std::ofstream(dataDir + "/prefs.json") << R"({"int":{"CurrentWaveNumber0":7},"float":{},"string":{}})";
  };
  {
    // The session lives in an inner block so that its destructor has run before the folder is
    // looked for again.
    app::PlaySession session(o);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(session.World().Files().DataDir(), seen);
    EXPECT_NE(seen, o.world.dataDir) << "not the folder the options named";
    EXPECT_EQ(std::filesystem::path(seen).parent_path(), std::filesystem::path(GetParam().under));
    // The fallback is 0, so 7 can only come from the prefs file written in the hook.
    EXPECT_EQ(session.World().Prefs().GetInt("CurrentWaveNumber0", 0), 7) << "the world read the saved game put there";
  }
  EXPECT_FALSE(std::filesystem::exists(seen)) << "removed with the session";
}

// A function, as the parameter lists below need the path while the test suites are being set up.
std::string TempFolder() { return std::filesystem::temp_directory_path().string(); }

// Where /dev/shm is not a directory, the memory case expects the ordinary temporary folder
// instead.
INSTANTIATE_TEST_SUITE_P(PlaySession, FreshFolders,
                         ::testing::Values(FolderCase{DataFolder::FreshDisk, TempFolder()},
                                           FolderCase{DataFolder::FreshMemory,
                                                      std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : TempFolder()}));

TEST(PlaySession, StartsAsAPlayerIntoTheTutorialOfANewGameInTheWholeTown) {
  TempDir dir;
  app::PlaySession session(Options(dir, "", true));
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  engine::World& world = session.World();
  auto scenes = world.LoadedScenes();
  // Sorted so that the comparison doesn't depend on the order the scenes were loaded in.
  std::sort(scenes.begin(), scenes.end());
  EXPECT_EQ(scenes, (std::vector<std::string>{"GameScene1", "LogicScene", "LogicScene_BeanStock"}));
  EXPECT_EQ(world.Find("LoadingScreen"), nullptr);
  EXPECT_EQ(core::ModeChanger::CurrentMode(world), WorldModes::PREPARE) << "the tutorial skips the first peace";
  const auto* tutorial = progression::TutorialController::I(world);
  ASSERT_NE(tutorial, nullptr);
  EXPECT_TRUE(tutorial->TutorialActive());
  EXPECT_TRUE(world.GetLog().LinesAt(engine::LogLevel::Error).empty());
}

// One input line and whether a session can be made with it.
struct ScriptCase {
  const char* name;
  const char* line;
  bool loads;
};
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class InputScripts : public ::testing::TestWithParam<ScriptCase> {};

// Purchases are lines of the game's own: the session knows them before it reads the script.
TEST_P(InputScripts, AreReadBeforePlayAndABadLineStopsTheSession) {
  TempDir dir;
  app::SessionOptions o = Options(dir);
  o.inputScript = dir.Write("input.jsonl", std::string(GetParam().line) + "\n");
  // Making the session is the whole test: a bad line must throw from the constructor, before
  // anything is started or played.
  if (GetParam().loads) EXPECT_NO_THROW(app::PlaySession{o});
  else EXPECT_THROW(app::PlaySession{o}, engine::LoadError);
}

// The last argument names each test after its case; GoogleTest needs these names to be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(PlaySession, InputScripts,
                         ::testing::Values(ScriptCase{"purchase", R"({"t": 1, "buy": "archer", "post": "wall"})", true},
                                           ScriptCase{"coins", R"({"t": 1, "coins": 200})", true},
                                           ScriptCase{"unknownUnit", R"({"t": 1, "buy": "dragon", "post": "wall"})", false},
                                           ScriptCase{"unknownKind", R"({"t": 1, "sell": "archer"})", false}),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

/// Every event of a run, one word a kind, in the order told.
struct Story {
  // The handlers capture this, so a story must stay where it was made while the cycle runs. It
  // also has to be made before Run, or the first events are missed.
  explicit Story(app::DayCycle& days) {
    subs.push_back(days.modeChanged.Subscribe([this](const app::ModeChange& c) {
      Tell(std::string(c.mode == WorldModes::PIECE ? "peace" : c.mode == WorldModes::PREPARE ? "preparation" : "war") + " " +
               std::to_string(c.day),
           c.at);
    }));
    // Keeps the size of the wave, for example 6 goblins, 2 orcs and 1 ladder as 9, for the wall
    // events and the end of the war to be checked against.
    subs.push_back(days.waveCalled.Subscribe([this](const app::WaveCalled& w) {
      Tell("wave " + std::to_string(w.wave.number), w.at);
      waveSize = w.wave.counts.goblins + w.wave.counts.orcs + w.wave.counts.ladders;
    }));
    // Arrivals at the wall go into a list of their own and not into the told words, so a day's
    // expected story is the same however many enemies get there.
    subs.push_back(days.enemyAtWall.Subscribe([this](const app::AtTheWall& a) {
      atWall.push_back(a.count);
      EXPECT_EQ(a.waveSize, waveSize);
      lastAt = a.at;
    }));
    subs.push_back(days.warEnded.Subscribe([this](const app::WarEnd& e) {
      Tell(std::string(e.victory ? "victory " : "defeat ") + std::to_string(e.day) + " wave " + std::to_string(e.wave), e.at);
      end = e;
    }));
  }
  // Equal times pass, as two events may fall in one moment: the wave is called just when the
  // preparation begins.
  void Tell(const std::string& what, double at) {
    told.push_back(what);
    EXPECT_GE(at, lastAt) << what << " is told in time order";
    lastAt = at;
    times.push_back(at);
  }
  std::vector<std::string> told;
  std::vector<double> times;
  std::vector<int> atWall;
  int waveSize = 0;
  double lastAt = 0;
  std::optional<app::WarEnd> end;
  // Declared last and so destroyed first, before the lists the handlers write to.
  std::vector<engine::Subscription> subs;
};

TEST(DayCycle, ADayTellsItsModesThenItsWaveThenTheWallAndTheVictoryThenTheNextDay) {
  TempDir dir;
  app::PlaySession session(Options(dir, testing_support::ShortDayAssets(dir)));
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  app::DayCycle days(session.World());
  Story story(days);
  const app::PlayResult r = days.Run({.days = 1});

  EXPECT_EQ(r.stop, app::Stop::Done);
  // Four modes are told but three changes counted: the peace the day opens with is not a change,
  // while preparation, war and the next peace are.
  EXPECT_EQ(r.modeChanges, 3);
  EXPECT_EQ(story.told,
            (std::vector<std::string>{"peace 1", "preparation 1", "wave 1", "war 1", "victory 1 wave 1", "peace 2"}));
  // ASSERT, because the checks below index into the times.
  ASSERT_EQ(story.times.size(), 6u);
  EXPECT_EQ(story.times[2], story.times[1]) << "the wave is called as the preparation begins";
  EXPECT_NEAR(r.playSeconds, story.times.back(), 1e-9) << "the run ends where the next day begins";
  ASSERT_TRUE(story.end);
  EXPECT_EQ(story.end->killed, story.waveSize) << "a victory is the whole wave fallen";
  EXPECT_LE(story.end->archerKills, story.end->killed);
  ASSERT_FALSE(story.atWall.empty()) << "the first goblin through reaches the wall";
  // The count rises by one with each arrival: the first event says 1, the second 2, with no gap or
  // repeat.
  for (std::size_t i = 0; i < story.atWall.size(); ++i) EXPECT_EQ(story.atWall[i], int(i) + 1);
}

// A limit given to the run, the reason it must stop for and the span its length must fall in.
struct StopCase {
  const char* name;
  app::PlayLimits limits;
  app::Stop stop;
  double playSeconds;  ///< Of play, or of war for a war limit: at least this,
  double slack;        ///< and at most this more.
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class DayCycleStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(DayCycleStops, AtTheirLimit) {
  const StopCase& c = GetParam();
  TempDir dir;
  app::PlaySession session(Options(dir, testing_support::ShortDayAssets(dir)));
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  engine::World& world = session.World();
  // Starting the session may already have advanced the clock, so the frames played are counted as
  // a difference from here.
  const std::uint64_t frame0 = world.Clock().frame;
  app::DayCycle days(world);
  int steps = 0;
  // Stays negative until a war begins, which the check after the run relies on.
  double warAt = -1;
  // The subscription is kept in a variable so that it lasts through the run.
  auto counted = days.beforeStep.Subscribe([&] { ++steps; });
  auto war = days.modeChanged.Subscribe([&](const app::ModeChange& m) {
    if (m.mode == WorldModes::WAR) warAt = m.at;
  });
  const app::PlayResult r = days.Run(c.limits);
  EXPECT_EQ(r.stop, c.stop);
  // A war limit is measured from the start of the war: a run stopped at 30.0 seconds whose war
  // began at 29.0 has played 1.0 of it.
  const double played = c.stop == app::Stop::WarTooLong ? r.playSeconds - warAt : r.playSeconds;
  // The small allowance absorbs rounding in the summed frame times.
  EXPECT_GE(played + 1e-9, c.playSeconds);
  EXPECT_LE(played, c.playSeconds + c.slack);
  EXPECT_EQ(world.Clock().frame - frame0, std::uint64_t(steps)) << "each frame played is told before it";
  if (c.stop == app::Stop::WarTooLong) {
    EXPECT_GT(warAt, 0) << "the war began";
    EXPECT_EQ(r.limit, c.limits.warLimit);
  }
}

// At 60 frames a second, 90 frames are 1.5 seconds. The first two limits must be met exactly but
// for rounding; the war limit may be passed by one frame, hence the slack of 1/60.
INSTANTIATE_TEST_SUITE_P(
    Limits, DayCycleStops,
    // A war stops once it is longer than its limit: a frame past it at most.
    ::testing::Values(StopCase{"frames", {.frames = 90}, app::Stop::Done, 1.5, 1e-6},
                      StopCase{"seconds", {.seconds = 2.5}, app::Stop::Done, 2.5, 1e-6},
                      StopCase{"warLimit", {.days = 1, .warLimit = 1}, app::Stop::WarTooLong, 1, 1.0 / 60 + 1e-6}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The tests of the real town start from LoadTown: the town must be the one
// the game plays, each of its scenes once.
TEST(LoadTown, LoadsEachSceneOfTheTownOnce) {
  // This world is made directly, without a play session, so LoadTown alone brings in the scenes.
  TempDir dir;
  engine::World world(testing_support::TestOptions(dir, true));
  app::LoadTown(world);
  const auto scenes = world.LoadedScenes();
  // Counting instead of searching tells a scene loaded twice from one loaded once; a count of 0
  // means it is missing.
  for (const char* scene : {"GameScene1", "LogicScene", "LogicScene_BeanStock"})
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), scene), 1) << scene;
  // The town must also hold a single saves manager, not one for each of several scenes.
  EXPECT_EQ(world.FindObjectsOfType<core::SavesManager>(true).size(), 1u);
}

}  // namespace

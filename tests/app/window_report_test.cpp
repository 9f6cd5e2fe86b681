// What castle tells of the windows: the screens' dump says which are open,
// and the day's lines tell each window opened or closed, following the
// newest window of a class as the views do. Test windows are put into the
// town here, so that the lines follow what the tests do to them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/day_cycle.h"
#include "app/day_report.h"
#include "app/play_session.h"
#include "app/screens_report.h"
#include "castle_run.h"
#include "engine/binding/registry.h"
#include "engine/binding/view_bindings.h"
#include "screens/window_context.h"
#include "temp_dir.h"

namespace {

using testing_support::TempDir;

class ReportedWindowContext final : public screens::BaseWindowContext {
 public:
  explicit ReportedWindowContext(engine::World& w) : BaseWindowContext(w, "ReportedWindowContext", screens::WindowKind::Animated) {}
  ~ReportedWindowContext() override { EndScreen(); }
};

class ShownOnlyContext final : public screens::BaseWindowContext {
 public:
  explicit ShownOnlyContext(engine::World& w) : BaseWindowContext(w, "ShownOnlyContext", screens::WindowKind::Immediate) {}
  ~ShownOnlyContext() override { EndScreen(); }
};

/// A screen that is no window.
class PlainScreenContext final : public engine::BindingContext {
 public:
  explicit PlainScreenContext(engine::World& w) : BindingContext(w, "PlainScreenContext") {}
  engine::Bound<int> Count{*this, "Count", 3};
};

/// Puts a context into the world on a holder of its own, as a scene would.
template <class T>
T* Hold(engine::World& world, const std::string& object) {
  auto* holder = world.CreateObject(object)->AddComponent<engine::ContextHolder>();
  holder->SetContext(std::make_unique<T>(world));
  return holder->ContextAs<T>();
}

/// The animated window's view: a half-second clip played by its IsOpened.
void AddView(engine::World& world) {
  engine::AnimationBinding::Attach(*world.CreateObject("ReportedView"), "ReportedWindowContext.IsOpened", "OpenClose", 0.5f,
                                   "ReportedWindowContext.OpenAnimOver");
}

void RunUnscaled(engine::World& world, double seconds) {
  const double end = world.Clock().unscaledTime + seconds;
  while (world.Clock().unscaledTime + 1e-9 < end) world.Step();
}

TEST(ScreensDump, SaysWhichWindowsAreOpenBesideEveryScreensValues) {
  TempDir dir;
  engine::World world(testing_support::TestOptions(dir));
  auto* window = Hold<ReportedWindowContext>(world, "Screens");
  auto* shown = Hold<ShownOnlyContext>(world, "MoreScreens");
  Hold<PlainScreenContext>(world, "PlainScreens");
  AddView(world);
  shown->IsEnabled = true;

  const auto windowIs = [&] { return app::ScreensDump(world)["Windows"]["ReportedWindowContext"].get<std::string>(); };
  EXPECT_EQ(windowIs(), "closed");
  window->OpenWindow();
  EXPECT_EQ(windowIs(), "opening");
  RunUnscaled(world, 1);
  EXPECT_EQ(windowIs(), "open");
  window->CloseWindow();
  EXPECT_EQ(windowIs(), "closing");

  const engine::Json dump = app::ScreensDump(world);
  EXPECT_EQ(dump["Windows"], engine::Json::parse(R"({"ReportedWindowContext": "closing", "ShownOnlyContext": "shown"})"))
      << "a screen that is no window is not among them";
  EXPECT_EQ(dump["PlainScreenContext"]["Count"], 3) << "the values stay as they were";
  EXPECT_EQ(dump["ReportedWindowContext"]["IsEnabled"], true);
  EXPECT_EQ(dump["ReportedWindowContext"]["IsOpened"], false);
  RunUnscaled(world, 1);
  EXPECT_EQ(windowIs(), "closed");

  const std::string file = dir / "screens.json";
  ASSERT_TRUE(app::WriteScreensDump(world, file));
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(engine::Json::parse(text.str()), app::ScreensDump(world));
  std::string error;
  EXPECT_FALSE(app::WriteScreensDump(world, dir / "no/such/folder/screens.json", &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
}

TEST(ScreensDump, CastleWritesItWithTheWindowsOfTheTown) {
  TempDir dir;
  const std::string file = dir / "screens.json";
  const auto run = testing_support::RunCastle("--skip-tutorial --seconds 1 --dump-screens " + file + " --data-dir " + dir / "data");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const engine::Json dump = engine::Json::parse(text.str());
  ASSERT_TRUE(dump.contains("Windows")) << text.str();
  // A second into peace: the start screen closed as play began, no defeat,
  // no replay; the peace banner has just begun to open; the fade and the
  // intro's overlay wait for the preparation; nothing opens the confirmation,
  // the mode info, the quest cut scene, the equipped items, the extra places,
  // the ballista's overlay or a hero's card.
  const engine::Json& windows = dump["Windows"];
  for (const char* window : {"StartUIContext", "SimpleLoadingUIContext", "DefeatUIContext", "SimpleCutSceneContext",
                             "AreYouSureUIContext", "ModesInfoUIContext", "CurrentItemsUIContext",
                             "BuyEmptySlotsUIContext",
                             "BallistaUIContext", "HeroesInfoUIContext"}) {
    ASSERT_TRUE(windows.contains(window)) << window << "\n" << text.str();
    EXPECT_EQ(windows[window], "hidden") << window;
  }
  EXPECT_EQ(windows.value("FadeOutContext", ""), "closed") << text.str();
  EXPECT_EQ(windows.value("CutSceneContext", ""), "closed") << text.str();
  EXPECT_EQ(windows.value("ArmyManagementWidowContext", ""), "closed") << text.str();
  EXPECT_EQ(windows.value("BarracksWindowContext", ""), "closed") << "the hero is not in the barracks yard";
  EXPECT_EQ(windows.value("ModeChangeContext", ""), "opening") << text.str();
  EXPECT_FALSE(windows.contains("MainUIContext")) << "the HUD is no window";
  EXPECT_TRUE(run.Has("       00:01 window ModeChangeContext opened\n")) << run.out;
  // The HUD made behind the loading screen shows the new game's level before any gain.
  EXPECT_EQ(dump["MainUIContext"].value("CurLevelNum", -1), 1) << text.str();
}

// A whole day played by castle ends with the HUD shown and holding the
// game's own values: the bank as saved, full health, the roster and the mode.
TEST(ScreensDump, ADayEndsWithTheHudShowingTheGamesValues) {
  TempDir dir;
  const std::string file = dir / "screens.json";
  const auto run = testing_support::RunCastle("--skip-tutorial --days 1 --seed 1 --dump-screens " + file + " --data-dir " + dir / "data");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_TRUE(run.Has("peace\nplayed ")) << "the day ended in the next peace\n" << run.out;
  std::ifstream in(file), save(dir / "data/State.json"), prefsFile(dir / "data/prefs.json");
  const engine::Json dump = engine::Json::parse(in);
  const engine::Json state = engine::Json::parse(save);
  const engine::Json prefs = engine::Json::parse(prefsFile);
  ASSERT_TRUE(dump.contains("MainUIContext")) << dump.dump(1);
  const engine::Json& hud = dump["MainUIContext"];
  EXPECT_EQ(hud["IsEnabled"], true);
  for (const char* counter : {"Coins", "Gems"}) EXPECT_EQ(hud[counter], state["Bank"][counter]) << counter;
  EXPECT_EQ(hud["HealthLevel"], 1.0);
  EXPECT_GT(hud["EnergyLevel"].get<float>(), 0.0f);
  EXPECT_EQ(hud["TotalCount"], 0) << "a new game's roster is empty";
  EXPECT_EQ(hud["ModeName"], "Peace");
  EXPECT_EQ(hud["IsModeProgress"], true);
  EXPECT_LT(hud["ModeProgress"].get<float>(), 0.05f) << "the new peace has just begun";
  EXPECT_EQ(hud["CurLevelNum"], prefs["int"]["CurrentRank"]);
  EXPECT_GE(hud["CurLevelNum"].get<int>(), 1);
  // The wave's deaths and the victory earn experience; the bar shows it.
  EXPECT_GT(hud["CurLevelProgressNum"].get<float>(), 0.0f);
  EXPECT_LE(hud["CurLevelProgressNum"].get<float>(), 1.0f);
}

/// Something to do once play has gone on this long.
struct Cue {
  double at;
  std::function<void()> act;
  bool done = false;
};

TEST(WindowLines, EachWindowOpenedOrClosedIsOneLineOfTheDay) {
  TempDir dir;
  app::SessionOptions o;
  o.world = testing_support::TestOptions(dir, true);
  o.clock = app::DeviceClock::Reproducible;
  o.bus.emplace();
  o.bus->log.folder = dir.Path();
  app::PlaySession session(o);
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  engine::World& world = session.World();

  // There as play begins, and open then: its opening is no news.
  auto* first = Hold<ReportedWindowContext>(world, "Screens");
  AddView(world);
  first->OpenWindow();
  RunUnscaled(world, 1);
  ReportedWindowContext* newer = nullptr;
  ShownOnlyContext* late = nullptr;
  std::vector<Cue> cues = {
      {1, [&] { first->CloseWindow(); }},  // told when its clip has ended, half a second on
      {3, [&] { first->OpenWindow(); }},
      {4, [&] { first->CloseWindow(); }},
      // A newer window of the class takes over its name: the older one's changes are no longer told.
      {5, [&] { newer = Hold<ReportedWindowContext>(world, "NewerScreens"); }},
      {5.5, [&] { first->OpenWindow(); }},
      {6, [&] { newer->OpenWindow(); }},
      // A window of another class, put there during play, only shown and hidden.
      {7, [&] { late = Hold<ShownOnlyContext>(world, "LateScreens"); }},
      {8, [&] { late->IsEnabled = true; }},
      {9, [&] { late->HideAtOnce(); }},
  };
  app::DayCycle days(world);
  std::vector<app::WindowChange> told;
  auto telling = days.windowChanged.Subscribe([&](const app::WindowChange& c) { told.push_back(c); });
  const double start = world.Clock().time;
  auto acting = days.beforeStep.Subscribe([&] {
    for (Cue& cue : cues)
      if (!cue.done && world.Clock().time - start + 1e-9 >= cue.at) {
        cue.done = true;
        cue.act();
      }
  });
  std::string printed;
  {
    app::DayReport report(days);
    ::testing::internal::CaptureStdout();
    days.Run({.seconds = 10});
    printed = ::testing::internal::GetCapturedStdout();
  }

  // Only this test's windows: the town's own (the mode banner) have their lines too.
  std::string ours;
  {
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);)
      if (line.find("window ReportedWindowContext") != std::string::npos ||
          line.find("window ShownOnlyContext") != std::string::npos)
        ours += line + "\n";
  }
  std::erase_if(told, [](const app::WindowChange& c) {
    return c.window != "ReportedWindowContext" && c.window != "ShownOnlyContext";
  });
  EXPECT_NE(ours.find("       00:01 window ReportedWindowContext closed\n"
                         "       00:03 window ReportedWindowContext opened\n"
                         "       00:04 window ReportedWindowContext closed\n"
                         "       00:06 window ReportedWindowContext opened\n"
                         "       00:08 window ShownOnlyContext opened\n"
                         "       00:09 window ShownOnlyContext closed\n"),
            std::string::npos)
      << printed;
  ASSERT_EQ(told.size(), 6u) << printed;
  // The close of an animated window is told as its clip ends.
  EXPECT_FALSE(told[0].open);
  EXPECT_NEAR(told[0].at, 1.5, 1.0 / 60 + 1e-6);
  EXPECT_NEAR(told[1].at, 3, 1.0 / 60 + 1e-6);
  EXPECT_TRUE(world.GetLog().LinesAt(engine::LogLevel::Error).empty());
}

}  // namespace

// The beans the hero gathers from the town's rows, told by the day cycle in
// one line a peace, over the real town as a returning player's game starts.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/day_cycle.h"
#include "app/play_session.h"
#include "core/saves/saves_manager.h"
#include "core/state/player_state_controller.h"
#include "economy/beans/bean_controller.h"
#include "engine/world.h"
#include "hero/character_controller.h"
#include "short_day_assets.h"
#include "temp_dir.h"

namespace {

using core::WorldModes;
using testing_support::TempDir;

TEST(BeanNews, TheHeroWalkingOverABeanRowInEachPeaceIsToldOnceAPeaceWithThatPeacesCount) {
  TempDir dir;
  app::SessionOptions o;
  o.onWorld = [](engine::World& w) { core::SavesManager::StoreTutorialCompleted(w.Prefs()); };
  o.world = testing_support::TestOptions(dir, false);
  o.world.assetsDir = testing_support::ShortDayAssets(dir);
  o.clock = app::DeviceClock::Reproducible;
  o.bus.emplace();
  o.bus->log.folder = dir.Path();
  app::PlaySession session(o);
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  engine::World& w = session.World();
  const auto beans = [&] { return core::PlayerStateController::I(w).State().Bank().Beans(); };

  app::DayCycle days(w);
  WorldModes mode = WorldModes::PIECE;
  std::vector<std::string> told;  // the bean lines, and "end of peace" after each peace
  std::vector<int> gathered;      // beans banked in each peace
  int atPeace = beans();
  std::deque<engine::Vec3> walk;  // the row beans the hero still walks over this peace
  bool walked = false;
  int frames = 0;
  auto modes = days.modeChanged.Subscribe([&](const app::ModeChange& c) {
    if (mode == WorldModes::PIECE && c.mode != WorldModes::PIECE) {
      told.push_back("end of peace");
      gathered.push_back(beans() - atPeace);
    }
    if (c.mode == WorldModes::PIECE) {
      atPeace = beans();
      walked = false;
    }
    mode = c.mode;
  });
  auto news = days.buildNews.Subscribe([&](const std::string& line, double) {
    if (line.find("collected this peace") != std::string::npos) told.push_back(line);
  });
  // Two seconds into each peace (the rows filled), the hero steps onto three
  // row beans in turn, as a player walking over them would.
  auto steps = days.beforeStep.Subscribe([&] {
    auto* hero = hero::CharacterController::Ref(w);
    if (mode != WorldModes::PIECE || !hero) return;
    if (!walked && ++frames >= 120) {
      walked = true;
      frames = 0;
      for (auto* bean : w.FindObjectsOfType<economy::BeanController>())
        if (!bean->_saveName.empty() && walk.size() < 3) walk.push_back(bean->transform().Position());
      ASSERT_FALSE(walk.empty()) << "the rows are full at peace";
    }
    if (walk.empty() || ++frames < 36) return;
    frames = 0;
    hero->transform().SetPosition({walk.front().x, 0, walk.front().z});
    walk.pop_front();
  });
  const app::PlayResult r = days.Run({.days = 2});
  ASSERT_EQ(r.stop, app::Stop::Done);

  ASSERT_EQ(gathered.size(), 2u);
  std::vector<std::string> expected;
  for (const int n : gathered) {
    EXPECT_GE(n, 3) << "each bean walked over is banked";
    expected.push_back(std::to_string(n) + " beans collected this peace");
    expected.push_back("end of peace");
  }
  EXPECT_EQ(told, expected);
}

}  // namespace

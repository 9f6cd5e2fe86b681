#pragma once
// The default town with its garrison, headless, as the game starts it: a
// play session's world (the load-time hooks: bus, army roster) with the
// town's game and logic scenes.
// The device clock runs with the game's clock from a fixed morning, and a
// test can jump it ahead as if the game had been closed meanwhile. The data
// folder outlives the world, so a test can start the game again on it. The
// first run starts from a saved game with an empty purse, so the tests count
// coins from zero.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/play_session.h"
#include "army_fixtures.h"
#include "battle/defender.h"
#include "core/bus/message_bus.h"
#include "core/flow/mode_changer.h"
#include "core/saves/saves_manager.h"
#include "core/state/player_state_controller.h"
#include "defence/army/army_state_controller.h"
#include "defence/barracks/barracks_manager.h"
#include "defence/heroes/captain_tutorial_ai.h"
#include "defence/heroes/new_captain_ai.h"
#include "defence/population/new_population_controller.h"
#include "defence/posts/wall_manager.h"
#include "defence/soldier/new_archer_ai.h"
#include "defence/soldier/new_soldier_ai.h"
#include "defence/soldier/soldier_base.h"
#include "engine/world.h"
#include "state_test_support.h"
#include "temp_dir.h"

namespace armytest {

class TownArmy : public ::testing::Test {
 protected:
  TownArmy() { StartGame(); }

  /// A fresh run of the game on the same data folder; prepare runs once the
  /// game scene is made, before its first frame.
  void StartGame(const std::function<void(engine::World&)>& prepare = {}) {
    session.reset();
    app::SessionOptions options;
    options.world = testing_support::TestOptions(dir, true);
    options.clock = app::DeviceClock::Own;
    options.beforeWorld = [](const std::string& dataDir) { statetest::StartWithEmptyPurse(dataDir); };
    options.onWorld = [this](engine::World& w) {
      // A returning player's folder unless the test plays a new game's tutorial.
      if (!newGame) core::SavesManager::StoreTutorialCompleted(w.Prefs());
      w.Wall().Inject([this, &w] {
        return kMorning + skipped + static_cast<engine::WallTicks>(w.Clock().time * engine::kTicksPerSecond);
      });
    };
    options.bus.emplace();
    options.bus->log.folder = dir.Path();
    options.bus->log.waitPeriod = std::chrono::hours(1);
    session = std::make_unique<app::PlaySession>(options);
    world = &session->World();
    app::LoadTown(*world, prepare);
    barracks = defence::BarracksManager::I(*world);
    population = defence::NewPopulationController::I(*world);
    saves = core::SavesManager::I(*world);
    ASSERT_NE(barracks, nullptr);
    ASSERT_NE(population, nullptr);
    ASSERT_NE(saves, nullptr);
  }

  bool newGame = false;  ///< The next StartGame plays a new game's tutorial.
  engine::World& W() { return *world; }
  core::MessageBus& Bus() { return core::MessageBus::Of(*world); }
  core::PlayerStateController& Player() { return core::PlayerStateController::I(*world); }
  defence::ArmyStateController& Roster() { return defence::ArmyStateController::I(*world); }
  int Coins() { return Player().State().Bank().Coins(); }
  void Peace() { core::ModeChanger::I(*world)->SetMode(0); }
  void Run(double seconds) { world->RunSeconds(seconds); }
  bool RunUntil(const std::function<bool()>& test, double seconds) { return world->RunUntil(test, seconds); }
  /// The device clock jumps ahead, the game clock does not.
  void SkipDeviceTime(double seconds) { skipped += static_cast<engine::WallTicks>(seconds * engine::kTicksPerSecond); }

  /// The army's units: the town's heroes are melee units too, but not bought, counted or placed.
  std::vector<defence::SoldierBase*> Units() {
    std::vector<defence::SoldierBase*> out;
    for (auto* u : world->FindObjectsOfType<defence::SoldierBase>())
      if (!dynamic_cast<defence::HeroUnitAI*>(u) && !dynamic_cast<defence::CaptainTutorialAI*>(u)) out.push_back(u);
    return out;
  }
  std::vector<defence::SoldierBase*> UnitsOfType(core::UnitType type) {
    std::vector<defence::SoldierBase*> out;
    for (auto* u : Units())
      if (TypeOf(*u) == type) out.push_back(u);
    return out;
  }
  static core::UnitType TypeOf(const defence::SoldierBase& u) {
    if (dynamic_cast<const defence::NewArcherAI*>(&u)) return core::UnitType::Archer;
    return u.Record() && u.Record()->GetKind() == battle::Defender::Kind::KNIGHT ? core::UnitType::Knight
                                                                                  : core::UnitType::Swordsmen;
  }
  /// Placed by the barracks as a trained unit of that type and post.
  defence::SoldierBase* Train(core::UnitType type, core::UnitLocation post) {
    defence::SoldierBase* placed = nullptr;
    auto sub = barracks->unitTrained.Subscribe([&](defence::SoldierBase& u, core::UnitType, core::UnitLocation) { placed = &u; });
    barracks->Handle(defence::CreateArmyUnitCommand(type, post));
    return placed;
  }
  int Live(core::UnitLocation post, core::UnitType type) { return *population->Counter(int(post), int(type)); }
  int Saved(core::UnitLocation post, core::UnitType type) { return saves->GetArmyCounter(post, type); }
  std::vector<std::string> Errors() { return world->GetLog().LinesAt(engine::LogLevel::Error); }
  static bool AtPlace(const defence::SoldierBase& u, const engine::Vec3& p, float within = 0.5f) {
    return engine::FlatDistance(u.transform().Position(), p) <= within && std::abs(u.transform().Position().y - p.y) < 0.6f;
  }

  testing_support::TempDir dir;
  engine::WallTicks skipped = 0;
  std::unique_ptr<app::PlaySession> session;
  engine::World* world = nullptr;
  defence::BarracksManager* barracks = nullptr;
  defence::NewPopulationController* population = nullptr;
  core::SavesManager* saves = nullptr;
};

}  // namespace armytest

// A payment and what it pays for live in different files (the bank in
// State.json, the unit in ArmyData.json, an upgrade or owed loot in
// prefs.json). The game is stopped dead right after each file replacement
// of a purchase, an upgrade, a chest opening and the settling of owed loot
// at a start, in turn; the next start must hold the purse and what it paid
// for together, or neither.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/play_session.h"
#include "core/pickups/currency_pickup.h"
#include "core/saves/saves_manager.h"
#include "core/state/player_state_controller.h"
#include "defence/army/army_state_controller.h"
#include "economy/buildings/upgradable_building.h"
#include "economy/chests/chest_new.h"
#include "economy/beans/bean_controller.h"
#include "economy/chests/chests_manager.h"
#include "engine/storage.h"
#include "engine/world.h"
#include "hero/character_controller.h"
#include "scripted_draws.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using core::UnitLocation;
using core::UnitType;
using economy::ChestPiece;
using Kind = ChestPiece::Kind;

class StopBetweenFiles : public ::testing::Test {
 protected:
  std::unique_ptr<engine::World> Open(const std::string& name) {
    testing_support::TempDir& d = name == "base" ? base : run;
    return std::make_unique<engine::World>(testing_support::TestOptions(d, true));
  }
  static void Play(engine::World& w) {
    app::LoadTown(w);
    core::SavesManager::I(w)->LoadGame();
    w.RunSeconds(0.5);
  }
  /// The town after a first start, with a purse to spend; `more` adds to the folder.
  void MakeBase(const std::function<void(engine::World&)>& more = {}) {
    auto w = Open("base");
    core::SavesManager::StoreTutorialCompleted(w->Prefs());
    Play(*w);
    auto& state = core::PlayerStateController::I(*w);
    state.AddBeans(500, true);
    state.AddCoins(500, true);
    if (more) more(*w);
    w->Step();
  }
  void CopyBase() {
    std::error_code ec;
    fs::remove_all(run / "data", ec);
    fs::copy(base / "data", run / "data", fs::copy_options::recursive);
  }

  /// Runs `op` on the base folder's copy, the game stopped right after its
  /// `stopAt`-th file replacement (0: never); the number of replacements.
  /// `startsItself`: op starts the town (the hook is on from the first save).
  int RunStopped(const std::function<void(engine::World&)>& op, int stopAt, bool startsItself) {
    CopyBase();
    if (stopAt == 0) {
      int replaced = 0;
      auto w = Open("run");
      if (!startsItself) Play(*w);
      w->Files().SetFaultHook([&](engine::SaveStage s, const std::string&) {
        if (s == engine::SaveStage::Renamed || s == engine::SaveStage::Journaled) ++replaced;
      });
      op(*w);
      w->Step();
      w->Files().SetFaultHook(nullptr);
      return replaced;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      // As a kill would: nothing after the stop reaches the disk, no destructor runs.
      int replaced = 0;
      auto w = Open("run");
      if (!startsItself) Play(*w);
      w->Files().SetFaultHook([&](engine::SaveStage s, const std::string&) {
        if ((s == engine::SaveStage::Renamed || s == engine::SaveStage::Journaled) && ++replaced == stopAt) _exit(0);
      });
      op(*w);
      w->Step();
      _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "stopped at " << stopAt << ": status " << status;
    return stopAt;
  }

  /// For every stop through op, the next start passes check.
  void EveryStop(const std::function<void(engine::World&)>& op, const std::function<void(engine::World&)>& check,
                 bool startsItself = false) {
    const int replacements = RunStopped(op, 0, startsItself);
    ASSERT_GT(replacements, 0);
    for (int n = 0; n <= replacements; ++n) {
      SCOPED_TRACE("stopped after replacement " + std::to_string(n) + " of " + std::to_string(replacements));
      if (n > 0) RunStopped(op, n, startsItself);
      auto w = Open("run");
      Play(*w);
      check(*w);
      if (HasFailure()) return;
    }
  }

  static int Beans(engine::World& w) { return core::PlayerStateController::I(w).State().Bank().Beans(); }
  static int Coins(engine::World& w) { return core::PlayerStateController::I(w).State().Bank().Coins(); }
  static int Gems(engine::World& w) { return core::PlayerStateController::I(w).State().Bank().Gems(); }

  testing_support::TempDir base;
  testing_support::TempDir run;
};

economy::UpgradableBuilding* Farm(engine::World& w) {
  for (auto* b : w.FindObjectsOfType<economy::UpgradableBuilding>())
    if (b->Id == "Farm") return b;
  return nullptr;
}

TEST_F(StopBetweenFiles, AnUpgradeKeepsItsBeansAndItsTimerTogether) {
  MakeBase();
  int start = 0, price = 0;
  {
    CopyBase();
    auto w = Open("run");
    Play(*w);
    ASSERT_NE(Farm(*w), nullptr);
    ASSERT_FALSE(Farm(*w)->IsUpgrading());
    start = Beans(*w), price = Farm(*w)->UpgradePrice();
    ASSERT_GT(price, 0);
    ASSERT_GE(start, price);
  }
  EveryStop([](engine::World& w) { ASSERT_TRUE(Farm(w)->PayAndUpgrade()); },
            [&](engine::World& w) {
              auto* farm = Farm(w);
              const bool upgraded = farm->IsUpgrading() || farm->Level() == 2;
              EXPECT_EQ(Beans(w), upgraded ? start - price : start) << (upgraded ? "upgraded" : "not upgraded");
            });
}

TEST_F(StopBetweenFiles, AUnitKeepsItsCoinsAndItsPlaceInTheQueueTogether) {
  MakeBase();
  int start = 0;
  std::size_t queued = 0;
  {
    CopyBase();
    auto w = Open("run");
    Play(*w);
    start = Coins(*w);
    queued = defence::ArmyStateController::I(*w).Data().UnitsInProgress().size();
  }
  int price = 0;
  EveryStop(
      [&](engine::World& w) {
        const int before = Coins(w);
        ASSERT_TRUE(defence::ArmyStateController::I(w).RequestUnit(UnitType::Archer, UnitLocation::Wall).Queued());
        price = before - Coins(w);
      },
      [&](engine::World& w) {
        ASSERT_GT(price, 0);
        const std::size_t now = defence::ArmyStateController::I(w).Data().UnitsInProgress().size();
        const bool bought = now == queued + 1;
        EXPECT_TRUE(bought || now == queued) << now;
        EXPECT_EQ(Coins(w), bought ? start - price : start) << (bought ? "queued" : "not queued");
      });
}

TEST_F(StopBetweenFiles, AChestCreditsItsBeansOnceWhereverItStops) {
  MakeBase();
  int start = 0, owed = 0;
  std::string key;
  auto open = [&](engine::World& w) {
    auto* manager = w.FindObjectOfType<economy::ChestsManager>();
    ASSERT_NE(manager, nullptr);
    auto* chest = manager->Permanent()[0];
    auto* hero = hero::CharacterController::Ref(w);
    ASSERT_NE(hero, nullptr);
    wartest::ScriptedDraws draws({0, 0, 0, 0, 0, 99, 99});
    w.System<economy::ChestDraws>().scripted = draws.Fn();
    hero->transform().SetPosition(chest->transform().Position());
    w.RunSeconds(0.2);
    w.System<economy::ChestDraws>().scripted = nullptr;
    hero->transform().SetPosition({6, 0, 45});
    owed = chest->_beansNum;
    key = chest->SaveName();
    w.RunSeconds(10);
    ASSERT_FALSE(chest->LootRunning());
    // The beans lie where they landed: the hero takes them one by one.
    std::vector<engine::Vec3> lying;
    for (auto* bean : w.FindObjectsOfType<economy::BeanController>())
      if (bean->_saveName.empty()) lying.push_back(bean->transform().Position());  // not a row's
    for (const engine::Vec3& at : lying) {
      hero->transform().SetPosition({at.x, 0, at.z});
      w.RunSeconds(0.6);
    }
    hero->transform().SetPosition({6, 0, 45});
    w.RunSeconds(0.5);
  };
  {
    CopyBase();
    auto w = Open("run");
    Play(*w);
    start = Beans(*w);
  }
  int stop = 0;
  EveryStop(open, [&](engine::World& w) {
    ASSERT_GT(owed, 1);
    // Beans still in the chest, flying or lying on the ground are owed and
    // paid at this start; those the hero took were struck off as he took them.
    const bool opened = w.Prefs().GetInt(key) != 0;
    EXPECT_EQ(Beans(w), opened ? start + owed : start) << (opened ? "opened" : "not opened") << ", stop " << stop;
    EXPECT_FALSE(w.Prefs().HasKey(economy::pending_loot::kKey));
    ++stop;
  });
}

TEST_F(StopBetweenFiles, AChestsPickupsArePaidOnceWhetherTakenOrStillLyingThere) {
  MakeBase();
  int coins = 0, gems = 0, goldNum = 0, gemsNum = 0;
  std::string key;
  auto openAndTake = [&](engine::World& w) {
    auto* chest = w.FindObjectOfType<economy::ChestsManager>()->Permanent()[0];
    auto* hero = hero::CharacterController::Ref(w);
    ASSERT_NE(hero, nullptr);
    wartest::ScriptedDraws draws({0, 0, 0, 0, 0, 99, 99});
    w.System<economy::ChestDraws>().scripted = draws.Fn();
    hero->transform().SetPosition(chest->transform().Position());
    w.RunSeconds(0.2);
    w.System<economy::ChestDraws>().scripted = nullptr;
    hero->transform().SetPosition({6, 0, 45});
    goldNum = chest->_goldNum, gemsNum = chest->_gemsNum;
    key = chest->SaveName();
    w.RunSeconds(10);
    ASSERT_FALSE(chest->LootRunning());
    // Landed and lying there, still owed: the hero takes each in turn.
    std::vector<engine::Vec3> lying;
    for (auto* p : w.FindObjectsOfType<core::CurrencyPickup>())
      if (!p->Taken() && p->whenSettled) lying.push_back(p->transform().Position());
    ASSERT_GE(lying.size(), 2u) << "a coin pile and a gem";
    for (const auto& at : lying) {
      hero->transform().SetPosition(at);
      w.RunSeconds(0.3);
      hero->transform().SetPosition({6, 0, 45});
      w.RunSeconds(0.3);
    }
    EXPECT_EQ(Coins(w), coins + goldNum) << "taken in this run";
  };
  {
    CopyBase();
    auto w = Open("run");
    Play(*w);
    coins = Coins(*w), gems = Gems(*w);
  }
  EveryStop(openAndTake, [&](engine::World& w) {
    ASSERT_GT(goldNum, 0);
    ASSERT_GT(gemsNum, 0);
    const bool opened = w.Prefs().GetInt(key) != 0;
    EXPECT_EQ(Coins(w), opened ? coins + goldNum : coins) << (opened ? "opened" : "not opened");
    EXPECT_EQ(Gems(w), opened ? gems + gemsNum : gems);
    EXPECT_FALSE(w.Prefs().HasKey(economy::pending_loot::kKey));
  });
}

TEST_F(StopBetweenFiles, OwedLootSettledAtAStartIsCreditedOnce) {
  MakeBase([](engine::World& w) {
    std::vector<ChestPiece> pieces(5, ChestPiece{Kind::BEAN, 1000, {}, false});
    pieces.push_back({Kind::COINS, 7, "CoinPile"});
    pieces.push_back({Kind::GEMS, 3, "Gem"});
    economy::pending_loot::Write(w, {{"Chest_test", {0, 0, 0}, pieces}});
    w.Prefs().Save();
  });
  int beans = 0, coins = 0, gems = 0;
  {
    // The bank as the folder holds it, before any start settles the loot.
    CopyBase();
    auto w = Open("run");
    beans = Beans(*w), coins = Coins(*w), gems = Gems(*w);
  }
  EveryStop(
      [](engine::World& w) { Play(w); },
      [&](engine::World& w) {
        EXPECT_EQ(Beans(w), beans + 5000);
        EXPECT_EQ(Coins(w), coins + 7);
        EXPECT_EQ(Gems(w), gems + 3);
        EXPECT_FALSE(w.Prefs().HasKey(economy::pending_loot::kKey));
      },
      true);
}

}  // namespace

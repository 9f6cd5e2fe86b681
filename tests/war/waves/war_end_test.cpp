// The end of a war in the default town, headless through the world mode
// switch: a won wave brings the next day and its saves, the boss walks back
// into his portal and peace follows; with nobody at the gate the wave breaks
// it, marches in to the princess, the defeat opens, and the replay restarts
// the same wave from preparation on a cleared field.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "battle/battle_zones.h"
#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "core/flow/main_game_controller.h"
#include "core/flow/mode_changer.h"
#include "core/partners.h"
#include "core/saves/saves_manager.h"
#include "core/state/player_state_controller.h"
#include "defence/heroes/new_captain_ai.h"
#include "defence/shrines/heroes_controller.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/render.h"
#include "war/artillery/castle_catapult_ai.h"
#include "war/boss/orc_boss_ai.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/siege/new_gate_controller.h"
#include "war/waves/new_wave_spawner.h"
#include "war_fixtures.h"

namespace {

using engine::Vec3;
using war::NewOrcAI;
using war::NewWaveSpawner;
using war::OrcBossAI;
using Modes = core::ModeChanger::Modes;

/// A post of the army as the replay sees it: which one, and when it was emptied.
class FakePost : public engine::Component, public core::IPostManager {
 public:
  core::UnitLocation post = core::UnitLocation::Wall;
  std::vector<std::string>* log = nullptr;
  core::UnitLocation Post() const override { return post; }
  void SetArmyMode(int) override {}
  void RefreshPositions() override { log->push_back(std::to_string(int(post))); }
};

class WarEnd : public wartest::WarWorld {
 protected:
  void SetUp() override {
    LoadTown();
    spawner = world.Instance<NewWaveSpawner>();
    switcher = core::ModeChanger::I(world);
    saves = core::SavesManager::I(world);
    gate = world.FindObjectOfType<war::NewGateController>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(switcher, nullptr);
    ASSERT_NE(saves, nullptr);
    ASSERT_NE(gate, nullptr);
    // The heroes come with the start of play, as the game's load brings them.
    auto* heroes = world.FindObjectOfType<core::IHeroesController>();
    ASSERT_NE(heroes, nullptr);
    heroes->RespawnHeroes();
    Settle();
    princess = Princess();
    ASSERT_NE(princess, nullptr);
    spawned_ = spawner->unitSpawned.Subscribe([this](NewOrcAI& u) { units.emplace_back(&u); });
    ended_ = spawner->waveEnded.Subscribe([this](int n) { endings.push_back(n); });
    called_ = spawner->waveCalled.Subscribe([this](const war::Wave& w) { called.push_back(w.number); });
  }
  std::vector<NewOrcAI*> Living() { return wartest::Living(units); }
  bool AllGathered(std::size_t n) {
    auto l = Living();
    return l.size() == n && std::all_of(l.begin(), l.end(), [](NewOrcAI* u) {
             return u->GetOrderState() == NewOrcAI::OrderState::STAND_WAIT_GATHER_WAVE;
           });
  }
  /// Peace, then preparation calls the day's wave; true once it stands in formation.
  bool CallAndGather() {
    switcher->SetMode(0);
    switcher->SetMode(1);
    return RunUntil([&] { return AllGathered(6); }, 60);
  }
  OrcBossAI* Boss() {
    auto* o = spawner->OrcBoss();
    return o ? o->GetComponent<OrcBossAI>() : nullptr;
  }
  void KillAll() {
    for (auto* u : Living()) u->Record()->GetDamage(1000);
  }
  Modes Mode() { return core::ModeChanger::CurrentMode(world); }
  /// The princess standing now (a new preparation brings her afresh).
  battle::Defender* Princess() {
    for (auto* d : world.FindObjectsOfType<battle::Defender>())
      if (d->GetKind() == battle::Defender::Kind::PRINCESS && !d->gameObject().Destroyed()) return d;
    return nullptr;
  }

  NewWaveSpawner* spawner = nullptr;
  core::ModeChanger* switcher = nullptr;
  core::SavesManager* saves = nullptr;
  war::NewGateController* gate = nullptr;
  battle::Defender* princess = nullptr;
  std::vector<engine::Handle<NewOrcAI>> units;
  std::vector<int> endings, called;

 private:
  engine::Subscription spawned_, ended_, called_;
};

TEST_F(WarEnd, AWonWaveBringsTheNextDayAndTheBossWalksHomeIntoPeace) {
  ASSERT_TRUE(CallAndGather());
  EXPECT_TRUE(gate->IsClosed()) << "the wave call closes the gate";
  OrcBossAI* boss = Boss();
  ASSERT_NE(boss, nullptr);
  ASSERT_TRUE(RunUntil([&] { return boss->GetOrderState() == OrcBossAI::OrderState::STAND_WAIT_GATHER_WAVE; }, 30))
      << "the boss walks out and aside";
  EXPECT_GT(boss->transform().Forward().z, 0.999f) << "he faces the castle";
  EXPECT_TRUE(boss->Standing());
  engine::Handle<OrcBossAI> bossHandle(boss);

  switcher->SetMode(2);
  ASSERT_TRUE(RunUntil([&] { return spawner->AttackLaunched(); }, 1));
  world.RunSeconds(12);  // the war cries and the boss's command
  EXPECT_TRUE(endings.empty());
  KillAll();
  ASSERT_EQ(endings, std::vector<int>{1}) << "the last foot unit's fall wins the war";
  EXPECT_EQ(world.Prefs().GetInt("CurrentDay", 1), 2);
  EXPECT_EQ(saves->GetWaveNumber(), 2) << "the next wave is saved";
  EXPECT_EQ(spawner->GetWaveNumber(), 2);
  EXPECT_EQ(saves->GetSavedMode(), 0);
  EXPECT_EQ(saves->GetSavedProgressTime(), 0);
  EXPECT_EQ(Mode(), Modes::WAR) << "the war lasts until the boss is home";

  // The boss rages, walks back into his portal and fades; peace follows.
  const double won = world.Clock().time;
  const double wrath = boss->WrathAnimTime();
  ASSERT_TRUE(RunUntil([&] { return Mode() == Modes::PIECE; }, 90)) << "peace comes with the boss's return";
  EXPECT_GT(world.Clock().time - won, 3 + wrath);
  EXPECT_FALSE(bossHandle) << "the boss is gone";
  EXPECT_EQ(core::MainGameController::Of(world).GameMode.Get(), core::GameMode::Peace);
  EXPECT_EQ(spawner->_evilPortal->TriggerCount("PortalClose"), 1);
  EXPECT_FALSE(gate->IsClosed()) << "the gate opens for peace";
  EXPECT_EQ(gate->CurHP(), gate->MaxHP());
  EXPECT_NEAR(xp.Total() - 50 * 6, 600, 1e-3) << "the kills and the victory's reward";
  // The field is cleared: the marking is hidden and the lists are new.
  world.RunSeconds(3);
  EXPECT_FALSE(spawner->CleaningUp());
  EXPECT_FALSE(spawner->_orcsGatherArea->Enabled());
  EXPECT_TRUE(spawner->AllEnemiesAlive().empty());
  EXPECT_TRUE(spawner->FirstBlock().empty());

  // The next preparation calls wave 2.
  switcher->SetMode(1);
  EXPECT_EQ(called, (std::vector<int>{1, 2}));
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

TEST_F(WarEnd, AWaveWipedOutBeforeTheWarIsWonOnlyWhenTheWarBegins) {
  ASSERT_TRUE(CallAndGather());
  ASSERT_FALSE(spawner->IsSpawning());
  KillAll();
  EXPECT_TRUE(endings.empty()) << "no victory in preparation";
  EXPECT_EQ(world.Prefs().GetInt("CurrentDay", 1), 1);
  switcher->SetMode(2);
  EXPECT_EQ(endings, std::vector<int>{1}) << "the war finds nobody to fight";
  EXPECT_TRUE(RunUntil([&] { return Mode() == Modes::PIECE; }, 90));
}

TEST_F(WarEnd, WithNobodyAtTheGateItFallsThePrincessFallsAndTheReplayStartsTheSameWaveAfresh) {
  // Stand-ins for the army: a soldier on the wall and the five posts.
  std::vector<std::string> refreshed;
  for (auto post : {core::UnitLocation::Patrol, core::UnitLocation::Wall, core::UnitLocation::Rest, core::UnitLocation::Guard,
                    core::UnitLocation::Castle}) {
    auto* p = world.CreateObject("Post")->AddComponent<FakePost>();
    p->post = post;
    p->log = &refreshed;
  }
  // Nobody defends the gate: the captain and the wall's catapults are taken away, and the
  // princess neither takes her place before the gate nor strikes back.
  for (auto* d : world.FindObjectsOfType<battle::Defender>())
    if (d->GetKind() == battle::Defender::Kind::CAPTAIN) world.Destroy(&d->gameObject());
  for (auto* c : world.FindObjectsOfType<war::CastleCatapultAI>()) world.Destroy(&c->gameObject());
  auto* princessAI = princess->gameObject().GetComponent<defence::HeroUnitAI>();
  ASSERT_NE(princessAI, nullptr);
  princessAI->SetEnabled(false);
  auto* soldier = MakeDefender("Soldier", {-30, 0, 40});
  engine::Handle<battle::Defender> soldierHandle(soldier);

  ASSERT_TRUE(CallAndGather());
  engine::Handle<OrcBossAI> firstBoss(Boss());
  switcher->SetMode(2);
  ASSERT_TRUE(RunUntil([&] { return gate->GateDestroyed(); }, 150)) << "the breakers bring the gate down";
  EXPECT_FALSE(spawner->GateBreakers().empty());
  ASSERT_TRUE(RunUntil([&] {
    auto l = Living();
    return std::any_of(l.begin(), l.end(), [](NewOrcAI* u) { return u->GetAttackState() == NewOrcAI::AttackStates::kToWalkLine2; });
  }, 60)) << "in through the gate";
  ASSERT_TRUE(RunUntil([&] { return princess->IsDead(); }, 200)) << "the enemies reach the princess";
  const double fell = world.Clock().time;
  EXPECT_FALSE(CanWinFlag());
  EXPECT_TRUE(RunUntil([&] { return !defeat.opened.empty(); }, 3));
  ASSERT_EQ(defeat.opened.size(), 1u);
  EXPECT_NEAR(defeat.opened[0].first - fell, 2, 1.0 / 60 + 1e-6) << "the defeat opens 2 s after her fall";
  EXPECT_EQ(defeat.opened[0].second, 2);
  // The last enemies falling now win nothing.
  KillAll();
  EXPECT_TRUE(endings.empty());
  EXPECT_EQ(saves->GetWaveNumber(), 1);

  // The replay.
  world.RunSeconds(1);
  const double replay = world.Clock().time;
  const auto spawnedBefore = units.size();
  spawner->RestartFromPrepareMode();
  EXPECT_TRUE(spawner->Replaying());
  world.Step();
  EXPECT_FALSE(firstBoss) << "the boss is removed at once";
  std::vector<float> progress;
  float last = 0;
  while (spawner->Replaying()) {
    world.Step();
    if (spawner->LoadingProgress() != last) {
      last = spawner->LoadingProgress();
      progress.push_back(last);
    }
    ASSERT_LT(world.Clock().time - replay, 5);
  }
  EXPECT_NEAR(world.Clock().time - replay, 4, 2.0 / 60) << "behind a 4 s loading overlay";
  ASSERT_EQ(progress.size(), 40u);
  for (std::size_t i = 0; i < progress.size(); ++i) EXPECT_NEAR(progress[i], 0.025f * float(i + 1), 1e-5f);
  EXPECT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(units.size(), spawnedBefore) << "nothing of the lost wave came out meanwhile";

  EXPECT_EQ(Mode(), Modes::PREPARE);
  EXPECT_EQ(core::MainGameController::Of(world).GameMode.Get(), core::GameMode::Preparation);
  EXPECT_TRUE(CanWinFlag());
  EXPECT_EQ(called, (std::vector<int>{1, 1})) << "the same wave is called again";
  EXPECT_EQ(saves->GetWaveNumber(), 1);
  EXPECT_EQ(world.Prefs().GetInt("CurrentDay", 1), 1);
  // The field, the army and the posts are cleared; the gate stands whole and closed.
  for (auto& h : units) EXPECT_FALSE(h) << "every unit of the lost wave is gone";
  EXPECT_FALSE(soldierHandle) << "the army is removed before it is rebuilt";
  EXPECT_EQ(refreshed, (std::vector<std::string>{"0", "1", "2", "3", "4"})) << "wall, defence line, guard, patrol, rest";
  EXPECT_FALSE(gate->GateDestroyed());
  EXPECT_TRUE(gate->IsClosed());
  EXPECT_EQ(gate->CurHP(), gate->MaxHP());
  EXPECT_FALSE(gate->IsTimerRunning(war::NewGateController::kCallInsideTimer));
  princess = Princess();
  ASSERT_NE(princess, nullptr);
  EXPECT_FALSE(princess->IsDead()) << "she stands again for the new preparation";
  auto* inside = world.Instance<battle::InsideCasleEnemiesArea>();
  EXPECT_TRUE(inside->EnemiesInsideCastle().empty());

  // The same wave gathers again from the portal, and the gate stays closed through its war.
  units.clear();
  ASSERT_TRUE(RunUntil([&] { return AllGathered(6); }, 60));
  ASSERT_NE(Boss(), nullptr);
  switcher->SetMode(2);
  world.RunSeconds(5);
  EXPECT_TRUE(gate->IsClosed());
  EXPECT_FALSE(gate->GateDestroyed());
  KillAll();
  EXPECT_EQ(endings, std::vector<int>{1});
  EXPECT_EQ(saves->GetWaveNumber(), 2);
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

// The captain's alive flag reaches the saves only with the next day: his
// fall in a day is stored by its end, and so is a purchase made outside peace.
TEST_F(WarEnd, TheNextDayStoresWhetherTheCaptainStands) {
  auto* shrines = defence::HeroesController::I(world);
  ASSERT_NE(shrines, nullptr);
  auto storedAlive = [&] { return world.Prefs().GetInt(defence::HeroAliveKey(defence::kCaptainHero), -1); };
  auto captain = [&]() -> battle::Defender* {
    for (auto* d : world.FindObjectsOfType<battle::Defender>())
      if (d->GetKind() == battle::Defender::Kind::CAPTAIN && !d->gameObject().Destroyed() && !d->IsDead()) return d;
    return nullptr;
  };
  ASSERT_NE(captain(), nullptr);
  ASSERT_EQ(storedAlive(), 1) << "his spawn stores him alive";

  spawner->SetNextDay();
  EXPECT_EQ(storedAlive(), 1) << "standing";

  captain()->GetDamage(1000000);
  world.RunFrames(1);
  ASSERT_EQ(captain(), nullptr);
  EXPECT_EQ(storedAlive(), 1) << "a fall is not stored by itself";
  spawner->SetNextDay();
  EXPECT_EQ(storedAlive(), 0) << "fallen at the end of the day";

  // Bought back in preparation: not stored at once, but by the next day.
  switcher->SetMode(0);
  switcher->SetMode(1);
  core::PlayerStateController::I(world).AddCoins(shrines->GetHeroPrice(defence::kCaptainHero), false);
  ASSERT_TRUE(shrines->RessurectHero(defence::kCaptainHero));
  EXPECT_EQ(storedAlive(), 0);
  spawner->SetNextDay();
  EXPECT_EQ(storedAlive(), 1) << "bought back before the end of the day";
}

}  // namespace

// A real garrison on the test field: knights guard the gate and hold a line
// inside it against the day's wave. The guards soften the breakers' blows;
// the wave is beaten, the next day is saved and peace comes.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "defence/posts/castle_defence_line_manager.h"
#include "defence/posts/guard_manager.h"
#include "engine/navigation/navigation.h"
#include "soldier_fixtures.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/siege/new_gate_controller.h"
#include "war/waves/new_wave_spawner.h"

namespace {

using defence::NewSoldierAI;
using engine::Vec3;

class Garrison : public soldiertest::SoldierWorld {
 protected:
  void SetUp() override {
    world.LoadScene("WarTest");
    ASSERT_TRUE(world.System<engine::Navigation>().HasMesh());
    AddArmyPartners();
    gate = world.Instantiate("CastleGate", Vec3(0, 0, -1.5))->GetComponent<war::NewGateController>();
    spawner = world.Instance<war::NewWaveSpawner>();
    ended_ = spawner->waveEnded.Subscribe([this](int n) { endings.push_back(n); });
    spawned_ = spawner->unitSpawned.Subscribe([this](war::NewOrcAI& u) { units.emplace_back(&u); });
  }
  /// Three guards at the gate: peace places aside, war places just inside the doors.
  void GuardTheGate() {
    guard = Make<defence::GuardManager>("Guard", {0, 0, 5}, [&](defence::GuardManager& g) {
      for (float x : {-1.5f, 0.0f, 1.5f}) {
        auto* peace = world.CreateObject("Peace");
        peace->transform.SetPosition({x + 6, 0.5f, 8});
        auto* war = world.CreateObject("War");
        war->transform.SetPosition({x, 0.5f, 3});
        g._soldiersPlacePoitns.emplace_back(peace);
        g._soldiersWarPlacePoits.emplace_back(war);
      }
    });
    for (float x : {-1.0f, 0.0f, 1.0f}) guards.push_back(Knight({x + 6, 0, 10}, 2));
  }
  /// A line of three knights further in.
  void HoldTheLine() {
    Make<defence::CastleDefenceLineManager>("Line", {0, 1, 9}, [](defence::CastleDefenceLineManager& m) {
      m._soldiersPosQuantity = 3;
      m._distanceBetweenPos = 1.5f;
      m._distanceBetweenLines = 2;
      m._linesSoldiers = 1;
    });
    for (float x : {-1.0f, 0.0f, 1.0f}) line.push_back(Knight({x, 0, 12}, 1));
  }
  NewSoldierAI* Knight(Vec3 at, int post) {
    auto* k = Melee("Knight", at);
    k->SetOrderState(post);
    return k;
  }

  war::NewGateController* gate = nullptr;
  war::NewWaveSpawner* spawner = nullptr;
  defence::GuardManager* guard = nullptr;
  std::vector<NewSoldierAI*> guards, line;
  std::vector<int> endings;
  std::vector<engine::Handle<war::NewOrcAI>> units;

 private:
  engine::Subscription ended_, spawned_;
};

TEST_F(Garrison, KnightsAtTheGateBeatTheFirstWaveAndTheNextDayComes) {
  GuardTheGate();
  HoldTheLine();
  world.RunSeconds(8);  // to their posts
  ASSERT_EQ(guard->GuardCount(), 3);
  EXPECT_NEAR(gate->SoftenedDamage(10), 7, 1e-4f) << "three guards take three tenths off a blow";

  spawner->MainCallWave();
  ASSERT_TRUE(RunUntil([&] {
    return units.size() == 6 && std::all_of(units.begin(), units.end(), [](auto& h) {
             return h && h->GetOrderState() == war::NewOrcAI::OrderState::STAND_WAIT_GATHER_WAVE;
           });
  }, 60));
  mode.mode = core::WorldModes::WAR;
  for (auto* k : guards) k->SetMode(2);
  for (auto* k : line) k->SetMode(2);
  guard->SetArmyMode(2);
  spawner->LaunchAttack();

  ASSERT_TRUE(RunUntil([&] { return !endings.empty(); }, 400)) << "the wave is beaten";
  EXPECT_EQ(endings, std::vector<int>{1});
  EXPECT_TRUE(spawner->AllEnemiesAlive().empty());
  EXPECT_EQ(world.Prefs().GetInt("CurrentDay", 1), 2);
  EXPECT_EQ(saves->GetWaveNumber(), 2);
  EXPECT_EQ(saves->GetSavedMode(), 0);
  int standing = 0;
  for (auto* k : guards) standing += !k->Record()->IsDead();
  for (auto* k : line) standing += !k->Record()->IsDead();
  EXPECT_GT(standing, 0) << "the garrison holds";
  // Without a boss to walk home the victory is rounded off at once: the gate stands whole again.
  EXPECT_FALSE(gate->GateDestroyed());
  EXPECT_EQ(gate->CurHP(), gate->MaxHP());
  EXPECT_NEAR(xp.grants.back(), 600, 1e-3);
}

}  // namespace

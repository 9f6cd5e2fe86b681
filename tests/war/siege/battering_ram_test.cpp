// Battering rams on the test field before a gate: the drive to the gate at
// the attack, strikes by the ram's cycle, the breaking strike and the ram's
// own end; rams destroyed by bolts and what the second ram does then.

#include <gtest/gtest.h>

#include <vector>

#include "core/partners.h"
#include "engine/presentation/animator.h"
#include "siege_fixtures.h"
#include "war/siege/new_battle_ram_ai.h"
#include "war/siege/new_gate_controller.h"
#include "war/waves/new_wave_spawner.h"

namespace {

using engine::Vec3;
using war::NewBattleRamAI;
using RS = NewBattleRamAI::OrderState;

constexpr double kFrame = 1.0 / 60;

/// Guards at the gate: each softens a blow by a tenth.
struct Guards : engine::Component, core::IGateGuards {
  int count = 0;
  int GuardCount() const override { return count; }
  void AllGuardsTakeDamageFromGate(bool) override {}
};

class BatteringRams : public wartest::SiegeField {
 protected:
  void SetUp() override {
    SiegeField::SetUp();
    // The gate in the wall's passage, made before the wave so the rams find it.
    engine::GameObject* g = world.CreateObject("Gate");
    g->transform.SetPosition(Vec3(0, 0, -1.5f));
    for (const char* half : {"LeftDoor", "RightDoor"}) world.CreateObject(half, g)->AddComponent<engine::Animator>();
    gate = g->AddComponent<war::NewGateController>();
    gate->_startGateHP = 100;
    ram_ = spawner->ramSpawned.Subscribe([this](NewBattleRamAI& r) { rams.emplace_back(&r); });
    Settle();
  }
  void GatherWithRams(int goblins, int ramCount) {
    Gather(goblins, 0, 0, ramCount, 0);
    ASSERT_TRUE(RunUntil([&] {
      if (int(rams.size()) != ramCount) return false;
      for (auto& r : rams)
        if (!r || r->GetOrderState() != RS::STAND_WAIT_GATHER_WAVE) return false;
      return true;
    }, 90)) << "the rams stand at their gather places";
  }

  war::NewGateController* gate = nullptr;
  std::vector<engine::Handle<NewBattleRamAI>> rams;

 private:
  engine::Subscription ram_;
};

TEST_F(BatteringRams, StrikesBringTheGateDownByTheCycleAndTheLastStrikeBreaksIt) {
  GatherWithRams(4, 1);
  NewBattleRamAI* ram = rams[0].Get();
  EXPECT_EQ(ram->GetRamNum(), 1);
  EXPECT_FLOAT_EQ(ram->HitAnimTime(), 2.0f);
  EXPECT_EQ(LogCount("Hit Anim Time: 2.000000"), 1);
  EXPECT_FLOAT_EQ(ram->GetAnimator()->Speed(), 0) << "frozen while it waits";
  // Every strike takes 25: the fourth is the last.
  ram->_minDamage = 25;
  ram->_maxDamage = 26;
  spawner->LaunchAttack();

  double arrived = -1;
  std::vector<double> hits;
  float hp = gate->CurHP();
  ASSERT_TRUE(RunUntil([&] {
    if (arrived < 0 && ram->GetOrderState() == RS::ATTACK_GATE) arrived = world.Clock().time;
    if (gate->CurHP() != hp) {
      hp = gate->CurHP();
      hits.push_back(world.Clock().time);
    }
    return gate->GateDestroyed();
  }, 90));
  ASSERT_GE(arrived, 0);
  EXPECT_LT(engine::FlatDistance(ram->transform().Position(), ram->UnderGatePoint()), 0.5f) << "at the gate";
  EXPECT_GT(ram->transform().Forward().z, 0.999f);
  ASSERT_EQ(hits.size(), 4u);
  // Pause 1 s, then 0.85 of the 2 s strike clip to the blow; then every pause + rate - 2 = 3 s.
  EXPECT_NEAR(hits[0] - arrived, 1 + 0.85 * 2, 2 * kFrame + 1e-6);
  for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_NEAR(hits[i] - hits[i - 1], 3, 2 * kFrame + 1e-6) << "strike " << i;
  EXPECT_FLOAT_EQ(gate->CurHP(), 0);
  EXPECT_TRUE(gate->JustDestroyed()) << "the ram's last strike broke it";
  EXPECT_EQ(gate->GateAnimator(0)->TriggerCount("IsTakeDamageBig"), 3) << "three shakes, then the breaking blow";

  // Two seconds later the ram breaks itself, and 2 s on it is gone and counted.
  engine::Handle<NewBattleRamAI> h(ram);
  world.RunSeconds(1.9);
  EXPECT_FALSE(ram->IsBroken());
  world.RunSeconds(0.2);
  EXPECT_TRUE(ram->IsBroken());
  EXPECT_EQ(world.Prefs().GetInt("RamsDestroyedNum", 0), 1);
  EXPECT_TRUE(xp.grants.empty()) << "a ram that breaks itself pays nothing";
  world.RunSeconds(2.1);
  EXPECT_FALSE(h);
  EXPECT_EQ(spawner->GetCurRamsNumber(), 0);
}

TEST_F(BatteringRams, AnOrderToTheGateWhileItStrikesKeepsOneRhythm) {
  // The count-down after a ram's break sends ram 2 to the gate a second time,
  // and it may already strike there by then.
  gate->_startGateHP = 1000;
  gate->SetFullHP();
  GatherWithRams(4, 1);
  NewBattleRamAI* ram = rams[0].Get();
  ram->_minDamage = 10;
  ram->_maxDamage = 11;
  spawner->LaunchAttack();
  ASSERT_TRUE(RunUntil([&] { return ram->GetOrderState() == RS::ATTACK_GATE; }, 60));
  world.RunSeconds(0.5);
  ram->GoToGate();
  std::vector<double> hits;
  float hp = gate->CurHP();
  const double end = world.Clock().time + 15;
  while (world.Clock().time < end) {
    world.Step();
    if (gate->CurHP() != hp) {
      hits.push_back(world.Clock().time);
      EXPECT_FLOAT_EQ(hp - gate->CurHP(), 10) << "one strike at a time";
      hp = gate->CurHP();
    }
  }
  ASSERT_GE(hits.size(), 4u);
  for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_NEAR(hits[i] - hits[i - 1], 3, 2 * kFrame + 1e-6) << "strike " << i;
  EXPECT_EQ(ram->GetOrderState(), RS::ATTACK_GATE);
}

TEST_F(BatteringRams, RamOneDestroyedByBoltsSendsRamTwoAndAWreckTakesNoMore) {
  GatherWithRams(4, 2);
  NewBattleRamAI* first = rams[0].Get();
  NewBattleRamAI* second = rams[1].Get();
  ASSERT_EQ(first->GetRamNum(), 1);
  ASSERT_EQ(second->GetRamNum(), 2);
  EXPECT_LT(engine::FlatDistance(second->FirstPosition(), first->GatherPlace()->position), 1e-4f)
      << "ram 2 waits at ram 1's gather place";
  spawner->LaunchAttack();
  ASSERT_TRUE(RunUntil([&] { return second->GetOrderState() == RS::GO_TO_FIRST_POS; }, 20));
  EXPECT_EQ(first->GetOrderState(), RS::GO_TO_GATE);

  first->GetDamage(first->_maxHP - 30);
  EXPECT_EQ(first->CurHP(), 30);
  EXPECT_NEAR(first->_healthBar->transform.LocalScale().y, 30.0f / float(first->_maxHP), 1e-5);
  EXPECT_FLOAT_EQ(first->_healthBar->transform.LocalScale().x, 1);
  first->GetDamage(30);
  first->GetDamage(30);  // the wreck takes no more
  EXPECT_TRUE(first->IsBroken());
  EXPECT_FLOAT_EQ(xp.Total(), float(first->_xpPoints)) << "paid once";
  EXPECT_EQ(second->GetOrderState(), RS::GO_TO_GATE) << "ram 2 goes to the gate at once";
  EXPECT_EQ(world.Prefs().GetInt("RamsDestroyedNum", 0), 1);
  world.RunSeconds(2.1);
  EXPECT_EQ(spawner->GetCurRamsNumber(), 1) << "counted down once";
  EXPECT_EQ(second->GetOrderState(), RS::GO_TO_GATE);
  EXPECT_FALSE(gate->GateBreakersCalled()) << "no foot breakers while a ram stands";

  second->GetDamage(100000);
  world.RunSeconds(2.1);
  EXPECT_EQ(spawner->GetCurRamsNumber(), 0);
  EXPECT_TRUE(gate->GateBreakersCalled()) << "with no ram left the gate calls its breakers";
  EXPECT_EQ(world.Prefs().GetInt("RamsDestroyedNum", 0), 2);
}

TEST_F(BatteringRams, AStrikeAnnouncedAsLastThatTheGuardsSoftenLeavesTheRamStrikingUntilTheGateFalls) {
  world.CreateObject("GuardPost")->AddComponent<Guards>()->count = 3;
  gate->_startGateHP = 90;
  gate->SetFullHP();
  GatherWithRams(4, 1);
  NewBattleRamAI* ram = rams[0].Get();
  ram->_minDamage = 25;
  ram->_maxDamage = 26;
  spawner->LaunchAttack();
  // 17.5 a blow: 90, 72.5, 55, 37.5, 20; at 20 the blow is announced as last and leaves 2.5.
  std::vector<float> left;
  float hp = gate->CurHP();
  bool brokeEarly = false;
  ASSERT_TRUE(RunUntil([&] {
    if (gate->CurHP() != hp) left.push_back(hp = gate->CurHP());
    brokeEarly = brokeEarly || (ram->IsBroken() && !gate->GateDestroyed());
    return gate->GateDestroyed();
  }, 120));
  ASSERT_EQ(left.size(), 6u);
  EXPECT_NEAR(left[4], 2.5f, 1e-4);
  EXPECT_FALSE(brokeEarly) << "the ram does not leave a standing gate";
  world.RunSeconds(2.1);
  EXPECT_TRUE(ram->IsBroken());
}

}  // namespace

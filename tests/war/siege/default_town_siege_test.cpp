// The siege in the default town, headless: a wave with a ladder, a ram and a
// siege tower gathers before the walls in preparation; in war the ladder is
// set and climbed onto the wall walk, the tower opens on the wall and sends
// its first climber up, and the ram drives to the gate. A full wave brings
// each block's own ram, towers and ladder carriers.

#include <gtest/gtest.h>

#include <vector>

#include "core/flow/mode_changer.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/siege/new_battle_ram_ai.h"
#include "war/siege/new_siege_tower_ai.h"
#include "war/siege/orc_laddar_ai.h"
#include "war/waves/new_wave_spawner.h"
#include "war_fixtures.h"

namespace {

using engine::Vec3;
using war::NewOrcAI;
using AS = NewOrcAI::AttackStates;

class DefaultTownSiege : public wartest::WarWorld {
 protected:
  void SetUp() override {
    LoadTown();
    spawner = world.Instance<war::NewWaveSpawner>();
    ASSERT_NE(spawner, nullptr);
    units_ = spawner->unitSpawned.Subscribe([this](NewOrcAI& u) { units.emplace_back(&u); });
    towers_ = spawner->siegeTowerSpawned.Subscribe([this](war::NewSiegeTowerAI& t) { towers.emplace_back(&t); });
    rams_ = spawner->ramSpawned.Subscribe([this](war::NewBattleRamAI& r) { rams.emplace_back(&r); });
  }

  war::NewWaveSpawner* spawner = nullptr;
  std::vector<engine::Handle<NewOrcAI>> units;
  std::vector<engine::Handle<war::NewSiegeTowerAI>> towers;
  std::vector<engine::Handle<war::NewBattleRamAI>> rams;

 private:
  engine::Subscription units_, towers_, rams_;
};

TEST_F(DefaultTownSiege, ALadderATowerAndARamTakeTheWaveOverTheWallAndToTheGate) {
  spawner->SpawnOrcsWave(6, 0, 1, 0, 1, 1, 0);
  ASSERT_TRUE(RunUntil([&] {
    if (towers.size() != 1 || rams.size() != 1) return false;
    return towers[0]->GetOrderState() == war::NewSiegeTowerAI::OrderState::STAND_WAIT_GATHER_WAVE &&
           rams[0]->GetOrderState() == war::NewBattleRamAI::OrderState::STAND_WAIT_GATHER_WAVE;
  }, 120)) << "the engines stand in formation";
  EXPECT_EQ(towers[0]->gameObject().Name(), "SiegeTower1");
  EXPECT_EQ(rams[0]->gameObject().Name(), "BattleRam1");
  ASSERT_EQ(spawner->LaddersCarriers().size(), 1u);
  NewOrcAI* carrier = spawner->LaddersCarriers()[0].Get();
  ASSERT_NE(carrier->MyLadder(), nullptr);
  EXPECT_EQ(carrier->MyLadder()->gameObject().Name(), "SiegeLadder");

  spawner->LaunchAttack();
  // The ram drives to the gate and stands there striking (while there is a gate to strike).
  bool ramAtGate = false;
  auto watchRam = [&] {
    if (auto* r = rams[0].Get(); r && r->GetOrderState() == war::NewBattleRamAI::OrderState::ATTACK_GATE) {
      ramAtGate = true;
      EXPECT_LT(engine::FlatDistance(r->transform().Position(), r->UnderGatePoint()), 0.6f);
    }
  };
  // The carrier sets its ladder under the wall and lands on the walk 5 m up.
  ASSERT_TRUE(RunUntil([&] {
    watchRam();
    return carrier->GetAttackState() == AS::kTowardsPrincess;
  }, 90)) << "over the wall";
  EXPECT_NEAR(carrier->transform().Position().y, 5, 0.05f);
  EXPECT_GT(carrier->transform().Position().z, -2.0f);
  EXPECT_TRUE(carrier->Agent()->IsOnNavMesh()) << "back on the walk's mesh";
  // The tower opens on the wall and its first climber lands on the walk too.

  ASSERT_TRUE(RunUntil([&] {
    watchRam();
    return towers[0] && towers[0]->IsActive();
  }, 90));
  NewOrcAI* climber = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    watchRam();
    for (auto& h : units)
      if (h && h.Get() != carrier && h->GetAttackState() == AS::kTowardsPrincess) climber = h.Get();
    return climber != nullptr;
  }, 40));
  EXPECT_NEAR(climber->transform().Position().y, 5, 0.05f);
  EXPECT_TRUE(climber->Agent()->IsOnNavMesh());
  EXPECT_TRUE(ramAtGate) << "the ram came to the gate";
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

// Each block comes out with its own ram, row of towers and row of ladder carriers.
TEST_F(DefaultTownSiege, AFullWaveBringsEachBlocksOwnRamTowersAndCarriersTheSecondRowWithTheSecondBlock) {
  constexpr int kGoblins = 6, kOrcs = 6, kLadders = 8, kRams = 2, kTowers = 4;
  spawner->SpawnOrcsWave(kGoblins, kOrcs, kLadders, 0, kRams, kTowers, 0);
  ASSERT_TRUE(RunUntil([&] { return !spawner->IsSpawning(); }, 120)) << "the wave comes out";
  const war::WaveFormation& f = spawner->Formation();
  ASSERT_GT(f.laddersInSecondRow, 0);
  ASSERT_GT(f.siegeTowersInSecondRow, 0);

  EXPECT_EQ(spawner->RamsPlaced(), kRams);
  ASSERT_EQ(rams.size(), std::size_t(kRams));
  EXPECT_EQ(towers.size(), std::size_t(kTowers));
  ASSERT_EQ(units.size(), std::size_t(kGoblins + kOrcs + kLadders));

  // Out of the portal: the goblins, the first row's carriers, the orcs, the second row's carriers.
  const std::size_t firstRow = std::size_t(f.laddersInFirstRow);
  for (std::size_t i = 0; i < units.size(); ++i) {
    ASSERT_TRUE(units[i]) << i;
    const bool carrier = i >= std::size_t(kGoblins) && (i < kGoblins + firstRow || i >= kGoblins + firstRow + kOrcs);
    const bool second = i >= kGoblins + firstRow;
    EXPECT_EQ(units[i]->IsInSecondBlock(), second) << "unit " << i;
    bool listed = false;
    for (const auto& c : spawner->LaddersCarriers()) listed = listed || c.Get() == units[i].Get();
    EXPECT_EQ(listed, carrier) << "unit " << i;
  }
  for (std::size_t i = 0; i < spawner->LaddersCarriers().size(); ++i)
    EXPECT_EQ(spawner->LaddersCarriers()[i]->IsInSecondBlock(), i >= firstRow) << "carrier " << i;
  EXPECT_EQ(spawner->FirstBlock().size() + spawner->SecondBlock().size(),
            f.armyMarchPlacesFirstBlock.size() + f.armyMarchPlacesSecondBlock.size());
}

}  // namespace

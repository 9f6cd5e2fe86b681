// A full wave in the default town, headless: each block comes out with its
// own ram, row of siege towers and row of ladder carriers, and the second
// row belongs to the second block.

#include <gtest/gtest.h>

#include <vector>

#include "war/foot_soldiers/new_orc_ai.h"
#include "war/siege/new_battle_ram_ai.h"
#include "war/siege/new_siege_tower_ai.h"
#include "war/waves/new_wave_spawner.h"
#include "war_fixtures.h"

namespace {

using war::NewOrcAI;

// Everything is subscribed in SetUp, before a wave is called, so units holds the foot soldiers in
// the order they left the portal. The test below reads a unit's role from its index alone.
class WaveEngines : public wartest::WarWorld {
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

TEST_F(WaveEngines, EachBlockBringsItsOwnRamTowersAndCarriersTheSecondRowWithTheSecondBlock) {
  constexpr int kGoblins = 6, kOrcs = 6, kLadders = 8, kRams = 2, kTowers = 4;
  // The arguments run goblins, orcs, ladders, then 0, rams, towers and 0. Eight ladders split 4
  // and 4 and four towers 2 and 2, so both rows are in use.
  spawner->SpawnOrcsWave(kGoblins, kOrcs, kLadders, 0, kRams, kTowers, 0);
  ASSERT_TRUE(RunUntil([&] { return !spawner->IsSpawning(); }, 120)) << "the wave comes out";
  const war::WaveFormation& f = spawner->Formation();
  // With an empty second row the checks below would hold without testing anything.
  ASSERT_GT(f.laddersInSecondRow, 0);
  ASSERT_GT(f.siegeTowersInSecondRow, 0);

  EXPECT_EQ(spawner->RamsPlaced(), kRams);
  ASSERT_EQ(rams.size(), std::size_t(kRams));
  EXPECT_EQ(towers.size(), std::size_t(kTowers));
  // This one has to stop the test, because the loop below derives roles from positions in the full
  // list.
  ASSERT_EQ(units.size(), std::size_t(kGoblins + kOrcs + kLadders));

  // Out of the portal: the goblins, the first row's carriers, the orcs, the second row's carriers.
  const std::size_t firstRow = std::size_t(f.laddersInFirstRow);
  for (std::size_t i = 0; i < units.size(); ++i) {
    ASSERT_TRUE(units[i]) << i;
    // With four ladders in the first row, units 0 to 5 are goblins, 6 to 9 carriers, 10 to 15 orcs
    // and 16 to 19 carriers. The second block therefore starts at index 10.
    const bool carrier = i >= std::size_t(kGoblins) && (i < kGoblins + firstRow || i >= kGoblins + firstRow + kOrcs);
    const bool second = i >= kGoblins + firstRow;
    EXPECT_EQ(units[i]->IsInSecondBlock(), second) << "unit " << i;
    bool listed = false;
    for (const auto& c : spawner->LaddersCarriers()) listed = listed || c.Get() == units[i].Get();
    EXPECT_EQ(listed, carrier) << "unit " << i;
  }
  for (std::size_t i = 0; i < spawner->LaddersCarriers().size(); ++i)
    EXPECT_EQ(spawner->LaddersCarriers()[i]->IsInSecondBlock(), i >= firstRow) << "carrier " << i;
  // The outer size of a block counts its lines, not its units, so this compares the number of
  // lines with the number laid out.
  EXPECT_EQ(spawner->FirstBlock().size() + spawner->SecondBlock().size(),
            f.armyMarchPlacesFirstBlock.size() + f.armyMarchPlacesSecondBlock.size());
}

}  // namespace

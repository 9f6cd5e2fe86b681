// The spawner's job dispatcher: which attacker each job takes, from where,
// and what follows when a block runs out.

#include <gtest/gtest.h>

#include <functional>

#include "battle/enemy_unit.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/waves/new_wave_spawner.h"
#include "war_fixtures.h"

namespace {

using engine::Vec3;
using war::NewOrcAI;
using war::NewWaveSpawner;
using Job = NewWaveSpawner::Job;
using AS = NewOrcAI::AttackStates;

class Dispatcher : public wartest::WarWorld {
 protected:
  void Load(const char* scene) {
    world.LoadScene(scene);
    spawner = world.Instance<NewWaveSpawner>();
    ASSERT_NE(spawner, nullptr);
    Settle();
  }
  /// Calls a wave and waits until it stands in formation.
  void Gather(int goblins, int orcs, int ladders) {
    spawner->SpawnOrcsWave(goblins, orcs, ladders, 0, 0, 0, 0);
    world.RunSeconds(40);
    ASSERT_EQ(int(spawner->AllEnemiesAlive().size()), goblins + orcs + ladders);
  }
  NewOrcAI* First(Job job, const Vec3* near = nullptr) { return spawner->TakeAttacker(job, near); }
  static bool Listed(const NewWaveSpawner::UnitList& list, const NewOrcAI* u) {
    for (const auto& h : list)
      if (h.Get() == u) return true;
    return false;
  }
  bool InBlock(const std::vector<NewWaveSpawner::UnitList>& block, const NewOrcAI* u) {
    for (const auto& line : block)
      if (Listed(line, u)) return true;
    return false;
  }

  NewWaveSpawner* spawner = nullptr;
};

TEST_F(Dispatcher, GateAndInsideJobsTakeTheFrontOfTheFirstLineLadderJobsTheNearest) {
  Load("WarTest");
  Gather(8, 0, 0);  // one block of 8: 2 or 3 lines
  const auto& block = spawner->FirstBlock();
  NewOrcAI* front = block[0][0].Get();
  EXPECT_EQ(First(Job::Gate), front);
  EXPECT_FALSE(InBlock(spawner->FirstBlock(), front)) << "the unit leaves its block";
  NewOrcAI* next = spawner->FirstBlock()[0][0].Get();
  EXPECT_EQ(First(Job::Inside), next);
  NewOrcAI* last = spawner->FirstBlock().back().back().Get();
  const Vec3 near = last->transform().Position() + Vec3(0.2f, 0, 0);
  EXPECT_EQ(First(Job::Ladder, &near), last);
  const Vec3 tooFar{5000, 0, 0};
  EXPECT_EQ(First(Job::Tower, &tooFar), nullptr) << "only distances under 1000 count";
}

TEST_F(Dispatcher, UnitsThatLostTheirSiegeWeaponGoFirstAndTheDeadArePassedOver) {
  Load("WarTest");
  Gather(4, 0, 0);
  NewOrcAI* a = spawner->FirstBlock()[0][2].Get();
  NewOrcAI* b = spawner->FirstBlock()[0][3].Get();
  spawner->RemoveEnemyFromBlock(&a->gameObject(), NewWaveSpawner::Block::First);
  spawner->RemoveEnemyFromBlock(&b->gameObject(), NewWaveSpawner::Block::First);
  spawner->EnemiesLostTheirSiegeWepon().emplace_back(a);
  spawner->EnemiesLostTheirSiegeWepon().emplace_back(b);
  a->Record()->GetDamage(1000);
  EXPECT_EQ(First(Job::Gate), b);
  EXPECT_TRUE(spawner->EnemiesLostTheirSiegeWepon().empty());
  NewOrcAI* front = spawner->FirstBlock()[0][0].Get();
  EXPECT_EQ(First(Job::Gate), front) << "then the block";
}

TEST_F(Dispatcher, OneBlockWavesFallToLadderCarriersThenToNobody) {
  Load("WarTestLadders");
  Gather(2, 0, 6);  // 4 carriers in the first row, 2 in the second
  const auto carriers = spawner->LaddersCarriers();
  ASSERT_EQ(carriers.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(carriers[std::size_t(i)]->IsLadderCarrier());
    EXPECT_EQ(carriers[std::size_t(i)]->IsInSecondBlock(), i >= 4);
  }
  First(Job::Gate);
  First(Job::Gate);  // the goblins are gone
  // The gate job takes the last second-row carrier, which drops its ladder and leaves the list.
  NewOrcAI* gate = First(Job::Gate);
  EXPECT_EQ(gate, carriers[5].Get());
  EXPECT_FALSE(gate->IsLadderCarrier());
  EXPECT_FALSE(Listed(spawner->LaddersCarriers(), gate));
  // A ladder job takes the nearest second-row carrier, whatever the point.
  const Vec3 point = carriers[0]->transform().Position();
  EXPECT_EQ(First(Job::Ladder, &point), carriers[4].Get());
  EXPECT_EQ(First(Job::Ladder, &point), nullptr) << "no second-row carrier left";
  // The inside job takes the last carrier of either row and keeps it listed.
  spawner->FindSomeoneInsideCastle();
  NewOrcAI* in = carriers[3].Get();
  EXPECT_EQ(in->GetAttackState(), AS::kThroughGate);
  EXPECT_TRUE(in->IsCalledInsideCastle());
  EXPECT_FALSE(in->IsLadderCarrier());
  EXPECT_TRUE(Listed(spawner->LaddersCarriers(), in));
  spawner->FindSomeoneInsideCastle();
  EXPECT_EQ(carriers[2]->GetAttackState(), AS::kThroughGate) << "the next one, not the same again";
  EXPECT_EQ(First(Job::Gate), nullptr);
}

TEST_F(Dispatcher, AFirstBlockEmptiedByJobsSendsTheSecondBlockAtOnce) {
  Load("WarTest");
  Gather(2, 3, 0);
  spawner->LaunchAttack();
  world.RunSeconds(12);  // everyone marches: the orcs to their first positions
  std::vector<NewOrcAI*> orcs;
  for (const auto& line : spawner->SecondBlock())
    for (const auto& h : line) orcs.push_back(h.Get());
  ASSERT_EQ(orcs.size(), 3u);
  for (auto* o : orcs) EXPECT_EQ(o->GetAttackState(), AS::kToFirstPosition);
  spawner->FindSomeoneInsideCastle();
  EXPECT_FALSE(spawner->FirstBlockIsGone());
  spawner->FindSomeoneInsideCastle();
  EXPECT_TRUE(spawner->FirstBlockIsGone());
  world.RunSeconds(0.6);
  for (auto* o : orcs) EXPECT_EQ(o->GetAttackState(), AS::kToWall) << "the second block marches to the wall";
  NewOrcAI* gate = First(Job::Gate);
  EXPECT_EQ(gate, orcs[0]) << "jobs now come from the second block";
  EXPECT_FALSE(spawner->SecondBlockIsGone());
}

}  // namespace

// Siege ladders on the test field: a carrier sets its ladder and climbs, the
// ladder calls one more climber every 6 s, climbers jump onto the wall walk;
// a broken ladder drops its walkers and climbers and hands its place to the
// second row.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "battle/enemy_unit.h"
#include "engine/presentation/audio.h"
#include "engine/presentation/render.h"
#include "siege_fixtures.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/siege/orc_laddar_ai.h"
#include "war/waves/new_wave_spawner.h"

namespace {

using engine::Vec3;
using war::NewOrcAI;
using war::OrcLaddarAI;
using AS = NewOrcAI::AttackStates;
using SS = NewOrcAI::SiegeStates;

constexpr double kFrame = 1.0 / 60;
constexpr double kStep = 0.02;

class SiegeLadders : public wartest::SiegeField {
 protected:
  /// Runs until the carrier has set its ladder; the ladder.
  OrcLaddarAI* UntilPlaced(NewOrcAI* carrier) {
    OrcLaddarAI* ladder = carrier->MyLadder();
    EXPECT_NE(ladder, nullptr);
    if (!ladder) return nullptr;
    engine::Handle<OrcLaddarAI> h(ladder);
    EXPECT_TRUE(RunUntil([&] { return h && h->State() == OrcLaddarAI::LadderState::ON_WALL; }, 60)) << "the ladder is set";
    return h.Get();
  }
};

TEST_F(SiegeLadders, ACarriedLadderFollowsItsCarrierAndKeepsItsOwnTilt) {
  Gather(2, 0, 1);
  NewOrcAI* carrier = spawner->LaddersCarriers()[0].Get();
  OrcLaddarAI* ladder = carrier->MyLadder();
  ASSERT_NE(ladder, nullptr);
  EXPECT_EQ(ladder->State(), OrcLaddarAI::LadderState::ON_BACK);
  ladder->transform().SetEulerAngles(Vec3(20, 0, 5));
  carrier->transform().SetEulerAngles(Vec3(0, 90, 0));
  world.Step();
  const Vec3 e = ladder->transform().EulerAngles();
  EXPECT_NEAR(e.x, 20, 0.01);
  EXPECT_NEAR(e.y, 90, 0.01);
  EXPECT_NEAR(e.z, 5, 0.01);
  const Vec3 point = carrier->gameObject().FindChild("LadderPoint")->transform.Position();
  EXPECT_LT(engine::Distance(ladder->transform().Position(), point), 1e-4f);
  // A carrier that goes without letting go leaves no ladder behind, and it calls nobody.
  engine::Handle<OrcLaddarAI> held(ladder);
  world.Destroy(&carrier->gameObject());
  world.RunSeconds(0.1);
  EXPECT_TRUE(ladder->IsBroken());
  EXPECT_FALSE(ladder->IsActive());
  world.RunSeconds(1.5);
  EXPECT_FALSE(held);
}

TEST_F(SiegeLadders, ACarrierSetsItsLadderTheFirstClimberComes6sLaterAndBothReachTheWalk) {
  Gather(4, 0, 1);
  NewOrcAI* carrier = spawner->LaddersCarriers()[0].Get();
  spawner->LaunchAttack();
  OrcLaddarAI* ladder = UntilPlaced(carrier);
  ASSERT_NE(ladder, nullptr);
  const double placed = world.Clock().time;
  EXPECT_TRUE(ladder->IsActive());
  EXPECT_EQ(ladder->PositionNumber(), carrier->GetLadderCarrierNumber());
  EXPECT_FALSE(ladder->IsSecondBlock());
  EXPECT_GT(ladder->transform().Forward().z, 0.999f) << "it leans against the wall, facing it";
  EXPECT_EQ(spawner->PlacedLadders().size(), 1u);
  EXPECT_EQ(ladder->gameObject().FindChild("Sounds/PlaceToWall")->GetComponent<engine::AudioSource>()->PlayCount(), 1);
  // The carrier climbs at once, listed on its ladder, seen by nobody.
  EXPECT_EQ(carrier->GetAttackState(), AS::kClimbing);
  EXPECT_FALSE(carrier->IsLadderCarrier());
  EXPECT_TRUE(carrier->IsClimbingLadder());
  EXPECT_FALSE(carrier->Agent()->IsActiveAndEnabled());
  EXPECT_TRUE(war::IsListed(ladder->enemiesOnLadder, &carrier->gameObject()));

  // The first call comes 6 s after the ladder was set, not at once.
  NewOrcAI* climber = nullptr;
  ASSERT_TRUE(RunUntil([&] {
    auto walking = InState(AS::kToLadder);
    if (!walking.empty()) climber = walking[0];
    return climber != nullptr;
  }, 7));
  EXPECT_NEAR(world.Clock().time - placed, 6, kFrame + 1e-6);
  EXPECT_TRUE(war::IsListed(ladder->enemiesGoingToLadder, &climber->gameObject()));
  EXPECT_EQ(climber->MyLadder(), ladder);
  EXPECT_LT(engine::FlatDistance(climber->Agent()->Destination(), ladder->transform().Position() - Vec3(0, 0, 0.4f)), 0.3f)
      << "sent to the ladder's foot";

  // The carrier's climb (5.25 m at 0.75 m/s along (0, 1.5, 0.4)) and the called climber's:
  // each lasts 7 s, then 0.6 s before the jump onto the walk. Times of the state changes:
  struct Times {
    double climb = -1, jump = -1, top = -1;
  };
  auto note = [this](NewOrcAI* u, Times& t) {
    const int s = u->GetAttackState();
    const double now = world.Clock().time;
    if (s == AS::kClimbing && t.climb < 0) t.climb = now;
    if (s == SS::kBeforeJump && t.jump < 0) t.jump = now;
    if (s == AS::kTowardsPrincess && t.top < 0) t.top = now;
  };
  Times c{placed, -1, -1}, k;
  const float sphere = carrier->DetectColliderRadius();
  bool checkedCarrier = false;
  ASSERT_TRUE(RunUntil([&] {
    note(carrier, c);
    note(climber, k);
    if (c.top >= 0 && !checkedCarrier) {
      checkedCarrier = true;
      const Vec3 top = carrier->transform().Position();
      EXPECT_NEAR(top.y, kWalkHeight, 0.05f) << "on the wall walk";
      EXPECT_GT(top.z, kWallFace);
      EXPECT_FALSE(war::IsListed(ladder->enemiesOnLadder, &carrier->gameObject())) << "it left the ladder's list";
      EXPECT_TRUE(carrier->Agent()->IsActiveAndEnabled());
      EXPECT_FALSE(carrier->IsClimbingLadder());
      EXPECT_TRUE(carrier->IsTimerRunning("FindNearbyEnemies"));
      EXPECT_FLOAT_EQ(carrier->DetectColliderRadius(), sphere * 1.8f) << "its sphere grew with the step onto the wall";
      EXPECT_GT(carrier->Agent()->Destination().z, 15.0f) << "on towards the second walk line";
    }
    if (k.climb >= 0 && k.jump < 0) {
      EXPECT_TRUE(war::IsListed(ladder->enemiesOnLadder, &climber->gameObject()));
      EXPECT_FALSE(war::IsListed(ladder->enemiesGoingToLadder, &climber->gameObject()));
    }
    return k.top >= 0;
  }, 60));
  EXPECT_NEAR(c.jump - c.climb, 7, 2 * kStep + kFrame);
  EXPECT_NEAR(k.jump - k.climb, 7, 2 * kStep + kFrame);
  EXPECT_GE(k.top - k.jump, 0.6 - 1e-6);
  EXPECT_TRUE(spawner->EnemiesWalkingToLadders().empty());
  EXPECT_NEAR(climber->transform().Position().y, kWalkHeight, 0.05f) << "the climber is on the walk too";
  EXPECT_GT(climber->transform().Position().z, kWallFace);
  EXPECT_NEAR(climber->DistClimbed(), climber->_distToClimbe, 0.01f);
}

TEST_F(SiegeLadders, ABrokenLadderDropsItsWalkersAndClimbersAndCallsTheSecondRowOnce) {
  Gather(8, 0, 5);  // four ladders in the first row, one in the second; goblins enough for the first calls
  auto carriers = spawner->LaddersCarriers();
  ASSERT_EQ(carriers.size(), 5u);
  NewOrcAI* second = carriers[4].Get();
  ASSERT_TRUE(second->IsInSecondBlock());
  NewOrcAI* first = nullptr;
  for (int i = 0; i < 4; ++i)
    if (carriers[std::size_t(i)]->GetLadderCarrierNumber() == second->GetLadderCarrierNumber()) first = carriers[std::size_t(i)].Get();
  ASSERT_NE(first, nullptr) << "the second-row carrier shares a first-row position";
  spawner->LaunchAttack();
  OrcLaddarAI* ladder = UntilPlaced(first);
  ASSERT_NE(ladder, nullptr);
  engine::Handle<OrcLaddarAI> held(ladder);
  // Some 6.5 s on: the ladder's first walker is on its way, the carrier still climbs.
  world.RunSeconds(6.5);
  ASSERT_EQ(first->GetAttackState(), AS::kClimbing);
  ASSERT_EQ(ladder->enemiesGoingToLadder.size(), 1u);
  NewOrcAI* walker = ladder->enemiesGoingToLadder[0]->GetComponent<NewOrcAI>();
  ASSERT_EQ(walker->GetAttackState(), AS::kToLadder);
  const int secondStateBefore = second->GetAttackState();
  EXPECT_NE(secondStateBefore, AS::kToWall);

  ladder->Break();
  ladder->Break();  // a second blow changes nothing
  EXPECT_EQ(walker->GetAttackState(), AS::kLostItsWay) << "the walker waits for a job";
  ASSERT_EQ(spawner->EnemiesLostTheirSiegeWepon().size(), 1u) << "listed once";
  EXPECT_EQ(spawner->EnemiesLostTheirSiegeWepon()[0].Get(), walker);
  EXPECT_EQ(first->GetAttackState(), SS::kFalling);
  EXPECT_TRUE(first->IsFalling());
  EXPECT_FALSE(ladder->IsActive());
  EXPECT_FALSE(ladder->Mesh()->Visible());
  EXPECT_TRUE(ladder->_breakParticle->ActiveSelf());
  // The second row of that position comes to set its ladder.
  EXPECT_EQ(second->GetAttackState(), AS::kToWall);
  EXPECT_TRUE(second->IsLadderCarrier());

  // The fall speeds up by 8 % a step from 1.5 and never reaches 5; it ends on its point, in front of the wall.
  const Vec3 to = first->FallToPoint();
  EXPECT_LT(to.z, kWallFace);
  EXPECT_NEAR(to.y, 0, 0.01f);
  float speed = first->CurFallSpeed();
  EXPECT_FLOAT_EQ(speed, 1.5f);
  while (first->IsFalling()) {
    world.Step();
    EXPECT_LT(first->CurFallSpeed(), 5.0f);
    EXPECT_GE(first->CurFallSpeed(), speed);
    speed = first->CurFallSpeed();
  }
  EXPECT_LT(engine::Distance(first->transform().Position(), to), 1e-4f);
  world.RunSeconds(1.4);
  EXPECT_FALSE(held) << "the broken ladder goes 1.5 s after the break";
  engine::Handle<NewOrcAI> fallen(first);
  const auto xpBefore = xp.grants.size();
  world.RunSeconds(2 + first->_fadeOutTime + 0.1);
  EXPECT_FALSE(fallen) << "the fallen unit is gone 2 s and a fade after it landed";
  EXPECT_EQ(xp.grants.size(), xpBefore) << "a fall pays no experience";
  for (auto& h : spawner->AllEnemiesAlive()) EXPECT_NE(h.Get(), fallen.Get());

  // The second-row carrier sets a second-row ladder and climbs it; breaking that one calls nobody.
  ASSERT_TRUE(RunUntil([&] { return second->GetAttackState() == AS::kClimbing; }, 60));
  OrcLaddarAI* next = second->MyLadder();
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->IsSecondBlock());
  EXPECT_EQ(next->PositionNumber(), second->GetLadderCarrierNumber());
  next->Break();
  EXPECT_EQ(second->GetAttackState(), SS::kFalling);
}

TEST_F(SiegeLadders, ACarrierKilledDuringTheCriesHasTheSecondRowSetItsLadderAgainstTheWall) {
  // Goblins in the first block, one orc in the second, four ladders in the first row and one in the second.
  Gather(2, 1, 5);
  auto carriers = spawner->LaddersCarriers();
  ASSERT_EQ(carriers.size(), 5u);
  NewOrcAI* second = carriers[4].Get();
  ASSERT_TRUE(second->IsInSecondBlock());
  spawner->LaunchAttack();
  world.RunSeconds(5);
  ASSERT_EQ(second->GetOrderState(), NewOrcAI::OrderState::PREPARE_ATTACK) << "the wave still cries";
  // The whole first row falls, the one of the second-row carrier's position among them, so
  // that no other ladder stands to call it away.
  for (int i = 0; i < 4; ++i) carriers[std::size_t(i)]->Record()->GetDamage(100000);
  // Later the first block falls as well and the second block is sent forward.
  world.RunSeconds(8);
  for (auto& line : spawner->FirstBlock())
    for (auto* u : wartest::Living(line)) u->Record()->GetDamage(100000);
  ASSERT_TRUE(RunUntil([&] { return second->GetAttackState() == AS::kClimbing; }, 60)) << "it sets its ladder and climbs";
  OrcLaddarAI* ladder = second->MyLadder();
  ASSERT_NE(ladder, nullptr);
  EXPECT_EQ(ladder->PositionNumber(), second->GetLadderCarrierNumber());
  EXPECT_GT(ladder->transform().Position().z, kWallFace - 1) << "against the wall, not out in the field";
}

TEST_F(SiegeLadders, ALadderBrokenWhileCarriedCallsNobodyAndAnInsideCarrierIsNotPulledBack) {
  Gather(2, 0, 5);
  auto carriers = spawner->LaddersCarriers();
  NewOrcAI* second = carriers[4].Get();
  // The goblins go elsewhere; the inside job then takes the last carrier: the second-row one.
  spawner->TakeAttacker(war::NewWaveSpawner::Job::Gate);
  spawner->TakeAttacker(war::NewWaveSpawner::Job::Gate);
  spawner->FindSomeoneInsideCastle();
  ASSERT_EQ(second->GetAttackState(), AS::kThroughGate);
  ASSERT_FALSE(second->IsLadderCarrier()) << "it dropped its ladder";
  const Vec3 inside = second->Agent()->Destination();
  // A first-row ladder of its position breaks on the carrier's back, and one is called explicitly.
  NewOrcAI* first = nullptr;
  for (int i = 0; i < 4; ++i)
    if (carriers[std::size_t(i)]->GetLadderCarrierNumber() == second->GetLadderCarrierNumber()) first = carriers[std::size_t(i)].Get();
  ASSERT_NE(first, nullptr);
  OrcLaddarAI* carried = first->MyLadder();
  carried->Break();
  EXPECT_FALSE(carried->IsActive());
  spawner->CallSecondRowLadderToWall(second->GetLadderCarrierNumber());
  EXPECT_EQ(second->GetAttackState(), AS::kThroughGate) << "a carrier sent inside keeps its way";
  EXPECT_LT(engine::Distance(second->Agent()->Destination(), inside), 1e-4f);
}

TEST_F(SiegeLadders, TheLastUnitOfAWaveFallingFromItsLadderEndsTheWave) {
  std::vector<int> endings;
  auto ended = spawner->waveEnded.Subscribe([&](int n) { endings.push_back(n); });
  Gather(1, 0, 1);
  NewOrcAI* carrier = spawner->LaddersCarriers()[0].Get();
  spawner->LaunchAttack();
  OrcLaddarAI* ladder = UntilPlaced(carrier);
  ASSERT_NE(ladder, nullptr);
  for (auto* u : wartest::Living(units))
    if (u != carrier) u->Record()->GetDamage(100000);
  ASSERT_EQ(spawner->AllEnemiesAlive().size(), 1u);
  world.RunSeconds(1);
  ladder->Break();
  ASSERT_TRUE(RunUntil([&] { return !carrier->IsFalling(); }, 5));
  EXPECT_TRUE(endings.empty()) << "not while it lies there";
  ASSERT_TRUE(RunUntil([&] { return !endings.empty(); }, 2 + carrier->_fadeOutTime + 0.2));
  EXPECT_EQ(endings.size(), 1u);
  EXPECT_TRUE(spawner->AllEnemiesAlive().empty());
}

}  // namespace

// The castle gate from its template: guards soften every blow, the gate
// breaks once, the broken gate calls attackers in on its timer, and the
// restore brings it back whole and open. Also the siege engines' health rule.

#include <gtest/gtest.h>

#include <vector>

#include "core/partners.h"
#include "engine/presentation/animator.h"
#include "war/siege/new_gate_controller.h"
#include "war/siege/siege_engine.h"
#include "war/waves/new_wave_spawner.h"
#include "war_fixtures.h"

namespace {

using war::NewGateController;

/// The gate's guard post: a count and what it was told.
class FakeGuards : public engine::Component, public core::IGateGuards {
 public:
  // GuardCount() returns the present value, so a test can change the strength of the post between
  // two blows.
  int count = 0;
  // One entry per call from the gate, oldest first: back() is the latest word to the guards, and
  // the size counts the calls.
  std::vector<bool> reactions;
  int GuardCount() const override { return count; }
  void AllGuardsTakeDamageFromGate(bool gateBroken) override { reactions.push_back(gateBroken); }
};

// Each test starts with a new gate at full health and a post of zero guards, so blows land in full
// unless the test sets the count.
class Gate : public wartest::WarWorld {
 protected:
  void SetUp() override {
    // Nothing here hands the guards to the gate. Both are in the world before Settle() runs, and
    // the gate finds the post by itself.
    gate = world.Instantiate("CastleGate", engine::Vec3(0))->GetComponent<NewGateController>();
    ASSERT_NE(gate, nullptr);
    guards = world.CreateObject("Guards")->AddComponent<FakeGuards>();
    Settle();
  }
  engine::Animator* Half(int i) { return gate->GateAnimator(i); }

  NewGateController* gate = nullptr;
  FakeGuards* guards = nullptr;
};

TEST_F(Gate, TheTemplateHasBothHalvesAndItsBreakerPlaces) {
  ASSERT_NE(Half(0), nullptr);
  ASSERT_NE(Half(1), nullptr);
  EXPECT_NE(Half(0), Half(1));
  EXPECT_EQ(gate->GateBreakersPlaces().size(), 8u);
  EXPECT_GT(gate->MaxHP(), 0);
  EXPECT_EQ(gate->CurHP(), gate->MaxHP());
  for (const auto& p : gate->GateBreakersPlaces()) EXPECT_TRUE(p->empty);
}

TEST_F(Gate, GuardsSoftenEveryBlowByATenthEachAndNeverBelowNothing) {
  struct Case {
    int guards;
    float blow;
    float taken;
  };
  // With 3 guards a blow of 10 loses three tenths and takes 7. Ten guards bring it to 0, and 14
  // would make it -4, so that case checks the floor at zero.
  const Case cases[] = {{0, 10, 10}, {1, 10, 9}, {3, 10, 7}, {9, 10, 1}, {10, 10, 0}, {14, 10, 0}, {3, 0, 0}};
  for (const auto& c : cases) {
    guards->count = c.guards;
    // Full health before each case keeps the losses from adding up and the gate from breaking
    // halfway through the table.
    gate->RestoreGate();
    const float before = gate->CurHP();
    gate->TakeSmallHit_part2(c.blow);
    EXPECT_NEAR(before - gate->CurHP(), c.taken, 1e-4f) << c.guards << " guards, blow " << c.blow;
    // Asked after the blow has landed, it gives the same figure: the softening depends on the
    // guards and the blow, not on the health left.
    EXPECT_NEAR(gate->SoftenedDamage(c.blow), c.taken, 1e-4f);
  }
  // A ram's blow is softened alike.
  guards->count = 3;
  gate->RestoreGate();
  // 20 less three tenths is 14, measured from MaxHP() because the gate was just restored.
  gate->TakeRamHit_part2(20);
  EXPECT_NEAR(gate->MaxHP() - gate->CurHP(), 14, 1e-4f);
}

TEST_F(Gate, ALastHitTheGuardsSoftenLeavesTheGateStandingAndIsAnnouncedAgain) {
  guards->count = 3;
  const float hp = gate->CurHP();
  // DecreaseHP() softens too, so dividing by 0.7 cancels the three guards and exactly hp - 5 is
  // lost.
  gate->DecreaseHP((hp - 5) / 0.7f);  // 5 left
  ASSERT_NEAR(gate->CurHP(), 5, 1e-3f);
  // The unsoftened 6 is compared with the 5 left. The 4.2 that really lands would not count as a
  // last hit.
  ASSERT_TRUE(gate->IsLastHit(6));
  gate->LastHit(6);  // softened to 4.2
  EXPECT_FALSE(gate->GateDestroyed()) << "the callers must look again";
  EXPECT_NEAR(gate->CurHP(), 0.8f, 1e-3f);
  // The guards are told true although the gate still stands at 0.8, so this flag alone does not
  // prove a break.
  EXPECT_EQ(guards->reactions.back(), true) << "thrown back";
  EXPECT_TRUE(gate->IsLastHit(6)) << "the next blow is announced as last again";
  // Now 4.2 meets 0.8, and the health stops at 0 instead of going negative.
  gate->LastHit(6);
  EXPECT_TRUE(gate->GateDestroyed());
  EXPECT_EQ(gate->CurHP(), 0);
}

TEST_F(Gate, ItBreaksOnceAndThenCallsAttackersInEverySecond) {
  // With no guards the blow lands in full, so one call is enough to break the gate.
  gate->LastHit(gate->CurHP() + 1);
  ASSERT_TRUE(gate->GateDestroyed());
  EXPECT_EQ(Half(1)->TriggerCount("IsBroken"), 1);
  EXPECT_EQ(Half(0)->TriggerCount("IsBroken"), 0) << "only the second half falls";
  const auto reactionsAfterBreak = guards->reactions.size();
  // Later blows, last or not, change nothing and break nothing again.
  gate->LastHit(50);
  gate->TakeSmallHit_part2(50);
  gate->TakeRamHit_part2(50);
  gate->DestroyGate();
  EXPECT_EQ(Half(1)->TriggerCount("IsBroken"), 1);
  EXPECT_EQ(gate->CurHP(), 0);
  EXPECT_EQ(guards->reactions.size(), reactionsAfterBreak) << "a last hit after the break is ignored";
  EXPECT_EQ(LogCount("the gate is broken"), 1);

  EXPECT_TRUE(gate->IsTimerRunning(NewGateController::kCallInsideTimer));
  // The inside job: 3 s after the break, then every second.
  const double broke = world.Clock().time;
  std::vector<double> calls;
  int seen = 0;
  // Calls are due at 3, 4, 5 and 6 s. The extra 0.05 s lets the fourth be seen a frame late and
  // still ends well before the fifth at 7 s.
  while (world.Clock().time < broke + 6.05) {
    world.Step();
    // The counter is polled after each step, so a call is dated at the end of its frame, which is
    // why one frame of tolerance follows.
    if (gate->InsideCalls() != seen) {
      seen = gate->InsideCalls();
      calls.push_back(world.Clock().time - broke);
    }
  }
  ASSERT_EQ(calls.size(), 4u);
  for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_NEAR(calls[i], 3.0 + double(i), 1.0 / 60 + 1e-6);
  gate->RestoreGate();
  EXPECT_FALSE(gate->IsTimerRunning(NewGateController::kCallInsideTimer));
}

TEST_F(Gate, TheRestoreBringsItBackWholeOpenAndWithFreePlaces) {
  gate->CloseGate();
  EXPECT_TRUE(gate->IsClosed());
  EXPECT_EQ(Half(0)->TriggerCount("IsClose"), 1);
  EXPECT_EQ(Half(1)->TriggerCount("IsClose"), 1);
  auto place = gate->TakeFreeBreakerPlace();
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place, gate->GateBreakersPlaces().front()) << "the first free place in list order";
  EXPECT_EQ(gate->TakeFreeBreakerPlace(), gate->GateBreakersPlaces()[1]);
  // A blow equal to the health left is enough to break the gate.
  gate->LastHit(gate->CurHP());
  ASSERT_TRUE(gate->GateDestroyed());

  gate->RestoreGate();
  EXPECT_FALSE(gate->GateDestroyed());
  EXPECT_FALSE(gate->JustDestroyed());
  EXPECT_FALSE(gate->GateBreakersCalled());
  EXPECT_FALSE(gate->IsClosed());
  EXPECT_EQ(gate->CurHP(), gate->MaxHP());
  EXPECT_EQ(Half(0)->TriggerCount("IsOpen"), 1);
  for (const auto& p : gate->GateBreakersPlaces()) EXPECT_TRUE(p->empty);
  // Standing again, it can break again.
  gate->LastHit(gate->CurHP());
  // A second break shows that the restore also cleared the state that makes a broken gate ignore
  // blows.
  EXPECT_TRUE(gate->GateDestroyed());
}

TEST_F(Gate, EveryPlaceTakenLeavesNoneToGive) {
  for (std::size_t i = 0; i < gate->GateBreakersPlaces().size(); ++i) ASSERT_NE(gate->TakeFreeBreakerPlace(), nullptr);
  EXPECT_EQ(gate->TakeFreeBreakerPlace(), nullptr);
  // A place is given back by setting its flag. The list keeps its length and order, so index 3 is
  // the one free place to find.
  gate->GateBreakersPlaces()[3]->empty = true;
  EXPECT_EQ(gate->TakeFreeBreakerPlace(), gate->GateBreakersPlaces()[3]);
}

TEST(SiegeHealth, AnEngineBreaksOnceAndIgnoresBlowsAtZero) {
  war::SiegeHealth h;
  h.SetFull(30);
  using B = war::SiegeHealth::Blow;
  EXPECT_EQ(h.TakeDamage(10), B::Damaged);
  EXPECT_NEAR(h.Fraction(), 2.0f / 3.0f, 1e-6f);
  // The answer is still Damaged, so that result does not prove that health was lost.
  EXPECT_EQ(h.TakeDamage(-5), B::Damaged) << "a negative blow heals nothing";
  EXPECT_EQ(h.curHP, 20);
  EXPECT_EQ(h.TakeDamage(20), B::Broke) << "a blow that takes the rest breaks it";
  EXPECT_EQ(h.curHP, 0);
  int broke = 0;
  // Broke is returned just for the blow that reaches zero, so a caller can pay or count on it
  // without keeping a flag of its own.
  for (int i = 0; i < 5; ++i) broke += h.TakeDamage(7) == B::Broke;
  EXPECT_EQ(broke, 0) << "a broken engine is not destroyed, nor counted, again";
  EXPECT_EQ(h.curHP, 0);
  h.SetFull(0);
  EXPECT_EQ(h.maxHP, 1) << "a full health of at least 1";
}

}  // namespace

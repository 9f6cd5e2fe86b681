// Foot soldiers at the castle gate on the test field: the strikes and their
// damage, the last blow that the guards soften, the gate falling between two
// strikes, and the breakers the gate calls, frees and replaces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "battle/enemy_unit.h"
#include "core/partners.h"
#include "engine/navigation/navigation.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/partners.h"
#include "war/siege/new_gate_controller.h"
#include "war/waves/new_wave_spawner.h"
#include "war_fixtures.h"

namespace {

using engine::Vec3;
using war::NewGateController;
using war::NewOrcAI;
using AS = NewOrcAI::AttackStates;

// Gives the gate a guard count that the test sets by hand and keeps the flag of each damage call
// in order. A test can therefore read from `reactions.back()` whether the latest blow was
// announced to the guards as the last one.
class Guards : public engine::Component, public core::IGateGuards {
 public:
  int count = 0;
  std::vector<bool> reactions;
  int GuardCount() const override { return count; }
  void AllGuardsTakeDamageFromGate(bool gateBroken) override { reactions.push_back(gateBroken); }
};

class GateBreakers : public wartest::WarWorld {
 protected:
  // The scene has to be loaded before anything is placed in it, and units need its navigation mesh
  // to walk. A failed mesh assertion ends the set-up, and the test body is then not run, so no
  // test goes on with a null gate. Settle comes after all three objects exist.
  void SetUp() override {
    world.LoadScene("WarTest");
    ASSERT_TRUE(world.System<engine::Navigation>().HasMesh());
    gate = world.Instantiate("CastleGate", Vec3(0, 0, -1.5))->GetComponent<NewGateController>();
    guards = world.CreateObject("Guards")->AddComponent<Guards>();
    spawner = world.Instance<war::NewWaveSpawner>();
    Settle();
  }
  /// A goblin before the gate, on nobody's list.
  NewOrcAI* Breaker(float x, int minDamage, int maxDamage) {
    // The goblin starts 6.5 m in front of the gate at z -1.5, and all its points are this same
    // spot, so it has nowhere to go until a test orders it to the gate.
    const Vec3 at(x, 0, -8);
    auto* u = world.Instantiate("Goblin1", at)->GetComponent<NewOrcAI>();
    auto place = std::make_shared<war::EnemyPlace>();
    place->position = at;
    u->InitValues(at, at, place, at, at, nullptr);
    u->Record()->_minDamage = minDamage;
    u->Record()->_maxDamage = maxDamage;
    return u;
  }
  /// The gate's health brought down to hp without the guards.
  void LeaveHealth(float hp) {
    // With guards counted, the gate would lose less than asked: at 5 guards, half. The count is
    // therefore zero for this one call and restored after it. From 100 health, LeaveHealth(6)
    // takes exactly 94.
    const int g = guards->count;
    guards->count = 0;
    gate->DecreaseHP(gate->CurHP() - hp);
    guards->count = g;
  }

  NewGateController* gate = nullptr;
  Guards* guards = nullptr;
  war::NewWaveSpawner* spawner = nullptr;
};

// The upper end of the damage range is never rolled: 10 to 20 gives whole rolls 10 to 19, and half
// of those is 5 to 9.5. A roll of 13 costs the gate 6.5, which doubled is whole again.
TEST_F(GateBreakers, ABreakerTakesTheFirstFreePlaceAndStrikesForHalfItsRoll) {
  auto* u = Breaker(0, 10, 20);
  Settle();
  u->GoBreakGate();
  EXPECT_TRUE(u->IsGateBreaker());
  EXPECT_EQ(u->GateBreakPos(), gate->GateBreakersPlaces().front());
  EXPECT_FALSE(gate->GateBreakersPlaces().front()->empty);
  EXPECT_EQ(u->GetAttackState(), AS::kToGateBreakPlace);
  std::vector<float> blows;
  float hp = gate->CurHP();
  // A blow is seen as a change in the gate's health between two checks. With one breaker and no
  // guards, each difference is one full blow.
  ASSERT_TRUE(RunUntil([&] {
    if (gate->CurHP() != hp) {
      blows.push_back(hp - gate->CurHP());
      hp = gate->CurHP();
    }
    return blows.size() >= 8;
  }, 60)) << "it strikes again and again";
  EXPECT_LE(engine::FlatDistance(u->transform().Position(), u->GateBreakPos()->position), 0.35f);
  EXPECT_GT(u->transform().Forward().z, 0.999f) << "facing the gate";
  for (float b : blows) {
    EXPECT_GE(b, 5.0f);
    EXPECT_LE(b, 9.5f);
    EXPECT_NEAR(b * 2, std::round(b * 2), 1e-4f) << "half of a whole roll";
  }
  // Eight blows take at most 8 x 9.5 = 76, which must leave the gate standing and the breaker at
  // its post.
  EXPECT_FALSE(gate->GateDestroyed());
  EXPECT_TRUE(u->IsGateBreaker());
}

TEST_F(GateBreakers, ALastBlowTheGuardsSoftenKeepsTheBreakerStrikingUntilTheGateReallyFalls) {
  guards->count = 5;  // half of every blow
  // Health 6 matches the weakest blow, half of a roll of 12, so each blow looks deadly before the
  // guards halve it. The first one really takes 3 to 4.75 and leaves 1.25 to 3. The second takes
  // at least 3, so it is sure to finish the gate.
  LeaveHealth(6);
  auto* u = Breaker(0, 12, 20);  // 6 to 9.5: every blow is announced as the last
  Settle();
  u->GoBreakGate();
  ASSERT_TRUE(RunUntil([&] { return gate->CurHP() < 6; }, 30));
  EXPECT_FALSE(gate->GateDestroyed()) << "softened to 3 to 4.75";
  ASSERT_FALSE(guards->reactions.empty());
  EXPECT_TRUE(guards->reactions.back()) << "the guards were thrown back by a last hit";
  // The pause lets the strike run out. A breaker that trusted the announcement instead of the
  // gate's real state would have left its place by the end of it.
  world.RunSeconds(2);  // the rest of that strike and more
  EXPECT_TRUE(u->IsGateBreaker()) << "the gate stands: the breaker does not walk in";
  EXPECT_EQ(u->GetAttackState(), AS::kToGateBreakPlace);
  ASSERT_TRUE(RunUntil([&] { return gate->GateDestroyed(); }, 10)) << "the next blow brings it down";
  ASSERT_TRUE(RunUntil([&] { return u->GetAttackState() == AS::kThroughGate; }, 3));
  EXPECT_FALSE(u->IsGateBreaker());
}

// The low damage keeps the breakers from felling the gate themselves: a roll of 4 takes 2. The
// fall then comes from outside, at a moment unrelated to where either breaker is in its strike.
TEST_F(GateBreakers, WhenTheGateFallsBetweenStrikesEachBreakerGoesInAfterItsNextRoll) {
  std::vector<NewOrcAI*> breakers{Breaker(-1, 4, 5), Breaker(1, 4, 5)};
  Settle();
  for (auto* u : breakers) u->GoBreakGate();
  EXPECT_EQ(breakers[1]->GateBreakPos(), gate->GateBreakersPlaces()[1]);
  // The first loss of health shows that striking has begun, so the gate falls during the rhythm of
  // strikes and not during the walk to it.
  ASSERT_TRUE(RunUntil([&] { return gate->CurHP() < gate->MaxHP(); }, 30));
  gate->LastHit(gate->CurHP() + 100);  // a ram's last blow
  ASSERT_TRUE(gate->GateDestroyed());
  const double fell = world.Clock().time;
  // Minus one means "not in yet". Only the first moment a breaker is seen going through is written
  // down, so later checks can't move it.
  std::vector<double> inside(2, -1);
  ASSERT_TRUE(RunUntil([&] {
    for (std::size_t i = 0; i < 2; ++i)
      if (inside[i] < 0 && breakers[i]->GetAttackState() == AS::kThroughGate) inside[i] = world.Clock().time - fell;
    return inside[0] >= 0 && inside[1] >= 0;
  }, 10));
  // One strike lasts the attack clip and 1.2 s; the next roll finds the gate down and waits 1.2 s.
  const double strike = breakers[0]->AttackAnimTime() + 1.2;
  // The shortest wait is a breaker whose next roll comes right after the fall: 1.2 s. The longest
  // has just begun a strike and adds all of it, plus two frames of slack. With a clip of 1 s that
  // is 2.2 + 1.2 = 3.4 s and the slack.
  for (double t : inside) {
    EXPECT_GE(t, 1.2 - 1e-6);
    EXPECT_LE(t, strike + 1.2 + 2.0 / 60);
  }
}

// The ram wave comes first because a standing ram must make the gate turn the call down without
// using it up. The same call has to work later, once the day's wave has no ram.
TEST_F(GateBreakers, TheGateCallsBreakersOnceNotWhileRamsStandAndReplacesTheFallen) {
  // A wave with a ram: the foot soldiers wait for it.
  spawner->SpawnOrcsWave(6, 0, 0, 0, 1, 0, 0);
  EXPECT_EQ(spawner->GetCurRamsNumber(), 1);
  gate->CallOrcsToBreakGate();
  EXPECT_FALSE(gate->GateBreakersCalled());
  EXPECT_TRUE(gate->IsClosed()) << "the wave call closed the gate";

  // The day's wave without rams, with only three places free.
  spawner->MainCallWave();
  ASSERT_EQ(spawner->GetCurRamsNumber(), 0);
  std::vector<engine::Handle<NewOrcAI>> units;
  auto sub = spawner->unitSpawned.Subscribe([&](NewOrcAI& u) { units.emplace_back(&u); });
  // The attack is launched only when all six units are out and waiting at their gathering places,
  // so that the whole wave can be drawn on for breakers.
  ASSERT_TRUE(RunUntil([&] {
    return units.size() == 6 && std::all_of(units.begin(), units.end(), [](auto& h) {
             return h->GetOrderState() == NewOrcAI::OrderState::STAND_WAIT_GATHER_WAVE;
           });
  }, 50));
  // Five places are taken by nobody, which leaves three for a wave of six. The number of breakers
  // is then limited by the places and not by the units.
  for (int i = 0; i < 5; ++i) gate->TakeFreeBreakerPlace();
  spawner->LaunchAttack();
  ASSERT_TRUE(RunUntil([&] { return gate->GateBreakersCalled(); }, 60)) << "a unit under the wall asks for breakers";
  // Breakers are sent about a second after the gate is called, so the count is read just past
  // that.
  world.RunSeconds(1.1);
  ASSERT_EQ(spawner->GateBreakers().size(), 3u) << "no more breakers than free places";
  for (const auto& p : gate->GateBreakersPlaces()) EXPECT_FALSE(p->empty);
  const auto calledAgain = spawner->GateBreakers().size();
  gate->CallOrcsToBreakGate();
  world.RunSeconds(1.1);
  EXPECT_EQ(spawner->GateBreakers().size(), calledAgain) << "called once per wave";

  // A breaker's death frees its place at once, and another unit takes it.
  NewOrcAI* fallen = spawner->GateBreakers().front().Get();
  // The place is kept before the blow, because the dying unit gives it up. No time passes between
  // the damage and the next checks, so freeing and replacing must both happen inside the damage
  // call.
  auto place = fallen->GateBreakPos();
  fallen->Record()->GetDamage(1000);
  ASSERT_EQ(spawner->GateBreakers().size(), 3u) << "replaced at once";
  EXPECT_FALSE(place->empty) << "the replacement holds the freed place";
  // The newcomer is read from the end of the list. The freed place is the only one open, as the
  // other seven are still held, so it must have been given that one.
  NewOrcAI* replacement = spawner->GateBreakers().back().Get();
  EXPECT_NE(replacement, fallen);
  EXPECT_EQ(replacement->GateBreakPos(), place);
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

}  // namespace

namespace {

/// One of the castle's own catapults: how often it was told to fire and to stop.
class Catapult : public engine::Component, public war::ICastleCatapult {
 public:
  int started = 0, stopped = 0;
  void StartFiring() override { ++started; }
  void StopFiring() override { ++stopped; }
};

// Follows one wave from its call to its end and watches two things that could outlive it: units
// still to be spawned and the delayed attack order, which shows as the catapult being told to
// fire.
class LostWave : public wartest::WarWorld {
 protected:
  void SetUp() override {
    world.LoadScene("WarTest");
    spawner = world.Instance<war::NewWaveSpawner>();
    catapult = world.CreateObject("Catapult")->AddComponent<Catapult>();
    sub_ = spawner->unitSpawned.Subscribe([this](NewOrcAI& u) { units.emplace_back(&u); });
    Settle();
  }
  war::NewWaveSpawner* spawner = nullptr;
  Catapult* catapult = nullptr;
  // Handles are kept because units disappear during these tests; a handle then turns false, where
  // a plain pointer would dangle.
  std::vector<engine::Handle<NewOrcAI>> units;

 private:
  // Declared last, so it is destroyed before the list its handler writes to and before the world
  // in the base class.
  engine::Subscription sub_;
};

TEST_F(LostWave, AReplayStopsTheWavesSpawningAndItsAttackOrder) {
  spawner->MainCallWave();
  // Two of the wave's six units are enough to catch it in the middle of spawning, with both the
  // spawning and the order still pending at the restart.
  ASSERT_TRUE(RunUntil([&] { return units.size() == 2; }, 20));
  spawner->LaunchAttack();  // a war begun early: the command comes 10 s later
  world.RunSeconds(2);
  const auto out = units.size();
  spawner->RestartFromPrepareMode();
  EXPECT_FALSE(spawner->IsSpawning());
  EXPECT_EQ(catapult->stopped, 1);
  // The order was due 10 s after the launch and 2 s have gone, so 15 s more runs well past the
  // moment it would have come.
  world.RunSeconds(15);
  EXPECT_EQ(units.size(), out) << "no more units of the lost wave";
  for (auto& h : units) EXPECT_FALSE(h);
  EXPECT_EQ(catapult->started, 0) << "the lost wave's attack order never comes";
}

TEST_F(LostWave, AVictoryStopsTheAttackOrderToo) {
  spawner->MainCallWave();
  // Killing the units ends the wave only if none are still to come, so the test waits for all six
  // and for the spawning to finish.
  ASSERT_TRUE(RunUntil([&] { return units.size() == 6 && !spawner->IsSpawning(); }, 60));
  spawner->LaunchAttack();
  world.RunSeconds(2);
  for (auto& h : units) h->Record()->GetDamage(1000);
  ASSERT_TRUE(spawner->WaveEnded());
  world.RunSeconds(15);
  EXPECT_EQ(catapult->started, 0);
  EXPECT_EQ(catapult->stopped, 1);
}

}  // namespace

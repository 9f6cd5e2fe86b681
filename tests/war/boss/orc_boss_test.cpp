// The orc boss on the test field: he materialises, walks out of the portal,
// cries, stands aside facing the castle and cycles his idles; sent home he
// rages, walks back into the portal and fades, and his going ends the war.

#include <gtest/gtest.h>

#include "engine/navigation/navigation.h"
#include "engine/presentation/animator.h"
#include "war/boss/orc_boss_ai.h"
#include "war/waves/new_wave_spawner.h"
#include "war_fixtures.h"

namespace {

using engine::Vec3;
using war::OrcBossAI;
using S = OrcBossAI::OrderState;

// The boss walks over the navigation mesh, so the fixture makes sure there is one before it
// creates him. His points and his behaviour are set before the world takes a step, so his first
// frame already finds them.
class OrcBoss : public wartest::WarWorld {
 protected:
  void SetUp() override {
    world.LoadScene("WarTest");
    ASSERT_TRUE(world.System<engine::Navigation>().HasMesh());
    spawner = world.Instance<war::NewWaveSpawner>();
    boss = world.Instantiate("OrcBoss", spawn)->GetComponent<OrcBossAI>();
    ASSERT_NE(boss, nullptr);
    boss->InitValues(spawn, enter, aside, spawner);
    boss->SetBehaviourType(OrcBossAI::BehaviourType::WAVE_TYPICAL);
    animator = boss->gameObject().GetComponent<engine::Animator>();
  }
  Vec3 spawn{0, 0, -45}, enter{0, 0, -42}, aside{8, 0, -40};
  war::NewWaveSpawner* spawner = nullptr;
  OrcBossAI* boss = nullptr;
  engine::Animator* animator = nullptr;
};

TEST_F(OrcBoss, HeMaterialisesWalksOutCriesAndStandsAsideFacingTheCastle) {
  EXPECT_TRUE(boss->IsOnIdle()) << "no arrival test before his first walk";
  // Half of the 3 s fade has passed, so the alpha should be 1.5 / 3 = 0.5. He must not walk before
  // the fade is complete.
  world.RunSeconds(1.5);
  EXPECT_NEAR(boss->Alpha(), 0.5f, 0.05f) << "fading in over 3 s";
  EXPECT_EQ(animator->TriggerCount("IsWalk"), 0);
  ASSERT_TRUE(RunUntil([&] { return animator->TriggerCount("IsWalk") == 1; }, 2));
  // The walk may begin up to two frames of a 60th of a second away from the 3 s mark.
  EXPECT_NEAR(world.Clock().time, 3, 2.0 / 60);
  EXPECT_FALSE(boss->IsOnIdle());
  ASSERT_TRUE(RunUntil([&] { return animator->TriggerCount("IsBattleCry") == 1; }, 10)) << "the cry at the enter point";
  EXPECT_LE(engine::FlatDistance(boss->transform().Position(), enter), 0.5f);
  // If the arrival test went on during the cry, he would still be standing on the enter point and
  // would count as arriving again.
  EXPECT_TRUE(boss->IsOnIdle()) << "the cry rests the arrival test";
  ASSERT_TRUE(RunUntil([&] { return boss->GetOrderState() == S::STAND_WAIT_GATHER_WAVE; }, 20));
  EXPECT_LE(engine::FlatDistance(boss->transform().Position(), aside), 0.5f);
  EXPECT_GT(boss->transform().Forward().z, 0.999f) << "he faces world +z whatever way he came";
  EXPECT_TRUE(boss->Standing());
  EXPECT_GE(boss->Sounds()->Played(), 3) << "a roar, the cry's roar and the appear phrase";
  // Idle cycles of 10 to 25 s, each closed by a long idle or a battle cry.
  const int cries = animator->TriggerCount("IsBattleCry") + animator->TriggerCount("IsIdleLong");
  // Even the longest cycles of 25 s fit twice into a minute, at 25 and 50 s, so at least two
  // closings are certain.
  world.RunSeconds(60);
  EXPECT_GE(animator->TriggerCount("IsBattleCry") + animator->TriggerCount("IsIdleLong") - cries, 2);
  EXPECT_EQ(boss->GetOrderState(), S::STAND_WAIT_GATHER_WAVE);
}

TEST_F(OrcBoss, SentHomeHeRagesWalksIntoThePortalAndHisGoingEndsTheWar) {
  ASSERT_TRUE(RunUntil([&] { return boss->GetOrderState() == S::STAND_WAIT_GATHER_WAVE; }, 40));
  // He is destroyed at the end of his way home, so his going is watched through a handle and not
  // through the fixture's pointer.
  engine::Handle<OrcBossAI> h(boss);
  const double sent = world.Clock().time;
  boss->GoHome();
  world.Step();
  EXPECT_FALSE(boss->Standing()) << "the standing cycle stops";
  EXPECT_EQ(animator->LastTrigger(), "IsIdle");
  ASSERT_TRUE(RunUntil([&] { return animator->TriggerCount("IsWrath") == 1; }, 4));
  // He rests for 3 s after the order before he rages, again within two frames.
  EXPECT_NEAR(world.Clock().time - sent, 3, 2.0 / 60);
  // The walk home starts when the rage animation has run its length, so the limit is that length
  // and a tenth of a second to spare.
  ASSERT_TRUE(RunUntil([&] { return boss->GetOrderState() == S::GO_HOME_INTO_PORTAL; }, boss->WrathAnimTime() + 0.1));
  ASSERT_TRUE(RunUntil([&] { return boss->Alpha() < 1; }, 30)) << "at the portal he fades";
  ASSERT_TRUE(RunUntil([&] { return !h; }, 3)) << "and is gone";
  EXPECT_EQ(spawner->_evilPortal->TriggerCount("PortalClose"), 1);
  EXPECT_NEAR(xp.Total(), 600, 1e-3) << "the victory's reward";
}

TEST_F(OrcBoss, SentHomeBeforeHeStandsHeStillGoesHome) {
  // The fade takes 3 s, so after 4 s he has been walking for about one and has not reached his
  // place aside. The order to go home must hold from here as well, with the same reward.
  world.RunSeconds(4);
  ASSERT_EQ(boss->GetOrderState(), S::WALK_OUT_OF_PORTAL);
  engine::Handle<OrcBossAI> h(boss);
  boss->GoHome();
  EXPECT_TRUE(RunUntil([&] { return !h; }, 60));
  EXPECT_NEAR(xp.Total(), 600, 1e-3);
}

TEST_F(OrcBoss, OnlyTheFiveActionStatesDoAnything) {
  // This stays well inside the 3 s fade, so no trigger of his own can mix with those the test
  // causes.
  world.RunSeconds(0.1);
  const auto fired = animator->FiredTriggers().size();
  boss->SetActionState(7);
  boss->SetActionState(-1);
  EXPECT_EQ(animator->FiredTriggers().size(), fired);
  const char* triggers[] = {"IsIdle", "IsWalk", "IsWrath", "IsBattleCry", "IsIdleLong"};
  // The world takes no step inside the loop, so each call must set its trigger and the idle flag
  // at once. The state is the index into the list, and only state 1, the walk, turns the flag off.
  for (int s = 0; s < 5; ++s) {
    boss->SetActionState(s);
    EXPECT_EQ(animator->LastTrigger(), triggers[s]);
    EXPECT_EQ(boss->IsOnIdle(), s != 1);
  }
}

}  // namespace

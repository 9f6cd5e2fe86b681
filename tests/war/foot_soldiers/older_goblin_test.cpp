// A unit template carrying the older goblin behaviour on the war test field:
// out to its place, the march at war, in through the gate, defenders seen by
// its detection sphere, chased to where they stood, struck for 30, and its
// own death.

#include <gtest/gtest.h>

#include <memory>

#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "engine/navigation/navigation.h"
#include "engine/presentation/animator.h"
#include "war/foot_soldiers/new_goblin_ai.h"
#include "war/waves/new_wave_spawner.h"
#include "war_fixtures.h"

namespace {

using engine::Vec3;
using war::NewGoblinAI;
using AS = NewGoblinAI::AttackStates;

class OlderGoblin : public wartest::WarWorld {
 protected:
  void SetUp() override {
    world.LoadScene("WarTest");
    ASSERT_TRUE(world.System<engine::Navigation>().HasMesh());
    place = std::make_shared<war::EnemyPlace>();
    place->position = Vec3(0, 0, -12);
    engine::GameObject* o = world.Instantiate("OldGoblin", Vec3(0, 0, -25));
    goblin = o->GetComponent<NewGoblinAI>();
    ASSERT_NE(goblin, nullptr);
    goblin->InitValues(Vec3(0, 0, -25), Vec3(0, 0, -22), place, Vec3(0, 0, -2.5f), Vec3(0, 0, -12),
                       world.Instance<war::NewWaveSpawner>());
    goblin->GoToGatherPlace();
    Settle();
  }
  /// Marches the goblin to the wall and in through the gate.
  void SendInside() {
    ASSERT_TRUE(RunUntil([&] { return goblin->GetOrderState() == NewGoblinAI::OrderState::STAND_WAIT_GATHER_WAVE; }, 30));
    goblin->SetWarMode(10);
    ASSERT_TRUE(RunUntil([&] { return goblin->GetAttackState() == AS::kUnderWall; }, 40));
    goblin->GoInsideCastle();
  }

  std::shared_ptr<war::EnemyPlace> place;
  NewGoblinAI* goblin = nullptr;
};

TEST_F(OlderGoblin, ItSeesADefenderByItsSphereStrikesForThirtyAndFallsByItsRecord) {
  EXPECT_NEAR(goblin->Alpha(), 0, 0.05f) << "it fades in";
  SendInside();
  EXPECT_LE(engine::FlatDistance(goblin->transform().Position(), Vec3(0, 0, -2.5f)), 0.5f);
  const float x = goblin->WalkTargetPoint().x;  // its lane through the castle
  battle::Defender* d = MakeDefender("Guard", Vec3(x, 0, 9));
  d->_maxHP = 90;
  Settle();
  ASSERT_TRUE(RunUntil([&] { return goblin->HasTarget(); }, 20)) << "seen on contact with the sphere";
  EXPECT_EQ(goblin->Record()->CurrentTarget(), d);
  EXPECT_EQ(d->CurFightingEnemies(), 1);
  EXPECT_EQ(goblin->GetComponent<engine::Animator>()->LastTrigger(), "IsBattleWalk1") << "the chase is a battle walk";
  ASSERT_TRUE(RunUntil([&] { return d->GetCurHP() < 90; }, 10));
  EXPECT_EQ(d->GetCurHP(), 60) << "a fixed 30, whatever the record's range";
  EXPECT_LT(engine::FlatDistance(goblin->transform().Position(), d->transform().Position()), 0.6f + 0.1f);
  ASSERT_TRUE(RunUntil([&] { return d->IsDead(); }, 15));
  EXPECT_EQ(goblin->GetComponent<engine::Animator>()->TriggerCount("IsAttack"), 3);
  // Nobody left: it walks on to the second walk line.
  ASSERT_TRUE(RunUntil([&] { return !goblin->HasTarget() && goblin->transform().Position().z > 15; }, 20));

  // Its record at zero health ends it: the death clip, the fade, gone.
  const engine::Handle<engine::GameObject> h(&goblin->gameObject());
  goblin->Record()->GetDamage(1000);
  world.Step();
  EXPECT_TRUE(goblin->IsDying());
  EXPECT_FALSE(goblin->Agent()->Enabled());
  EXPECT_FALSE(goblin->_bodyCollider->Enabled());
  ASSERT_TRUE(RunUntil([&] { return !h; }, 10));
}

TEST_F(OlderGoblin, ATargetThatLeavesTheSphereIsDroppedAtOnceAndTheChaseKeepsItsFirstPoint) {
  SendInside();
  const float x = goblin->WalkTargetPoint().x;
  battle::Defender* first = MakeDefender("First", Vec3(x, 0, 8.5f));
  battle::Defender* second = MakeDefender("Second", Vec3(x + 0.3f, 0, 9.8f));
  Settle();
  ASSERT_TRUE(RunUntil([&] { return goblin->HasTarget(); }, 20));
  battle::Defender* chosen = goblin->Record()->CurrentTarget();
  EXPECT_EQ(chosen, first) << "the first seen, not the nearest";
  ASSERT_EQ(goblin->GetAttackState(), AS::kChasing);
  const Vec3 chasedTo = goblin->Agent()->Destination();
  EXPECT_LT(engine::FlatDistance(chasedTo, chosen->transform().Position()), 0.01f);
  // The target steps aside within the sphere: the chase goes on to where it stood.
  chosen->transform().SetPosition(chosen->transform().Position() + Vec3(0.15f, 0, -0.2f));
  world.RunFrames(2);
  ASSERT_EQ(goblin->GetAttackState(), AS::kChasing);
  EXPECT_EQ(goblin->Agent()->Destination(), chasedTo);
  EXPECT_EQ(goblin->Record()->CurrentTarget(), chosen);
  // Then it leaves the sphere altogether.
  chosen->transform().SetPosition(Vec3(15, 0, 12));
  world.RunFrames(3);
  EXPECT_NE(goblin->Record()->CurrentTarget(), chosen);
  EXPECT_EQ(chosen->CurFightingEnemies(), 0);
  ASSERT_TRUE(RunUntil([&] { return goblin->Record()->CurrentTarget() == second; }, 5)) << "it chooses again";
}

}  // namespace

// Arrows: straight flight and lobs, what they hurt, and when they go.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "defence/archer/arrow_ai.h"
#include "engine/physics/physics.h"
#include "war_fixtures.h"

namespace {

using defence::ArrowAI;
using wartest::WarWorld;

// Spawns the Arrow template in a bare war world, sends it off and steps the simulated clock, then
// reads hit points, position and lifetime back. A flight is started either by SetTarget, which
// aims at an object, or by FlyOverWall, which throws the arrow along the direction it was spawned
// with. StuckInBody is the signal the hit tests wait on before they look at damage. Where exact
// damage matters SetDamage comes before SetTarget; the lob test leaves it out to see the
// template's own range.
class ArrowTest : public WarWorld {
 protected:
  ArrowAI* Arrow(const engine::Vec3& at, const engine::Quat& rot = engine::Quat(1, 0, 0, 0)) {
    engine::GameObject* o = world.Instantiate("Arrow", at, rot);
    return o->GetComponent<ArrowAI>();
  }
  // The maximum is written before the world takes another step, so a test that wants a weaker
  // enemy, such as the one with 50 hit points, sees its shots counted against that figure.
  battle::EnemyUnit* Enemy(const std::string& name, const engine::Vec3& at, float hp = 100) {
    auto* e = MakeEnemy(name, at);
    e->_maxHP = hp;
    return e;
  }
};

TEST_F(ArrowTest, StraightArrowFliesAtTwentyToItsAimAndHurtsWithTheArchersRange) {
  auto* enemy = Enemy("Orc", engine::Vec3(0, 0, 10));
  Settle();
  ArrowAI* arrow = Arrow(engine::Vec3(0, 0.5f, 0));
  // Equal bounds take the chance out of the damage roll: 100 - 30 leaves exactly 70.
  arrow->SetDamage(30, 30);
  arrow->SetTarget(&enemy->gameObject(), 1);
  const engine::Vec3 start = arrow->transform().Position();
  world.RunSeconds(0.2);
  // 0.2 s at 20 m/s, along the line to the point 0.5 above the target.
  const engine::Vec3 moved = arrow->transform().Position() - start;
  // 20 m/s for 0.2 s is 4 m. A frame of 1/60 s is worth 0.33 m, so the tolerance forgives one
  // frame more or less.
  EXPECT_NEAR(glm::length(moved), 4.0f, 0.45f);
  EXPECT_NEAR(moved.x, 0, 1e-3);
  EXPECT_GT(moved.z, 3.5f);
  ASSERT_TRUE(RunUntil([&] { return arrow->StuckInBody(); }, 1.0));
  EXPECT_FLOAT_EQ(enemy->GetCurHP(), 70);
  EXPECT_TRUE(arrow->gameObject().IsDescendantOf(&enemy->gameObject()));
  // Gone 0.6 s after sticking.
  engine::Handle<engine::GameObject> h(&arrow->gameObject());
  // 0.55 s falls just short of the 0.6 s and the further 0.1 s just past it, which brackets the
  // removal. The handle is asked because the raw pointer dangles once the arrow is gone.
  world.RunSeconds(0.55);
  EXPECT_TRUE(h);
  world.RunSeconds(0.1);
  EXPECT_FALSE(h);
}

TEST_F(ArrowTest, OnlyTheArrowThatBringsAnEnemyDownCountsAsAnArchersKill) {
  auto* enemy = Enemy("Orc", engine::Vec3(0, 0, 8), 50);
  Settle();
  const int before = defence::ArcherKills::Of(world).count;
  for (int shot = 0; shot < 3; ++shot) {
    ArrowAI* arrow = Arrow(engine::Vec3(0, 0.5f, 0));
    arrow->SetDamage(30, 30);
    arrow->SetTarget(&enemy->gameObject(), 1);
    // The third shot meets a dead enemy, so the second half of the condition ends its wait at
    // once; an arrow that never sticks would otherwise fail the assertion.
    ASSERT_TRUE(RunUntil([&] { return arrow->StuckInBody() || enemy->IsDead(); }, 1.0)) << "shot " << shot;
    // Outlasts the 0.6 s a stuck arrow remains, and gives the third arrow time for its 8 m, about
    // 0.4 s of flight.
    world.RunSeconds(0.7);
    // 50 hit points: the first arrow wounds, the second kills, a third finds a body already fallen.
    EXPECT_EQ(defence::ArcherKills::Of(world).count - before, shot == 0 ? 0 : 1) << "shot " << shot;
  }
}

TEST_F(ArrowTest, AStuckArrowHurtsNoSecondEnemy) {
  auto* first = Enemy("First", engine::Vec3(0, 0, 6));
  auto* second = Enemy("Second", engine::Vec3(5, 0, 6));
  Settle();
  ArrowAI* arrow = Arrow(engine::Vec3(0, 0.5f, 0));
  arrow->SetDamage(10, 10);
  arrow->SetTarget(&first->gameObject(), 1);
  ASSERT_TRUE(RunUntil([&] { return arrow->StuckInBody(); }, 1.0));
  EXPECT_FLOAT_EQ(first->GetCurHP(), 90);
  // The second walks right through the stuck arrow, and the first carries it into him.
  second->transform().SetPosition(first->transform().Position());
  world.RunSeconds(0.1);
  first->transform().Translate(engine::Vec3(0.2f, 0, 0));
  world.RunSeconds(0.1);
  EXPECT_FLOAT_EQ(second->GetCurHP(), 100);
  EXPECT_FLOAT_EQ(first->GetCurHP(), 90);
}

TEST_F(ArrowTest, AnEnemyBodyWithoutARecordTakesTheArrowWithoutDamage) {
  engine::GameObject* dummy = world.CreateObject("Dummy");
  dummy->transform.SetPosition(engine::Vec3(0, 0, 5));
  engine::GameObject* body = world.CreateObject("Body", dummy);
  // The tag sits on the child that has the collider, and neither it nor its parent has an
  // EnemyUnit, so there are no hit points to take.
  body->SetTag(battle::kEnemyUnitTag);
  auto* c = body->AddComponent<engine::CapsuleCollider>();
  c->radius = 0.3f;
  c->height = 1.8f;
  // Centred at 0.9 with a height of 1.8, the capsule stands from the ground up, across the arrow's
  // path at 0.5.
  c->center = engine::Vec3(0, 0.9f, 0);
  auto* bystander = Enemy("Bystander", engine::Vec3(0, 0, 8));
  Settle();
  ArrowAI* arrow = Arrow(engine::Vec3(0, 0.5f, 0));
  arrow->SetDamage(10, 10);
  // The aim is the bystander at z = 8, which puts the dummy at z = 5 in the way.
  arrow->SetTarget(&bystander->gameObject(), 1);
  ASSERT_TRUE(RunUntil([&] { return arrow->StuckInBody(); }, 1.0));
  EXPECT_TRUE(arrow->gameObject().IsDescendantOf(dummy));
  EXPECT_FLOAT_EQ(bystander->GetCurHP(), 100);
  engine::Handle<engine::GameObject> h(&arrow->gameObject());
  world.RunSeconds(0.7);
  EXPECT_FALSE(h);
}

TEST_F(ArrowTest, ContactsWithoutTheEnemyTagAreIgnored) {
  auto* wallBit = world.CreateObject("Plank");
  wallBit->transform.SetPosition(engine::Vec3(0, 0.5f, 3));
  // Spans x from -1 to 1 and y from -0.5 to 1.5, so the line to the enemy has to cross it.
  wallBit->AddComponent<engine::BoxCollider>()->size = engine::Vec3(2, 2, 0.1f);
  auto* enemy = Enemy("Orc", engine::Vec3(0, 0, 8));
  Settle();
  ArrowAI* arrow = Arrow(engine::Vec3(0, 0.5f, 0));
  arrow->SetDamage(5, 5);
  arrow->SetTarget(&enemy->gameObject(), 1);
  ASSERT_TRUE(RunUntil([&] { return arrow->StuckInBody(); }, 1.0));
  EXPECT_FLOAT_EQ(enemy->GetCurHP(), 95);
}

TEST_F(ArrowTest, AnArrowThatHitsNothingGoesAfterItsLifeTime) {
  auto* enemy = Enemy("Far", engine::Vec3(0, 0, 500));
  Settle();
  ArrowAI* arrow = Arrow(engine::Vec3(0, 0.5f, 0));
  arrow->SetTarget(&enemy->gameObject(), 1);
  engine::Handle<engine::GameObject> h(&arrow->gameObject());
  // At 20 m/s the arrow covers about 90 m of the 500 in this time. The checks at 4.4 s and 4.6 s
  // bracket its removal.
  world.RunSeconds(4.4);
  EXPECT_TRUE(h);
  world.RunSeconds(0.2);
  EXPECT_FALSE(h);
}

TEST_F(ArrowTest, AnArrowWhoseTargetIsRemovedStopsWhereItIs) {
  auto* enemy = Enemy("Orc", engine::Vec3(0, 0, 30));
  Settle();
  ArrowAI* arrow = Arrow(engine::Vec3(0, 0.5f, 0));
  arrow->SetTarget(&enemy->gameObject(), 1);
  world.RunSeconds(0.3);
  world.Destroy(&enemy->gameObject());
  // Lets the removal of the target take effect before the resting position is sampled. The whole
  // test lasts 0.9 s, well inside the arrow's life, so the pointer stays valid.
  world.RunSeconds(0.1);
  const engine::Vec3 at = arrow->transform().Position();
  world.RunSeconds(0.5);
  EXPECT_LT(glm::length(arrow->transform().Position() - at), 1e-3f);
}

TEST_F(ArrowTest, ALobLandsWhereItsArcSaysWithTheTemplatesDamage) {
  // Launched 45 degrees up towards +z from 5 m; the arc is fixed once launched.
  ArrowAI* arrow = Arrow(engine::Vec3(0, 5, 0), engine::FromEulerDegrees(engine::Vec3(-45, 0, 0)));
  world.Step();
  const double launched = world.Clock().time;
  arrow->FlyOverWall();
  auto* rb = arrow->GetComponent<engine::RigidBody>();
  const engine::Vec3 v = rb->Velocity();
  EXPECT_NEAR(glm::length(v), arrow->LaunchSpeed(), 1e-3);
  EXPECT_GE(arrow->LaunchSpeed(), 9.0f);
  EXPECT_LE(arrow->LaunchSpeed(), 12.0f);
  EXPECT_GT(v.y, 0);
  // Where the arc comes down to 1 m, the height of an enemy's chest.
  const float g = 9.81f, y0 = 5, yHit = 1;
  // The later root of y0 + v.y * t - g * t * t / 2 = yHit. At 10 m/s and 45 degrees v.y is 7.07,
  // which gives t = 1.88 s and a landing 13.3 m away.
  const float t = (v.y + std::sqrt(v.y * v.y + 2 * g * (y0 - yHit))) / g;
  const engine::Vec3 landing(v.x * t, 0, v.z * t);
  auto* enemy = Enemy("Orc", landing);
  auto* miss = Enemy("Beside", landing + engine::Vec3(3, 0, 0));
  ASSERT_TRUE(RunUntil([&] { return arrow->StuckInBody(); }, t + 0.5));
  EXPECT_NEAR(world.Clock().time - launched, t, 0.1);
  EXPECT_TRUE(arrow->gameObject().IsDescendantOf(&enemy->gameObject()));
  // The template's range (8..14), not an archer's.
  EXPECT_LE(enemy->GetCurHP(), 100 - 8 + 1e-3);
  EXPECT_GE(enemy->GetCurHP(), 100 - 14 - 1e-3);
  EXPECT_FLOAT_EQ(miss->GetCurHP(), 100);
}

TEST_F(ArrowTest, ALobsYawSpreadStaysWithinTwentyDegrees) {
  // The spread is random, so one launch would prove little. A yaw of 0 is straight along +z, and
  // the limits are lopsided, -20 to 19, with 0.01 for rounding.
  for (int i = 0; i < 40; ++i) {
    ArrowAI* arrow = Arrow(engine::Vec3(0, 5, 0), engine::FromEulerDegrees(engine::Vec3(-30, 0, 0)));
    arrow->FlyOverWall();
    const engine::Vec3 v = arrow->GetComponent<engine::RigidBody>()->Velocity();
    const float yaw = glm::degrees(std::atan2(v.x, v.z));
    EXPECT_GE(yaw, -20.01f);
    EXPECT_LE(yaw, 19.01f);
    world.Destroy(&arrow->gameObject());
  }
}

}  // namespace

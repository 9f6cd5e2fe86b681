// The older artillery placed on a small field: the stationary ballista's
// bolts on their scripted arc into the marked wall area, their marks, and
// the catapult ball.

#include <gtest/gtest.h>

#include "battle/defender.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/collider.h"
#include "war/artillery/ballista_ai.h"
#include "war/artillery/ballista_arrow_mark.h"
#include "war/artillery/catapult_ball.h"
#include "war/artillery/enemy_balista_arrow.h"
#include "war_fixtures.h"

namespace {

using engine::Vec3;
using war::BallistaAI;
using war::EnemyBalistaArrow;

// The field has a wall whose near face is at z 0, with the hit area hanging just in front of it
// from z -0.4 to -0.2. The area is a trigger, so it offers a place to aim at while the bolt flies
// through and strikes the wall itself.
class OlderArtillery : public wartest::WarWorld {
 protected:
  void SetUp() override {
    Solid("Ground", "Ground", Vec3(0, -0.5f, -20), Vec3(60, 1, 60));
    Solid("Wall", "Walls", Vec3(0, 2.5f, 0.5f), Vec3(30, 5, 1));
    engine::GameObject* area = world.CreateObject("ArrowHitArea");
    area->SetLayer(world.LayerByName("Ignore Raycast"));
    area->transform.SetPosition(Vec3(0, 3, -0.3f));
    auto* box = area->AddComponent<engine::BoxCollider>();
    box->size = Vec3(8, 2, 0.2f);
    box->isTrigger = true;
    area->AddComponent<war::BallistaArrowHitArea>();
  }
  engine::GameObject* Solid(const std::string& name, const char* layer, Vec3 at, Vec3 size) {
    engine::GameObject* o = world.CreateObject(name);
    o->SetLayer(world.LayerByName(layer));
    o->transform.SetPosition(at);
    o->AddComponent<engine::BoxCollider>()->size = size;
    return o;
  }
  // The search is made anew on each call and finds the bolts alive at that moment. An empty result
  // is how the tests learn that a bolt has struck and gone.
  std::vector<EnemyBalistaArrow*> Bolts() { return world.FindObjectsOfType<EnemyBalistaArrow>(); }
};

TEST_F(OlderArtillery, TheBallistaShootsOnItsPeriodIntoTheWallAreaAndLeavesAMark) {
  engine::GameObject* o = world.Instantiate("OldBallista", Vec3(0, 0, -25));
  auto* ballista = o->GetComponent<BallistaAI>();
  Settle();
  EXPECT_TRUE(ballista->AttackMode()) << "it starts by itself";
  // Loaded after the reload time less the wait, launched a wait (and a frame) later.
  world.RunSeconds(5 - 0.05);
  EXPECT_TRUE(Bolts().empty());
  world.RunSeconds(0.1);
  ASSERT_EQ(Bolts().size(), 1u);
  EXPECT_TRUE(ballista->Loaded());
  EXPECT_FALSE(Bolts()[0]->Active());
  ASSERT_TRUE(RunUntil([&] { return ballista->ShotsFired() == 1; }, 1.2));
  EnemyBalistaArrow* bolt = Bolts()[0];
  EXPECT_TRUE(bolt->Active());
  const Vec3 target = bolt->TargetPosition();
  // The target lies in the middle plane of the area's thickness, while x and y may fall anywhere
  // in its face: x from -4 to 4 and y from 2 to 4, since the box is 8 by 2 m around a centre at
  // height 3.
  EXPECT_NEAR(target.z, -0.3f, 1e-4);
  EXPECT_GE(target.y, 2 - 1e-4);
  EXPECT_LE(target.y, 4 + 1e-4);
  EXPECT_LE(std::abs(target.x), 4 + 1e-4);

  ASSERT_TRUE(RunUntil([&] { return Bolts().empty(); }, 4)) << "the bolt goes when it strikes the wall";
  engine::GameObject* mark = world.Find("OldBallistaMark");
  ASSERT_NE(mark, nullptr);
  // The mark sits about 0.02 in front of the face at z 0, towards the ballista, which keeps it
  // from coinciding with the wall's surface.
  EXPECT_NEAR(mark->transform.Position().z, 0 - 0.02f, 0.05f) << "on the wall's face, lifted off it";
  EXPECT_NE(world.Find("OldBallistaHitEffect"), nullptr);
  // The mark fades out over its life.
  auto* fade = mark->GetComponent<war::BallistaArrowMark>();
  world.RunSeconds(3);
  // The fade is even: about half the colour is left after 3 s, and at 6.5 s nothing is.
  EXPECT_NEAR(fade->CurrentColour().a, 0.5f, 0.05f);
  world.RunSeconds(3.5);
  EXPECT_NEAR(fade->CurrentColour().a, 0, 0.02f);
  // And on it goes, one bolt a period.
  ASSERT_TRUE(RunUntil([&] { return ballista->ShotsFired() == 2; }, 6));
}

TEST_F(OlderArtillery, ABoltNeverHarmsADefenderInItsPath) {
  engine::GameObject* o = world.Instantiate("OldBallista", Vec3(0, 0, -25));
  auto* ballista = o->GetComponent<BallistaAI>();
  battle::Defender* d = MakeDefender("InThePath", Vec3(0, 0, -23.5f));
  engine::GameObject* body = d->gameObject().Child(0);
  // The agent is there to be checked. A carried unit has its agent switched off, as the enemy's
  // test shows, so one still enabled proves that the bolt did not take the defender.
  d->gameObject().AddComponent<engine::NavAgent>();
  Settle();
  const float hp = d->GetCurHP();
  ASSERT_TRUE(RunUntil([&] { return ballista->ShotsFired() == 1; }, 7));
  EnemyBalistaArrow* bolt = Bolts()[0];
  // He stands at z -23.5, so a bolt beyond -22 has left him 1.5 m behind and can no longer strike
  // him.
  ASSERT_TRUE(RunUntil([&] { return bolt->transform().Position().z > -22; }, 1)) << "past the defender";
  EXPECT_TRUE(bolt->Carried().empty());
  EXPECT_EQ(d->gameObject().Parent(), nullptr) << "not carried off";
  EXPECT_EQ(d->gameObject().Child(0), body) << "its body is still there";
  EXPECT_TRUE(d->GetComponent<engine::NavAgent>()->Enabled());
  EXPECT_EQ(d->GetCurHP(), hp);
  ASSERT_TRUE(RunUntil([&] { return Bolts().empty(); }, 4)) << "and it flies on to the wall";
}

TEST_F(OlderArtillery, ABoltCarriesOffAnEnemyUnitInItsPath) {
  engine::GameObject* o = world.Instantiate("OldBallista", Vec3(0, 0, -25));
  auto* ballista = o->GetComponent<BallistaAI>();
  battle::EnemyUnit* e = MakeEnemy("InThePath", Vec3(0, 0, -23.5f));
  // This has to be a handle, since the strike destroys the child; a plain pointer could not be
  // asked afterwards whether its object is gone.
  engine::Handle<engine::GameObject> body(e->gameObject().Child(0));
  auto* agent = e->gameObject().AddComponent<engine::NavAgent>();
  Settle();
  ASSERT_TRUE(RunUntil([&] { return ballista->ShotsFired() == 1; }, 7));
  EnemyBalistaArrow* bolt = Bolts()[0];
  // A strike on a unit does not end the flight. The bolt becomes the unit's parent, so the unit's
  // forward movement below is the bolt's own.
  ASSERT_TRUE(RunUntil([&] { return !bolt->Carried().empty(); }, 1)) << "struck on its way";
  EXPECT_EQ(bolt->Carried()[0].Get(), &e->gameObject());
  EXPECT_EQ(e->gameObject().Parent(), &bolt->gameObject()) << "carried along";
  EXPECT_FALSE(agent->Enabled());
  EXPECT_FALSE(body) << "its body collider's object is gone";
  const float z = e->transform().Position().z;
  world.RunSeconds(0.2);
  EXPECT_GT(e->transform().Position().z, z) << "and the bolt flies on with it";
}

TEST_F(OlderArtillery, AnAccurateBallFliesWithoutAnOffsetToAPointAtGroundHeight) {
  engine::GameObject* area = world.CreateObject("BallHitArea");
  area->SetLayer(world.LayerByName("Ignore Raycast"));
  area->transform.SetPosition(Vec3(0, 1, -8));
  auto* box = area->AddComponent<engine::BoxCollider>();
  // The box is 4 m deep around z -8, so a target may lie between z -10 and -6, which is the 2 m
  // allowed below.
  box->size = Vec3(4, 2, 4);
  box->isTrigger = true;
  area->AddComponent<war::CatapultHitArea>();
  engine::GameObject* ballObj = world.CreateObject("Ball");
  ballObj->transform.SetPosition(Vec3(0, 1, -25));
  ballObj->SetLayer(world.LayerByName("Ignore Raycast"));
  auto* sphere = ballObj->AddComponent<engine::SphereCollider>();
  sphere->radius = 0.3f;
  sphere->isTrigger = true;
  auto* ball = ballObj->AddComponent<war::CatapultBall>();
  ball->moveSpeed = 12;
  Settle();
  EXPECT_EQ(ball->Offset(), Vec3(0));
  // The area is centred at height 1, so a height of exactly 0 shows that the target is brought
  // down to the ground and not taken from within the box.
  EXPECT_EQ(ball->HitTargetPoint().y, 0);
  EXPECT_LE(std::abs(ball->HitTargetPoint().z + 8), 2 + 1e-4);
  const engine::Handle<engine::GameObject> h(ballObj);
  ASSERT_TRUE(RunUntil([&] { return !h; }, 5)) << "it comes down on the ground and goes";
}

}  // namespace

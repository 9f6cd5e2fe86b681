// The zones that tell the war where the enemies are, with real triggers.

#include <gtest/gtest.h>

#include "battle/battle_zones.h"
#include "battle/enemy_unit.h"
#include "war/waves/mob_appear_particle.h"
#include "war_fixtures.h"

namespace {

using engine::Vec3;
using battle::BeforeWallArchersArea;
using battle::InsideCasleEnemiesArea;

// Stands in for the archers and notes the game time of each start, so a test can check both how
// often they were started and how long after an event. The world pointer must be set before the
// first start, because the call reads its clock.
struct ArchersRecorder : battle::IBattleArchers {
  std::vector<double> started;
  engine::World* world = nullptr;
  void StartArchersBattle() override { started.push_back(world->Clock().time); }
};

// Two trigger boxes stand apart along z: the one before the wall covers z -10 to -6, the one
// inside covers z 5 to 15, both x -5 to 5. An enemy made at z -30 is therefore in neither until a
// test moves it.
class BattleZones : public wartest::WarWorld {
 protected:
  void SetUp() override {
    archers.world = &world;
    world.SetInstance<battle::IBattleArchers>(&archers);
    auto* bw = world.CreateObject("BeforeWall");
    bw->transform.SetPosition({0, 0, -8});
    auto* box = bw->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = {10, 3, 4};
    box->center = {0, 1.5f, 0};
    before = bw->AddComponent<BeforeWallArchersArea>();
    auto* in = world.CreateObject("Inside");
    in->transform.SetPosition({0, 0, 10});
    auto* box2 = in->AddComponent<engine::BoxCollider>();
    box2->isTrigger = true;
    box2->size = {10, 3, 10};
    box2->center = {0, 1.5f, 0};
    inside = in->AddComponent<InsideCasleEnemiesArea>();
    Settle();
  }
  // The recorder is a member of this fixture and is destroyed before the base class, so its
  // address is taken out of the world here.
  void TearDown() override { world.ClearInstance<battle::IBattleArchers>(&archers); }
  void MoveTo(battle::EnemyUnit* e, Vec3 p) {
    e->transform().SetPosition(p);
    // The position is set directly, so the triggers need a few frames to report the enter or exit
    // before a test reads the lists.
    world.RunFrames(3);
  }

  ArchersRecorder archers;
  BeforeWallArchersArea* before = nullptr;
  InsideCasleEnemiesArea* inside = nullptr;
};

TEST_F(BattleZones, TheFirstEnemyBeforeTheWallStartsTheArchersOnceTwoSecondsLater) {
  auto* a = MakeEnemy("A", {0, 0, -30});
  auto* b = MakeEnemy("B", {3, 0, -30});
  Settle();
  MoveTo(a, {0, 0, -8});
  EXPECT_TRUE(before->battleActive) << "at once";
  EXPECT_TRUE(before->Holds(a));
  // Read after the frames MoveTo ran, so slightly later than the entry itself; the tolerance of
  // 0.1 below covers that.
  const double entered = world.Clock().time;
  // The second enemy comes in while the two seconds are still running and must not bring a second
  // start.
  MoveTo(b, {3, 0, -8});
  EXPECT_EQ(before->EnemiesBeforeWall().size(), 2u);
  world.RunSeconds(2.5);
  ASSERT_EQ(archers.started.size(), 1u) << "started once per war";
  EXPECT_NEAR(archers.started[0] - entered, 2, 0.1);
  // Leaving drops the enemy; coming back lists it again.
  MoveTo(a, {0, 0, -30});
  EXPECT_FALSE(before->Holds(a));
  MoveTo(a, {0, 0, -8});
  EXPECT_TRUE(before->Holds(a));
  // Only tagged colliders count.
  auto* stray = world.CreateObject("Stray");
  auto* c = stray->AddComponent<engine::SphereCollider>();
  c->radius = 0.3f;
  // Well within the box before the wall, so only the missing tag keeps it off the list.
  stray->transform.SetPosition({-3, 0.5f, -8});
  world.RunFrames(3);
  EXPECT_EQ(before->EnemiesBeforeWall().size(), 2u);
  // The victory resets the zone, so the next war starts the archers again.
  before->ResetArea();
  // Both enemies still stand in the box: the reset empties the list without waiting for them to
  // leave.
  EXPECT_FALSE(before->battleActive);
  EXPECT_TRUE(before->EnemiesBeforeWall().empty());
}

TEST_F(BattleZones, TheInsideListHoldsAnEnemyOnceAndNotAfterItsDeath) {
  auto* a = MakeEnemy("A", {0, 0, -30});
  Settle();
  // Put on the wall's list by hand; walking into the inside box must then take it off that list.
  inside->AddMobToWallArea(a);
  MoveTo(a, {0, 0, 10});
  ASSERT_EQ(inside->EnemiesInsideCastle().size(), 1u);
  EXPECT_TRUE(inside->EnemiesOnWall().empty()) << "moved from the wall to the inside";
  // Its collider goes off and on again (a climb, a tower): it enters again, still listed once.
  auto* body = a->gameObject().Child(0)->GetComponent<engine::Collider>();
  body->SetEnabled(false);
  world.RunFrames(2);
  body->SetEnabled(true);
  world.RunFrames(2);
  EXPECT_EQ(inside->EnemiesInsideCastle().size(), 1u);
  inside->RemoveMobInsideCastleArea(a);
  EXPECT_TRUE(inside->EnemiesInsideCastle().empty());
  inside->AddMobToWallArea(a);
  // The enemy is alive and was not removed by hand, so it is the refresh alone that clears the
  // wall's list.
  inside->RefreshAreas();
  EXPECT_TRUE(inside->EnemiesOnWall().empty());
}

TEST_F(BattleZones, TheAppearEffectRemovesItselfAfterItsLifeTime) {
  auto* fx = world.CreateObject("Appear");
  fx->AddComponent<war::MobAppearParticle>()->_lifeTime = 1.5f;
  // A handle turns false once its object is destroyed, where the raw pointer would dangle. The two
  // checks, at 1.4 and 1.6 seconds, lie on either side of the 1.5 set.
  engine::Handle<engine::GameObject> h(fx);
  world.RunSeconds(1.4);
  EXPECT_TRUE(h);
  world.RunSeconds(0.2);
  EXPECT_FALSE(h);
}

}  // namespace

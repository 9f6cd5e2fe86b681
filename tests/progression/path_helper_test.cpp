// The path guide on the test town's mesh (a ground with a wall across it and
// a 4 m gate gap, a 1 m platform the mesh cannot climb): where it walks, the
// footprints it lays and takes up, and what it does when there is no way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/util/player_marker.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/world.h"
#include "progression/quests/foot_step_behaviour.h"
#include "progression/quests/path_helper_agent.h"
#include "temp_dir.h"

namespace {

using engine::Vec3;
using progression::FootStepBehaviour;
using progression::PathHelperAgent;
using progression::WhichFootNow;

// Both points lie left of the gate, so the straight line between them meets the wall at about x =
// -11 when z = 10. A way that reaches the far point therefore has to bend through the gap around x
// = 0.
constexpr Vec3 kStart{-10, 0, -15};
constexpr Vec3 kBeyondTheGate{-12, 0, 24};

class GuideTown : public ::testing::Test {
 protected:
  void SetUp() override {
    world.LoadScene("TestTown");
    ASSERT_TRUE(world.System<engine::Navigation>().HasMesh());
    hero = world.CreateObject("Hero");
    hero->transform.SetPosition(kStart);
    hero->AddComponent<core::PlayerMarker>();
    // A body on the hero's layer: the footprints' rays must pass it.
    hero->SetLayer(25);
    auto* body = hero->AddComponent<engine::CapsuleCollider>();
    body->radius = 0.4f;
    body->height = 1.8f;
    // Half the height, so the capsule stands with its bottom at the object's position.
    body->center = Vec3(0, 0.9f, 0);
    guide = MakeGuide("Guide");
    // The guide's first frame, which fills its pools; the tests count on them from their first
    // line.
    world.Step();
  }
  // The fields are set before the guide's first frame, which makes perFoot footprints for each
  // foot, so 12 gives 24 in all. A negative lifeTime leaves the footprints' own life time as it
  // is; any other value steps the world here and sets it on this guide's footprints.
  PathHelperAgent* MakeGuide(const std::string& name, int perFoot = 12, float lifeTime = -1) {
    engine::GameObject* o = world.CreateObject(name);
    auto* g = o->AddComponent<PathHelperAgent>();
    g->_helperSpeed = 4;
    g->_stoppingDistance = 0.5f;
    g->_helperRespawnTime = 2;
    g->_distanceFromPlayer = 8;
    g->_numberOfCashedFootprints = perFoot;
    g->_leftFootPrint = {"TownFootprintLeft"};
    g->_rightFootPrint = {"TownFootprintRight"};
    g->_footPrintOffset = 0.8f;
    // Layer 8 alone, which leaves out the hero's layer 25.
    g->_groundLayers = int(engine::LayerBit(8));
    if (lifeTime >= 0) {
      world.Step();  // the footprints are made at its first frame
      // True also finds inactive objects, which pooled footprints are. The owner check leaves
      // another guide's footprints alone.
      for (auto* f : world.FindObjectsOfType<FootStepBehaviour>(true))
        if (f->Owner() == g) f->_lifeTime = lifeTime;
    }
    return g;
  }
  /// The hero keeps at the guide's heels, so it never waits for him.
  void FollowFor(double seconds) {
    // Whole frames are played until the clock reaches the end, so the last may run slightly past
    // it. Needs both a living hero and a living guide.
    const double end = world.Clock().time + seconds;
    while (world.Clock().time < end) {
      hero->transform.SetPosition(guide->transform().Position());
      world.Step();
    }
  }
  bool OnTheMesh(const Vec3& p) {
    engine::NavMeshHit hit;
    return world.System<engine::Navigation>().SamplePosition(p, &hit, 0.3f);
  }
  std::size_t Pooled(PathHelperAgent* g) { return g->PoolSize(WhichFootNow::Left) + g->PoolSize(WhichFootNow::Right); }

  // Declared before the world, whose options use it: members are built in this order and destroyed
  // in reverse, so the directory outlives the world.
  testing_support::TempDir dir;
  engine::World world{testing_support::TestOptions(dir, true)};
  // Plain pointers to objects the world holds. A test that destroys one has to set it again before
  // FollowFor or any other use.
  engine::GameObject* hero = nullptr;
  PathHelperAgent* guide = nullptr;
};

TEST_F(GuideTown, IsTheWorldsQuestGuideWithItsPoolsMadeAndNothingLaid) {
  EXPECT_EQ(world.Instance<progression::IQuestGuide>(), static_cast<progression::IQuestGuide*>(guide));
  EXPECT_EQ(guide->PoolSize(WhichFootNow::Left), 12u);
  EXPECT_EQ(guide->PoolSize(WhichFootNow::Right), 12u);
  EXPECT_TRUE(guide->LaidFootprints().empty());
  EXPECT_FALSE(guide->IsEnabled());
  for (auto* f : world.FindObjectsOfType<FootStepBehaviour>(true)) {
    EXPECT_FALSE(f->gameObject().ActiveSelf());
    // A resting footprint is a child of its guide, while a laid one has no parent and so stays put
    // as the guide walks on.
    EXPECT_EQ(f->gameObject().Parent(), &guide->gameObject());
  }
}

TEST_F(GuideTown, LeadsFromTheHeroThroughTheGateWithAlternatingFootprintsOnTheMesh) {
  // Counted after the pools were made, so the same count at the end means that footprints were
  // only moved between pool and ground.
  const std::size_t objects = world.Objects().size();
  guide->ShowPathTo(kBeyondTheGate);
  ASSERT_TRUE(guide->IsEnabled());
  EXPECT_LT(engine::FlatDistance(guide->transform().Position(), kStart), 0.5f) << "starts at the hero";
  FollowFor(1.5);
  const auto laid = guide->LaidFootprints();
  ASSERT_GE(laid.size(), 5u);
  for (std::size_t i = 0; i < laid.size(); ++i) {
    // The list runs from the oldest footprint to the newest, and the trail begins with the left
    // foot.
    EXPECT_EQ(laid[i]->_footType, i % 2 == 0 ? WhichFootNow::Left : WhichFootNow::Right) << "footprint " << i;
    const Vec3 p = laid[i]->transform().Position();
    EXPECT_NEAR(p.y, 0, 1e-3f) << "on the ground, not on the hero";
    EXPECT_TRUE(OnTheMesh(p)) << p.x << ", " << p.z;
    EXPECT_EQ(laid[i]->gameObject().Parent(), nullptr);
    if (i > 0) {
      EXPECT_NEAR(engine::Distance(laid[i - 1]->transform().Position(), p), 0.8f, 0.2f);
    }
  }
  // Nearer the destination with every footprint.
  EXPECT_LT(engine::Distance(laid.back()->transform().Position(), kBeyondTheGate),
            engine::Distance(laid.front()->transform().Position(), kBeyondTheGate) - 3);

  bool throughTheGate = false;
  // At 4 m/s the guide covers about 1 m between looks, so the 3 m band around the wall is looked
  // at several times. The way is roughly 44 m, or 11 seconds, well within the 20. The 0.6 m limit
  // is just over the stopping distance of 0.5 m.
  for (double t = 0; t < 20 && engine::FlatDistance(guide->transform().Position(), kBeyondTheGate) > 0.6f; t += 0.25) {
    FollowFor(0.25);
    for (auto* f : guide->LaidFootprints()) {
      const Vec3 p = f->transform().Position();
      if (p.z > 8.5f && p.z < 11.5f) {
        EXPECT_LT(std::fabs(p.x), 2.0f) << "a footprint in the wall at " << p.x;
        // Without this flag the check on x would also pass if no footprint were ever seen in the
        // band.
        throughTheGate = true;
      }
    }
  }
  EXPECT_TRUE(throughTheGate);
  EXPECT_LE(engine::FlatDistance(guide->transform().Position(), kBeyondTheGate), 0.6f);
  // Arrived, it lays no more; the trail runs out and every footprint is home.
  FollowFor(6);
  EXPECT_TRUE(guide->LaidFootprints().empty());
  EXPECT_EQ(Pooled(guide), 24u);
  EXPECT_EQ(world.Objects().size(), objects) << "no footprint made or destroyed while playing";
}

TEST_F(GuideTown, WaitsForAHeroLeftBehindThenComesBackToHimAndWalksAgain) {
  guide->ShowPathTo(kBeyondTheGate);
  // The hero stands still, so the 8 m limit is reached after about 2 seconds at 4 m/s. At 2.5
  // seconds the guide has waited about 0.5, and after the next second about 1.5, still short of
  // its respawn time of 2.
  world.RunSeconds(2.5);
  const Vec3 waiting = guide->transform().Position();
  EXPECT_NEAR(engine::Distance(waiting, kStart), 8, 0.3f) << "stops once 8 m ahead";
  const std::size_t laid = guide->LaidFootprints().size();
  world.RunSeconds(1.0);
  EXPECT_EQ(guide->transform().Position(), waiting);
  // Not an exact count, since older footprints may run out during the wait.
  EXPECT_LE(guide->LaidFootprints().size(), laid) << "no footprint while it waits";
  // Two seconds out of reach in all: back at the hero, then on the way again.
  ASSERT_TRUE(world.RunUntil([&] { return engine::FlatDistance(guide->transform().Position(), kStart) < 0.5f; }, 2));
  world.RunSeconds(0.5);
  EXPECT_GT(engine::FlatDistance(guide->transform().Position(), kStart), 1.5f);
}

TEST_F(GuideTown, HidingStopsItWhereItStandsAndTakesEveryFootprintUp) {
  guide->ShowPathTo(kBeyondTheGate);
  FollowFor(1.5);
  ASSERT_FALSE(guide->LaidFootprints().empty());
  const Vec3 at = guide->transform().Position();
  guide->HidePath();
  EXPECT_FALSE(guide->IsEnabled());
  EXPECT_TRUE(guide->LaidFootprints().empty());
  EXPECT_EQ(Pooled(guide), 24u);
  FollowFor(1);
  EXPECT_EQ(guide->transform().Position(), at);
  EXPECT_TRUE(guide->LaidFootprints().empty());
  for (auto* f : world.FindObjectsOfType<FootStepBehaviour>(true)) EXPECT_FALSE(f->gameObject().ActiveSelf());
}

TEST_F(GuideTown, TheSameDestinationKeepsItsWayANearOneIsWalkedOnToAndAFarOneStartsFromTheHero) {
  guide->ShowPathTo(kBeyondTheGate);
  FollowFor(1);
  // FollowFor left the hero at the guide. Moved back about 4 m, he makes a restart from him
  // distinguishable from walking on.
  hero->transform.SetPosition(kStart);
  world.Step();
  const Vec3 walked = guide->transform().Position();
  guide->ShowPathTo(kBeyondTheGate + Vec3(0.1f, 0, 0));
  EXPECT_EQ(guide->transform().Position(), walked);
  // A target that walked on a few metres: the guide goes on from where it is.
  guide->ShowPathTo(kBeyondTheGate + Vec3(3, 0, 0));
  EXPECT_EQ(guide->transform().Position(), walked);
  // The guide has not moved, yet its way already ends at the new target.
  EXPECT_LT(engine::Distance(guide->WayAhead().back(), kBeyondTheGate + Vec3(3, 0, 0)), 0.3f);
  guide->ShowPathTo({10, 0, -20});
  EXPECT_LT(engine::FlatDistance(guide->transform().Position(), kStart), 0.5f);
}

// With no way to the destination the guide shows nothing and touches no
// path; given one it can reach, it leads again.
TEST_F(GuideTown, NoWayToTheDestinationHidesTheTrailUntilThereIsOne) {
  struct Case {
    const char* what;
    Vec3 destination;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {Case{"on the platform the mesh cannot climb", {-15, 1, 20}}, Case{"far off the mesh", {500, 0, 500}},
                        Case{"not a number", {nan, 0, 3}}}) {
    SCOPED_TRACE(c.what);
    // Each case begins with a trail on the ground, so there is something for the failed request to
    // clear.
    guide->ShowPathTo(kBeyondTheGate);
    FollowFor(1);
    ASSERT_FALSE(guide->LaidFootprints().empty());
    guide->ShowPathTo(c.destination);
    EXPECT_FALSE(guide->IsEnabled());
    EXPECT_TRUE(guide->LaidFootprints().empty()) << "the old trail goes";
    FollowFor(3);
    EXPECT_FALSE(guide->IsEnabled());
    EXPECT_TRUE(guide->LaidFootprints().empty());
    EXPECT_TRUE(guide->WayAhead().empty());
    hero->transform.SetPosition(kStart);
    // The hero was just put back at the start, because FollowFor had moved him along with the
    // guide.
    guide->ShowPathTo(kBeyondTheGate);
    EXPECT_TRUE(guide->IsEnabled());
    FollowFor(1);
    EXPECT_FALSE(guide->LaidFootprints().empty());
    guide->HidePath();
  }
}

TEST_F(GuideTown, WithoutADestinationItHidesAndLeadsOnceItIsGivenOne) {
  guide->EnableHelper();
  EXPECT_FALSE(guide->IsEnabled());
  FollowFor(2);
  EXPECT_TRUE(guide->LaidFootprints().empty());
  guide->SetNewDestination(kBeyondTheGate);
  // EnableHelper is not called again: the guide has to begin by itself once it has a destination.
  ASSERT_TRUE(world.RunUntil([&] { return guide->IsEnabled(); }, 1.5));
  FollowFor(1);
  EXPECT_FALSE(guide->LaidFootprints().empty());
}

TEST_F(GuideTown, WithoutAHeroItWaitsAndLeadsOnceHeIsThere) {
  // Destroyed at once, so the request below already finds no hero. FollowFor would use the null
  // pointer, hence RunSeconds further down.
  world.DestroyImmediate(hero);
  hero = nullptr;
  guide->ShowPathTo(kBeyondTheGate);
  EXPECT_FALSE(guide->IsEnabled());
  // The destination must outlast this wait, as ShowPathTo is not repeated when the new hero
  // appears.
  world.RunSeconds(2);
  hero = world.CreateObject("Hero");
  hero->transform.SetPosition(kStart);
  hero->AddComponent<core::PlayerMarker>();
  ASSERT_TRUE(world.RunUntil([&] { return guide->IsEnabled(); }, 1.5));
  EXPECT_LT(engine::FlatDistance(guide->transform().Position(), kStart), 0.5f);
}

TEST_F(GuideTown, AnEmptyPoolSkipsItsFootprintAndTheFeetStillAlternate) {
  world.Destroy(&guide->gameObject());
  world.Step();
  // A life of 60 seconds keeps every footprint down for the whole walk. About 12 m at 0.8 m a step
  // asks for far more than the four there are, so both pools run dry.
  guide = MakeGuide("SmallGuide", 2, 60);
  guide->ShowPathTo(kBeyondTheGate);
  FollowFor(3);
  const auto laid = guide->LaidFootprints();
  ASSERT_EQ(laid.size(), 4u);
  EXPECT_EQ(Pooled(guide), 0u);
  for (std::size_t i = 0; i < laid.size(); ++i)
    EXPECT_EQ(laid[i]->_footType, i % 2 == 0 ? WhichFootNow::Left : WhichFootNow::Right);
  EXPECT_EQ(guide->NextFoot(), WhichFootNow::Left);
}

TEST_F(GuideTown, EachGuideTakesBackOnlyItsOwnFootprintsAndTakesThemAlongWhenItGoes) {
  // Five seconds outlast the 3 second walk, so this guide still has footprints on the ground when
  // it is destroyed. The first guide's last 0.5 seconds and go back to its pools during the walk.
  PathHelperAgent* other = MakeGuide("OtherGuide", 12, 5);
  for (auto* f : world.FindObjectsOfType<FootStepBehaviour>(true))
    if (f->Owner() == guide) f->_lifeTime = 0.5f;
  guide->ShowPathTo(kBeyondTheGate);
  other->ShowPathTo({10, 0, -20});
  FollowFor(3);
  // Pooled and laid together stay at 24 for each guide; one footprint returned to the wrong guide
  // would give 25 and 23.
  EXPECT_EQ(Pooled(guide) + guide->LaidFootprints().size(), 24u);
  EXPECT_EQ(Pooled(other) + other->LaidFootprints().size(), 24u);
  for (auto* f : world.FindObjectsOfType<FootStepBehaviour>(true)) {
    if (!f->gameObject().ActiveSelf()) {
      EXPECT_EQ(f->gameObject().Parent(), &f->Owner()->gameObject());
    }
  }
  // Laid footprints have no parent, so destroying the guide's object does not take them through
  // the hierarchy. At least one must be down for the check below to cover them.
  ASSERT_FALSE(other->LaidFootprints().empty());
  world.Destroy(&other->gameObject());
  world.Step();
  std::size_t left = 0;
  // Counts the footprints owned by the first guide; if the total is the same, none of the other's
  // remain, active or not.
  for (auto* f : world.FindObjectsOfType<FootStepBehaviour>(true)) left += f->Owner() == guide;
  EXPECT_EQ(world.FindObjectsOfType<FootStepBehaviour>(true).size(), left) << "the other's footprints went with it";
}

}  // namespace

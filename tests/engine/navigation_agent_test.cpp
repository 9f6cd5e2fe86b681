// The navigation mesh baked from the test town and agents walking it, run on
// the fixed clock.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/world.h"

namespace {

using engine::GameObject;
using engine::NavAgent;
using engine::Navigation;
using engine::NavMeshHit;
using engine::Vec3;

// Every test gets its own freshly loaded town. Agents are added through the helper, given orders,
// and then checked as the world steps.
class TestTown : public ::testing::Test {
 protected:
  static engine::WorldOptions Options() {
    engine::WorldOptions o;
    o.captureLog = true;
    o.dataDir = ::testing::TempDir() + "/castle-nav";
    return o;
  }
  // A fatal failure here makes gtest skip the test body, so no test runs against a town without a
  // mesh.
  void SetUp() override {
    world.LoadScene("TestTown");
    ASSERT_TRUE(nav.HasMesh());
  }
  // The position is set before the component is added, because the agent looks for its place on
  // the mesh without waiting for a step; tests query it right after this call.
  NavAgent* Agent(const std::string& name, Vec3 at, float stopping = 0.5f) {
    GameObject* o = world.CreateObject(name);
    o->transform.SetPosition(at);
    auto* a = o->AddComponent<NavAgent>();
    a->stoppingDistance = stopping;
    return a;
  }
  engine::World world{Options()};
  // Members are initialised in the order they are declared, so this reference has to stay below
  // the world it is taken from.
  Navigation& nav = world.System<Navigation>();
};

TEST_F(TestTown, AgentWalksThroughTheGateGapAndStopsOnArrival) {
  NavAgent* a = Agent("Runner", {-10, 0, -15}, 0.5f);
  ASSERT_TRUE(a->IsOnNavMesh());
  ASSERT_TRUE(a->SetDestination({-12, 0, 24}));
  // An order is only queued until the next step. Meanwhile there is no path and the remaining
  // distance is infinite, so code that tests for arrival by distance can't take a new order for a
  // finished one.
  EXPECT_TRUE(a->PathPending());
  EXPECT_FALSE(a->HasPath());
  EXPECT_EQ(a->RemainingDistance(), engine::kInfinity);

  world.Step();
  EXPECT_FALSE(a->PathPending());
  ASSERT_TRUE(a->HasPath());
  const float first = a->RemainingDistance();
  // The gate detour makes the path longer than the straight line.
  EXPECT_GT(first, engine::Distance({-10, 0, -15}, {-12, 0, 24}));

  bool crossed = false;
  float previous = first;
  int rising = 0;
  // Ends on arrival, or after 40 seconds so that a stuck agent fails the checks below instead of
  // looping forever.
  for (int frame = 0; frame < 60 * 40 && a->HasPath(); ++frame) {
    world.Step();
    const Vec3 p = a->transform().Position();
    // The band covers the wall, z 9 to 11, with half a metre on either side. Within it the agent
    // may only be near x 0, where the gap is.
    if (p.z > 8.5f && p.z < 11.5f) {
      EXPECT_LT(std::fabs(p.x), 2.0f) << "inside the wall at " << p.x << ", " << p.z;
      crossed = true;
    }
    // Asked again because the step just taken may have ended the path.
    if (a->HasPath()) {
      const float r = a->RemainingDistance();
      // Small rises below 0.05 are ignored, and a few larger ones are tolerated, as corners can be
      // re-estimated on the way.
      if (r > previous + 0.05f) ++rising;
      previous = r;
    }
  }
  EXPECT_TRUE(crossed);
  EXPECT_LE(rising, 3) << "remaining distance should fall as it walks";
  EXPECT_FALSE(a->HasPath());
  EXPECT_FALSE(a->PathPending());
  EXPECT_EQ(a->Velocity(), Vec3(0));
  EXPECT_LE(a->RemainingDistance(), a->StoppingDistance());
  EXPECT_LE(engine::FlatDistance(a->transform().Position(), {-12, 0, 24}), 0.5f + 0.01f);
  EXPECT_NEAR(a->transform().Position().y, 0, 0.05f);

  // Standing still afterwards.
  const Vec3 at = a->transform().Position();
  world.RunFrames(30);
  EXPECT_EQ(a->Velocity(), Vec3(0));
  EXPECT_LT(engine::Distance(a->transform().Position(), at), 0.01f);
}

TEST_F(TestTown, ZeroStoppingDistanceEndsOnTheDestination) {
  NavAgent* a = Agent("Exact", {5, 0, -5}, 0);
  ASSERT_TRUE(a->SetDestination({5, 0, -12}));
  world.RunSeconds(8);
  EXPECT_FALSE(a->HasPath());
  // With no stopping distance the agent has to reach the point itself, so the remainder is exactly
  // zero and not merely small.
  EXPECT_EQ(a->RemainingDistance(), 0);
  EXPECT_LT(engine::FlatDistance(a->transform().Position(), {5, 0, -12}), 0.01f);
}

TEST_F(TestTown, AgentClimbsTheStairsToTheWallWalk) {
  NavAgent* a = Agent("Climber", {12, 0, -10});
  ASSERT_TRUE(a->SetDestination({20, 4, 10}));
  world.RunSeconds(40);
  EXPECT_FALSE(a->HasPath());
  EXPECT_NEAR(a->transform().Position().y, 4, 0.3f);
  EXPECT_NEAR(a->transform().Position().z, 10, 1.0f);
}

TEST_F(TestTown, WarpMovesAtOnceAndDropsThePath) {
  NavAgent* a = Agent("Jumper", {-10, 0, -15});
  ASSERT_TRUE(a->SetDestination({-6, 0, 22}));
  // Ten frames put the agent on its way, so the warp has a live path to drop.
  world.RunFrames(10);
  ASSERT_TRUE(a->Warp({20, 0, 20}));
  EXPECT_LT(engine::FlatDistance(a->transform().Position(), {20, 0, 20}), 0.01f);
  EXPECT_FALSE(a->HasPath());
  // One more step shows that the agent goes on from the new place and isn't pulled back to where
  // it was walking.
  world.Step();
  EXPECT_LT(engine::FlatDistance(a->transform().Position(), {20, 0, 20}), 0.01f);
  // A warp to a point off the mesh reports failure and leaves the agent where it stood.
  EXPECT_FALSE(a->Warp({200, 0, 200})) << "no mesh there";
  EXPECT_LT(engine::FlatDistance(a->transform().Position(), {20, 0, 20}), 0.01f);
}

TEST_F(TestTown, MovingTheTransformByHandWarpsTheAgent) {
  NavAgent* a = Agent("Moved", {-10, 0, -15});
  world.Step();
  // Written to the transform directly, without Warp. The agent has to adopt the new place over the
  // next frames instead of overwriting it with its own.
  a->transform().SetPosition({-20, 0, 25});
  world.RunFrames(3);
  EXPECT_LT(engine::FlatDistance(a->transform().Position(), {-20, 0, 25}), 0.01f);
  ASSERT_TRUE(a->SetDestination({-20, 0, 20}));
  world.RunSeconds(5);
  // The default stopping distance of 0.5 plus a tenth of slack.
  EXPECT_LT(engine::FlatDistance(a->transform().Position(), {-20, 0, 20}), 0.6f);
}

TEST_F(TestTown, SamplePositionFindsTheNearestWalkablePointWithinTheRadius) {
  NavMeshHit hit;
  // Over the ground: right below.
  ASSERT_TRUE(nav.SamplePosition({0, 1, -5}, &hit, 2));
  EXPECT_NEAR(hit.position.y, 0, 0.05f);
  EXPECT_NEAR(hit.position.x, 0, 0.01f);
  // Beside the ground's edge: the nearest point is at the edge, 0.4 inside.
  ASSERT_TRUE(nav.SamplePosition({31, 0, 0}, &hit, 2));
  EXPECT_NEAR(hit.position.x, 29.6f, 0.25f);
  // From x 31 to the mesh edge at 29.6 is 1.4, which is within the radius of 2.
  EXPECT_NEAR(hit.distance, 1.4f, 0.25f);
  EXPECT_FALSE(nav.SamplePosition({33, 0, 0}, &hit, 2)) << "3.4 m away is beyond 2";
  EXPECT_FALSE(nav.SamplePosition({0, 1, -5}, &hit, 2, engine::AreaMask(1) << 3)) << "no polygon of area 3";
}

TEST_F(TestTown, RayOnTheMeshStopsAtTheWall) {
  NavMeshHit hit;
  // True means that the ray was blocked, and the hit holds the place; false means that the whole
  // way is clear.
  EXPECT_TRUE(nav.Raycast({-10, 0, 0}, {-10, 0, 20}, &hit));
  // The mesh ends 0.4 before the wall face at z 9, so the ray stops near 8.6 and not at the wall
  // itself.
  EXPECT_NEAR(hit.position.z, 9 - 0.4f, 0.3f);
  EXPECT_FALSE(nav.Raycast({0, 0, 0}, {0, 0, 20}, &hit)) << "straight through the gate";
}

TEST_F(TestTown, AgentStartingOffTheMeshReportsItAndStaysPut) {
  NavAgent* a = Agent("Lost", {100, 0, 100});
  EXPECT_FALSE(a->IsOnNavMesh());
  // The message is there as soon as the agent has been added, before any step.
  EXPECT_TRUE(world.GetLog().Contains("\"Lost\" is not on the navigation mesh"));
  EXPECT_FALSE(a->SetDestination({0, 0, 0}));
  world.RunFrames(30);
  EXPECT_EQ(a->transform().Position(), Vec3(100, 0, 100));
  EXPECT_EQ(a->Velocity(), Vec3(0));
  EXPECT_FALSE(a->HasPath());
}

TEST_F(TestTown, OrdersToADisabledAgentChangeNothingAndLogOneLine) {
  NavAgent* a = Agent("Sleepy", {-10, 0, -15});
  a->SetEnabled(false);
  const Vec3 at = a->transform().Position();
  // Cleared so that the counts below include only the lines written by the refused orders.
  world.GetLog().ClearCaptured();
  EXPECT_FALSE(a->SetDestination({-6, 0, 22}));
  EXPECT_EQ(world.GetLog().Lines().size(), 1u);
  EXPECT_FALSE(a->Warp({0, 0, 0}));
  a->ResetPath();
  a->SetStopped(true);
  // Four refused calls, to SetDestination, Warp, ResetPath and SetStopped, give one line each.
  EXPECT_EQ(world.GetLog().Lines().size(), 4u);
  // The refused stop must not be remembered, or the agent would stand still once enabled again.
  EXPECT_FALSE(a->IsStopped());
  world.RunFrames(30);
  EXPECT_EQ(a->transform().Position(), at);
  a->SetEnabled(true);
  // Enabling puts the agent back on the mesh at once, so it accepts an order without a step in
  // between.
  EXPECT_TRUE(a->IsOnNavMesh());
  EXPECT_TRUE(a->SetDestination({-6, 0, 22}));
}

TEST_F(TestTown, StoppedAgentKeepsItsPathButStandsStill) {
  NavAgent* a = Agent("Pause", {-10, 0, -15});
  ASSERT_TRUE(a->SetDestination({-6, 0, 22}));
  world.RunFrames(60);
  a->SetStopped(true);
  // Stopping clears the velocity within the call, not at the next step.
  EXPECT_EQ(a->Velocity(), Vec3(0));
  const Vec3 at = a->transform().Position();
  world.RunFrames(60);
  EXPECT_TRUE(a->HasPath());
  EXPECT_LT(engine::Distance(a->transform().Position(), at), 0.05f);
  a->SetStopped(false);
  world.RunFrames(60);
  // It walks on along the kept path; no new destination was given.
  EXPECT_GT(engine::Distance(a->transform().Position(), at), 1.0f);
}

TEST_F(TestTown, SceneWalkersReachTheirGoals) {
  world.RunSeconds(60);
  auto* gate = world.Find("GateWalker")->GetComponent<NavAgent>();
  auto* wall = world.Find("WallWalker")->GetComponent<NavAgent>();
  EXPECT_LT(engine::FlatDistance(gate->transform().Position(), {-6, 0, 22}), 0.6f);
  // The flat distance ignores height, so the goal's y of 0 doesn't matter here and the wall walk's
  // height of 4 is checked separately.
  EXPECT_LT(engine::FlatDistance(wall->transform().Position(), {20, 0, 10}), 0.6f);
  EXPECT_NEAR(wall->transform().Position().y, 4, 0.3f);
}

}  // namespace

namespace {

TEST(TestTownRuns, SameRunSameResult) {
  // Each call builds, runs and destroys a whole world, so the second run can't inherit state from
  // the first.
  auto run = [] {
    engine::WorldOptions o;
    o.captureLog = true;
    o.dataDir = ::testing::TempDir() + "/castle-nav-repeat";
    engine::World world(o);
    world.LoadScene("TestTown");
    world.RunSeconds(12);
    std::vector<engine::Vec3> out;
    for (auto* a : world.FindObjectsOfType<engine::NavAgent>()) out.push_back(a->transform().Position());
    return out;
  };
  const auto first = run();
  // Makes sure that both walkers were found, since two empty lists would also compare equal.
  ASSERT_EQ(first.size(), 2u);
  // Positions are compared exactly and in order, so the order in which the agents are found has to
  // repeat as well.
  EXPECT_EQ(first, run()) << "the fixed clock makes runs repeat exactly";
}

}  // namespace

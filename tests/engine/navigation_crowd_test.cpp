// The crowd under the agents: it is sized for the agents it has and grows
// when more or larger ones come, and what the game reads from it (remaining
// distance, transforms) stays the same as it would be without the savings.

#include <gtest/gtest.h>

#include <DetourCrowd.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/navigation/navigation.h"
#include "engine/world.h"

namespace {

using engine::GameObject;
using engine::NavAgent;
using engine::Navigation;
using engine::Vec3;

engine::WorldOptions Options(const std::string& name) {
  engine::WorldOptions o;
  o.captureLog = true;
  o.dataDir = ::testing::TempDir() + "/" + name;
  return o;
}

NavAgent* AddAgent(engine::World& world, const std::string& name, Vec3 at, float radius, bool avoidance) {
  GameObject* o = world.CreateObject(name);
  o->transform.SetPosition(at);
  auto* a = o->AddComponent<NavAgent>();
  a->radius = radius;
  a->avoidance = avoidance;
  a->stoppingDistance = 0.3f;
  return a;
}

struct Crowding {
  const char* what;
  int count;     ///< Agents added at once, standing far from the walkers.
  float radius;
};

/// The test town's two walkers plus one of ours, frame by frame; `extra`
/// runs once at frame 90 (1.5 s), while all three are on their way.
std::vector<Vec3> WalkersTrack(const std::function<void(engine::World&)>& extra) {
  engine::World world(Options("castle-nav-crowd"));
  world.LoadScene("TestTown");
  NavAgent* runner = AddAgent(world, "Runner", {5, 0, -5}, 0.5f, false);
  EXPECT_TRUE(runner->SetDestination({-12, 0, 24}));
  std::vector<NavAgent*> walkers = {runner, world.Find("GateWalker")->GetComponent<NavAgent>(),
                                    world.Find("WallWalker")->GetComponent<NavAgent>()};
  std::vector<Vec3> track;
  for (int frame = 0; frame < 60 * 12; ++frame) {
    if (frame == 90) {
      for (NavAgent* w : walkers) EXPECT_TRUE(w->HasPath() || w->PathPending()) << w->gameObject().Name();
      if (extra) extra(world);
    }
    world.Step();
    for (NavAgent* w : walkers) track.push_back(w->transform().Position());
  }
  return track;
}

TEST(NavigationCrowd, GrowingTheCrowdMidWalkChangesNothingForTheWalkers) {
  const std::vector<Vec3> alone = WalkersTrack(nullptr);
  const Crowding cases[] = {
      {"more agents than the crowd has slots", 100, 0.5f},
      {"an agent larger than the crowd's grid fits", 1, 1.9f},
  };
  for (const Crowding& c : cases) {
    SCOPED_TRACE(c.what);
    int slots = 0;
    std::vector<NavAgent*> added;
    const std::vector<Vec3> crowded = WalkersTrack([&](engine::World& world) {
      // Behind the wall in the far corner, out of every walker's reach.
      for (int i = 0; i < c.count; ++i)
        added.push_back(AddAgent(world, "Idle" + std::to_string(i), {17 + 1.2f * (i % 10), 0, 17 + 1.2f * (i / 10)},
                                 c.radius, false));
      for (NavAgent* a : added) EXPECT_TRUE(a->IsOnNavMesh());
      slots = world.System<Navigation>().Crowd()->getAgentCount();
      EXPECT_FALSE(world.GetLog().Contains("the crowd is full"));
    });
    EXPECT_GE(slots, c.count + 4);
    ASSERT_EQ(crowded.size(), alone.size());
    EXPECT_EQ(crowded, alone) << "walkers moved differently once the crowd was re-made";
  }
}

TEST(NavigationCrowd, AgentsGrownIntoAreStillPushedApart) {
  // Two agents ordered onto the same spot, one of them larger than the crowd
  // was first made for: they must not end up inside each other.
  engine::World world(Options("castle-nav-crowd-push"));
  world.LoadScene("TestTown");
  NavAgent* small = AddAgent(world, "Small", {-6, 0, -10}, 0.3f, false);
  NavAgent* large = AddAgent(world, "Large", {6, 0, -10}, 1.4f, false);
  ASSERT_TRUE(small->SetDestination({0, 0, -10}));
  ASSERT_TRUE(large->SetDestination({0, 0, -10}));
  world.RunSeconds(6);
  // Both push: they settle touching, not overlapping.
  EXPECT_GE(engine::FlatDistance(small->transform().Position(), large->transform().Position()), (0.3f + 1.4f) * 0.97f);
}

NavAgent* Walk(engine::World& world, NavAgent* a, Vec3 to) {
  a->SetDestination(to);
  world.RunFrames(20);
  return a;
}

struct RemainingState {
  const char* what;
  std::function<void(engine::World&, NavAgent*)> reach;
};

TEST(NavigationCrowd, RemainingWithinAnswersAsTheRemainingDistanceDoes) {
  const float limits[] = {0.0f, 0.05f, 0.3f, 0.5f, 2.0f, 10.0f, 40.0f, 1e6f};
  const Vec3 far{-12, 0, 24};
  const RemainingState states[] = {
      {"before any order", [](engine::World&, NavAgent*) {}},
      {"pending", [&](engine::World&, NavAgent* a) { a->SetDestination(far); }},
      {"on its way", [&](engine::World& w, NavAgent* a) { Walk(w, a, far); }},
      {"arrived", [](engine::World& w, NavAgent* a) {
         a->SetDestination({5, 0, -8});
         w.RunSeconds(5);
       }},
      {"reset", [&](engine::World& w, NavAgent* a) { Walk(w, a, far)->ResetPath(); }},
      {"warped", [&](engine::World& w, NavAgent* a) { Walk(w, a, far)->Warp({0, 0, -20}); }},
      {"stopped on its way", [&](engine::World& w, NavAgent* a) { Walk(w, a, far)->SetStopped(true); }},
      {"disabled", [&](engine::World& w, NavAgent* a) { Walk(w, a, far)->SetEnabled(false); }},
  };
  for (const RemainingState& s : states) {
    SCOPED_TRACE(s.what);
    engine::World world(Options("castle-nav-remaining"));
    world.LoadScene("TestTown");
    NavAgent* a = AddAgent(world, "Walker", {5, 0, -5}, 0.4f, false);
    world.GetLog().SetEcho(false);
    s.reach(world, a);
    for (float d : limits) EXPECT_EQ(a->RemainingWithin(d), a->RemainingDistance() <= d) << "within " << d;
  }
  // And all along a walk, near the end most of all.
  engine::World world(Options("castle-nav-remaining-walk"));
  world.LoadScene("TestTown");
  NavAgent* a = AddAgent(world, "Walker", {5, 0, -5}, 0.4f, false);
  ASSERT_TRUE(a->SetDestination(far));
  int checked = 0;
  for (int frame = 0; frame < 60 * 30 && (a->HasPath() || a->PathPending()); ++frame) {
    world.Step();
    const float r = a->RemainingDistance();
    for (float d : {r, r - 1e-4f, r + 1e-4f, a->StoppingDistance(), 1.0f})
      EXPECT_EQ(a->RemainingWithin(d), r <= d) << "frame " << frame << " within " << d << " of " << r;
    ++checked;
  }
  EXPECT_GT(checked, 60);
  EXPECT_FALSE(a->HasPath()) << "it arrived";
}

TEST(NavigationCrowd, OnlyAMovingAgentTouchesItsTransform) {
  engine::World world(Options("castle-nav-stamps"));
  world.LoadScene("TestTown");
  NavAgent* a = AddAgent(world, "Walker", {5, 0, -5}, 0.4f, false);
  world.RunFrames(5);
  // Standing: the pose, and so every cache keyed on its change stamp, holds.
  const std::uint64_t still = a->transform().ChainStamp();
  world.RunFrames(30);
  EXPECT_EQ(a->transform().ChainStamp(), still);
  // Walking: written every frame.
  ASSERT_TRUE(a->SetDestination({5, 0, -15}));
  world.Step();
  for (int frame = 0; frame < 30; ++frame) {
    const std::uint64_t before = a->transform().ChainStamp();
    const Vec3 at = a->transform().Position();
    world.Step();
    EXPECT_GT(a->transform().ChainStamp(), before) << "frame " << frame;
    EXPECT_NE(a->transform().Position(), at) << "frame " << frame;
  }
}

}  // namespace

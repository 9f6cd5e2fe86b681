// The path guide in the default town, loaded as a player's game loads it:
// told to lead from the hero to a townsperson's home across the town, its
// footprints lie on the walkable mesh and lead there; hidden, they are gone.

#include <gtest/gtest.h>

#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "hero/character_controller.h"
#include "progression/quests/foot_step_behaviour.h"
#include "progression/quests/path_helper_agent.h"
#include "war_fixtures.h"

namespace {

using engine::Vec3;
using progression::FootStepBehaviour;
using progression::PathHelperAgent;

class GuideInTown : public wartest::WarWorld {
 protected:
  void SetUp() override {
    LoadTown();
    Settle();
    hero = hero::CharacterController::Ref(world);
    ASSERT_NE(hero, nullptr);
    guide = world.Instance<progression::IQuestGuide>();
    ASSERT_NE(guide, nullptr) << "the town has its guide";
    agent = PathHelperAgent::I(world);
    ASSERT_NE(agent, nullptr);
    engine::GameObject* home = world.Find("Townsfolk/Places/DoctorHome");
    ASSERT_NE(home, nullptr);
    destination = home->transform.Position();
  }
  /// The length of the way on the mesh from a point to the destination.
  float WayLeft(const Vec3& from) {
    std::vector<Vec3> corners;
    if (!nav().CalculatePath(from, destination, corners)) return engine::kInfinity;
    float d = 0;
    Vec3 at = from;
    for (const Vec3& c : corners) d += engine::Distance(at, c), at = c;
    return d;
  }
  engine::Navigation& nav() { return world.System<engine::Navigation>(); }
  std::vector<FootStepBehaviour*> Laid() { return world.FindObjectsOfType<FootStepBehaviour>(); }

  hero::CharacterController* hero = nullptr;
  progression::IQuestGuide* guide = nullptr;
  PathHelperAgent* agent = nullptr;
  Vec3 destination{0};
};

TEST_F(GuideInTown, FootprintsLieOnTheWalkableMeshAndLeadAcrossTheTownThenHidingClearsThem) {
  EXPECT_TRUE(Laid().empty()) << "no trail before a quest asks for one";
  const Vec3 start = hero->transform().Position();
  ASSERT_GT(engine::FlatDistance(start, destination), 50.0f) << "a point across the town";
  guide->ShowPathTo(destination);
  // The hero stands still: the guide walks ahead until it would leave him behind.
  world.RunSeconds(3);
  const auto laid = agent->LaidFootprints();
  EXPECT_EQ(laid.size(), Laid().size());
  ASSERT_GE(laid.size(), 6u);
  float previous = engine::kInfinity;
  for (FootStepBehaviour* f : laid) {
    const Vec3 p = f->transform().Position();
    engine::NavMeshHit hit;
    EXPECT_TRUE(nav().SamplePosition(p, &hit, 0.3f)) << "off the mesh at " << p.x << ", " << p.y << ", " << p.z;
    EXPECT_LT(engine::FlatDistance(p, hit.position), 0.05f);
    const float left = WayLeft(p);
    EXPECT_LT(left, previous + 0.05f) << "each footprint nearer the destination";
    previous = left;
  }
  EXPECT_LT(WayLeft(laid.back()->transform().Position()), WayLeft(start) - 6);
  EXPECT_LE(engine::Distance(agent->transform().Position(), start), 9.5f) << "it waits for the hero";

  guide->HidePath();
  EXPECT_TRUE(Laid().empty());
  world.RunSeconds(1);
  EXPECT_TRUE(Laid().empty());
}

TEST_F(GuideInTown, AHeroAtItsHeelsIsLedAllTheWayOverTheMesh) {
  guide->ShowPathTo(destination);
  int offMesh = 0, seen = 0;
  const bool arrived = world.RunUntil([&] {
    // The hero keeps up: moved to the guide before each frame, as a player walking behind it.
    hero->transform().SetPosition(agent->transform().Position());
    for (FootStepBehaviour* f : agent->LaidFootprints()) {
      engine::NavMeshHit hit;
      ++seen;
      offMesh += !nav().SamplePosition(f->transform().Position(), &hit, 0.3f);
    }
    return engine::FlatDistance(agent->transform().Position(), destination) < 1.5f;
  }, 60);
  EXPECT_TRUE(arrived) << "stopped at " << agent->transform().Position().x << ", " << agent->transform().Position().z;
  EXPECT_GT(seen, 0);
  EXPECT_EQ(offMesh, 0);
}

}  // namespace

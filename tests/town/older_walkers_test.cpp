// The older walkers in a scene of their own: the princess strolls about her
// area and, with none in reach, stands after her tries; the patrol walkers
// pace their path back and forth; the follower reaches its target; the dark
// lord walks to a point and summons; the empty markers load.

#include <gtest/gtest.h>

#include <vector>

#include "engine/navigation/navigation.h"
#include "town/older/older_walkers.h"
#include "war_fixtures.h"

namespace {

using engine::Vec3;

// Loads one scene per test and reads walkers out of it by object name. The clock stands still
// except where a test steps or runs the world, so checks between two runs see the same frame. Both
// lookup helpers use the result of Find unchecked, so a name passed to them must exist in the
// scene.
class OlderWalkers : public wartest::WarWorld {
 protected:
  void SetUp() override {
    world.LoadScene("OlderWalkers");
    // Without a mesh the walkers have nothing to walk on. A fatal failure here also keeps the test
    // body from running.
    ASSERT_TRUE(world.System<engine::Navigation>().HasMesh());
  }
  template <class T> T* Get(const char* name) { return world.Find(name)->GetComponent<T>(); }
  int Animation(const char* name) { return world.Find(name)->GetComponent<engine::Animator>()->GetInteger("animation"); }
};

TEST_F(OlderWalkers, ThePrincessStrollsAboutHerAreaWithAnIdleBetweenStrolls) {
  auto* princess = Get<town::PrincessAI>("Princess");
  world.RunSeconds(0.05);
  EXPECT_EQ(Animation("Princess"), 0) << "the walk begins 0.1 s in";
  // This brings the clock to 0.15 s, just past the start of the walk.
  world.RunSeconds(0.1);
  EXPECT_EQ(Animation("Princess"), 18);
  world.RunSeconds(20);
  EXPECT_GE(princess->Strolls(), 3);
  const Vec3 p = world.Find("Princess")->transform.Position();
  // Her area is centred on x = 10, z = 10, so both axes are held to 5.5 to 14.5.
  EXPECT_LE(std::abs(p.x - 10), 4.5f);
  EXPECT_LE(std::abs(p.z - 10), 4.5f);
}

TEST_F(OlderWalkers, APrincessWithNoReachablePointStandsAfterHerTriesInsteadOfSearchingForEver) {
  auto* lost = Get<town::PrincessAI>("LostPrincess");
  world.RunSeconds(10);
  // Ten seconds leave room for further searches, so a count of exactly 1 shows that she does not
  // begin another.
  EXPECT_EQ(lost->FailedSearches(), 1) << "one search of 11 tries, then she stands";
  EXPECT_EQ(lost->Strolls(), 0);
  EXPECT_TRUE(lost->IsOnIdle());
  EXPECT_EQ(LogCount("PrincessAI: no point of her walk area in reach; she stands"), 1);
}

TEST_F(OlderWalkers, ThePatrolWalkersPaceTheirPathBackAndForthWithAPauseAtEachMarker) {
  struct Case {
    const char* name;
    int idle, walk;
  };
  for (const Case c : {Case{"AllySoldier", 1, 15}, Case{"Mob", 0, 1}}) {
    SCOPED_TRACE(c.name);
    auto* walker = world.Find(c.name)->GetComponent<town::PatrolWalker>();
    ASSERT_NE(walker, nullptr);
    bool sawIdle = false;
    // The lambda both checks and waits: at each evaluation it compares the animation with the
    // walker's state, and it ends the run once seven markers are reached.
    ASSERT_TRUE(RunUntil(
        [&] {
          if (walker->Reached().empty()) return false;  // on its way to the first marker
          if (walker->State() == town::PatrolWalker::MobState::IDLE) {
            sawIdle = true;
            EXPECT_EQ(Animation(c.name), c.idle);
          } else {
            EXPECT_EQ(Animation(c.name), c.walk);
          }
          return walker->Reached().size() >= 7;
        },
        30));
    EXPECT_TRUE(sawIdle);
    // Marker 0 is not reached first: the walk heads for 1, turns at 3 and again at 0, and neither
    // end is counted twice. Only the first seven entries are compared.
    EXPECT_EQ(std::vector<int>(walker->Reached().begin(), walker->Reached().begin() + 7),
              (std::vector<int>{1, 2, 3, 2, 1, 0, 1}));
  }
}

TEST_F(OlderWalkers, TheFollowerReachesItsTarget) {
  ASSERT_TRUE(RunUntil(
      [&] {
        return engine::FlatDistance(world.Find("Follower")->transform.Position(), Vec3(0, 0, 15)) < 1;
      },
      30));
}

TEST_F(OlderWalkers, TheDarkLordWalksToAPointThenSummonsForHisClipsLengthAndIdles) {
  auto* lord = Get<town::SimpleDarkLordAI>("DarkLord");
  world.Step();
  EXPECT_FLOAT_EQ(lord->SummonLength(), 1.5f);
  lord->GoTo(Vec3(6, 0, -6));
  EXPECT_EQ(Animation("DarkLord"), 2);
  ASSERT_TRUE(RunUntil([&] { return !lord->IsMoving(); }, 5));
  // The summon animation is checked one step after the movement ends.
  world.Step();
  EXPECT_EQ(Animation("DarkLord"), 3);
  EXPECT_LT(engine::Distance(world.Find("DarkLord")->transform.Position(), Vec3(6, 0, -6)), 0.15f);
  // The summon lasts 1.5 s: at 1.45 s it must still play, and 0.1 s later, at 1.55 s, it must be
  // over.
  world.RunSeconds(1.45);
  EXPECT_EQ(Animation("DarkLord"), 3);
  world.RunSeconds(0.1);
  EXPECT_EQ(Animation("DarkLord"), 1);
  lord->SetAnimation(town::SimpleDarkLordAI::AnimationStates::NONE);
  EXPECT_EQ(Animation("DarkLord"), 1) << "a value without an animation is ignored";
}

TEST_F(OlderWalkers, TheEmptyMarkersLoad) {
  auto* markers = world.Find("Markers");
  EXPECT_NE(markers->GetComponent<town::ReachableEnemiesCollector>(), nullptr);
  EXPECT_NE(markers->GetComponent<town::HeroesWalkInCityArea>(), nullptr);
  EXPECT_NE(markers->GetComponent<town::SoldiersSpawnPlace>(), nullptr);
}

}  // namespace

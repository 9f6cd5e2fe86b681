// The captain's tutorial walk: switched on in place of the regular captain,
// he runs from point to point on each call and waits facing the point's way.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "defence/heroes/captain_tutorial_ai.h"
#include "defence_town.h"

namespace {

using defence::CaptainTutorialAI;
using SB = defence::SoldierBase;

class TutorialWalk : public defencetest::DefenceTown {
 protected:
  void SetUp() override {
    DefenceTown::SetUp();
    const engine::Vec3 spots[7] = {{3, 0, 8}, {-3, 0, 12}, {2, 0, 18}, {-2, 0, 24}, {0, 0, 27}, {3, 0, 14}, {-3, 0, 6}};
    for (int i = 0; i < 7; ++i) {
      engine::GameObject* p = world.CreateObject("TutorPoint" + std::to_string(i + 1));
      p->transform.SetPosition(spots[i]);
      // The headings run from 0 to 240 degrees in steps of 40, so that no two points face the same
      // way and a captain who kept his old facing would be noticed.
      p->transform.SetEulerAngles(engine::Vec3(0, 40.0f * float(i), 0));
      points.emplace_back(p);
    }
    // As the shrines spawn him in the tutorial's first part.
    engine::GameObject* o = world.Instantiate("Captain", engine::Vec3(24, 0, 14));
    // Both AIs sit on the same object, so the regular one is switched off before the walk takes
    // over.
    o->GetComponent<defence::NewCaptainAI>()->SetEnabled(false);
    o->GetComponent<engine::SphereCollider>()->SetEnabled(false);
    walker = o->GetComponent<CaptainTutorialAI>();
    walker->SetEnabled(true);
    walker->SetTutorialPoints(points);
    world.Step();
  }
  bool ArrivesAt(int i) {
    const engine::Vec3 at = points[std::size_t(i)]->transform.Position();
    return RunUntil([&] {
      // Idle alone would also be true of a captain standing at another point; the distance ties
      // the idling to point i, counted from 0.
      return walker->IsOnIdle() && engine::FlatDistance(walker->transform().Position(), at) < 0.5f;
    }, 30);
  }
  std::vector<engine::Handle<engine::GameObject>> points;
  CaptainTutorialAI* walker = nullptr;
};

TEST_F(TutorialWalk, HeWalksThroughEveryEntryPointAndWaitsFacingEach) {
  EXPECT_EQ(CaptainTutorialAI::I(world), walker);
  void (CaptainTutorialAI::*steps[])() = {
      &CaptainTutorialAI::GoToTutorPoint1, &CaptainTutorialAI::GoToTutorPoint2, &CaptainTutorialAI::GoToTutorPoint3,
      &CaptainTutorialAI::GoToTutorPoint4, &CaptainTutorialAI::GoToTutorPoint5, &CaptainTutorialAI::GoToTutorPoint6,
      &CaptainTutorialAI::GoToTutorPoint7};
  for (int i = 0; i < 7; ++i) {
    (walker->*steps[i])();
    EXPECT_EQ(walker->CurTargetPoint(), points[std::size_t(i)].Get());
    EXPECT_TRUE(walker->IsRunSpeed()) << "he runs";
    ASSERT_TRUE(ArrivesAt(i)) << "point " << i + 1;
    EXPECT_EQ(walker->GetComponent<engine::Animator>()->LastTrigger(), "IsIdle");
    // A dot product above 0.999 is within about 2.6 degrees, far less than the 40 between
    // neighbouring points.
    EXPECT_GT(glm::dot(walker->transform().Forward(), points[std::size_t(i)]->transform.Forward()), 0.999f);
    // He waits there until the next call.
    world.RunSeconds(2);
    EXPECT_LT(engine::FlatDistance(walker->transform().Position(), points[std::size_t(i)]->transform.Position()), 0.5f);
  }
  EXPECT_EQ(walker->CurrentOrder(), SB::OrderState::NONE) << "no post, no mode";
}

TEST_F(TutorialWalk, HeNeitherScansNorFightsAndIgnoresPointsHeWasNotGiven) {
  walker->GoToTutorPoint1();
  ASSERT_TRUE(ArrivesAt(0));
  // The orc is set half a unit from him, so distance cannot be the reason that neither takes the
  // other on.
  auto* orc = MakeEnemy("Orc", walker->transform().Position() + engine::Vec3(0.5f, 0, 0));
  world.RunSeconds(3);
  EXPECT_FALSE(walker->IsTimerRunning("FindNearbyEnemies"));
  EXPECT_EQ(walker->Record()->CurrentTarget(), nullptr);
  EXPECT_EQ(orc->CurFightingEnemies(), 0);

  // The shorter list replaces the seven points. Point 5 then has no entry, and the call must leave
  // both the first target and his idling as they were.
  walker->SetTutorialPoints({points[0], points[1]});
  walker->GoToTutorPoint5();
  EXPECT_EQ(walker->CurTargetPoint(), points[0].Get()) << "an absent point changes nothing";
  EXPECT_TRUE(walker->IsOnIdle());
}

}  // namespace

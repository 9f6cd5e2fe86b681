// Rigid bodies as projectiles: flight, landing and what they touch.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/world.h"

namespace {

using engine::BoxCollider;
using engine::Collider;
using engine::GameObject;
using engine::RigidBody;
using engine::SphereCollider;
using engine::Vec3;

// Launches bodies through a physics world and checks where they end up and which trigger hooks
// fired. The fixture builds boxes and balls, and this component, attached to either side of a
// contact, logs the names it enters and counts its exits. Tests set velocity and flags after
// creation, then let the world run. Expected positions come from closed formulas or from the faces
// of the boxes, with tolerances for the fixed physics step.
struct Touches : engine::Component {
  std::vector<std::string> enters;
  int exits = 0;
  void OnTriggerEnter(Collider& other) override { enters.push_back(other.gameObject().Name()); }
  void OnTriggerExit(Collider&) override { ++exits; }
};

class Bodies : public ::testing::Test {
 protected:
  static engine::WorldOptions Options() {
    engine::WorldOptions o;
    o.captureLog = true;
    o.dataDir = ::testing::TempDir() + "/castle-bodies";
    return o;
  }
  engine::World world{Options()};
  // Initialised from the world, so it has to stay declared below it.
  engine::Physics& physics = world.System<engine::Physics>();

  GameObject* Box(const std::string& name, Vec3 center, Vec3 size, bool trigger = false) {
    GameObject* o = world.CreateObject(name);
    o->transform.SetPosition(center);
    auto* c = o->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return o;
  }
  RigidBody* Ball(const std::string& name, Vec3 at, float radius, bool trigger = false) {
    GameObject* o = world.CreateObject(name);
    o->transform.SetPosition(at);
    auto* s = o->AddComponent<SphereCollider>();
    s->radius = radius;
    s->isTrigger = trigger;
    return o->AddComponent<RigidBody>();
  }
};

TEST_F(Bodies, ProjectileAt45DegreesLandsAtTheClosedFormRange) {
  // The box is 1 m thick and centred at -0.5, which puts its top at y = 0.
  Box("Ground", {0, -0.5f, 0}, {400, 1, 400});
  const float r = 0.05f, speed = 25, g = 9.81f;
  // Starting 1 mm clear of the ground keeps the launch itself from counting as a landing.
  RigidBody* ball = Ball("Ball", {0, r + 0.001f, 0}, r);
  auto* touches = ball->gameObject().AddComponent<Touches>();
  const float c = std::cos(glm::radians(45.0f));
  ball->SetVelocity({speed * c, speed * c, 0});
  world.RunSeconds(6);
  // 625 / 9.81 is about 63.7 m. The flight takes 2 * 17.7 / 9.81, about 3.6 s, so the ball has
  // landed well before the 6 s are over.
  const float expected = speed * speed / g;  // sin(90) = 1
  EXPECT_TRUE(ball->Resting());
  EXPECT_NEAR(ball->transform().Position().x, expected, expected * 0.01f);
  EXPECT_NEAR(ball->transform().Position().y, r, 0.01f);
  EXPECT_EQ(ball->Velocity(), Vec3(0));
  ASSERT_EQ(touches->enters.size(), 1u) << "landing is reported once";
  EXPECT_EQ(touches->enters[0], "Ground");
}

TEST_F(Bodies, GravityOffFliesStraight) {
  RigidBody* ball = Ball("Ball", {0, 10, 0}, 0.1f);
  ball->useGravity = false;
  ball->SetVelocity({2, 0, 0});
  world.RunSeconds(1);
  EXPECT_NEAR(ball->transform().Position().y, 10, 1e-4);
  // The tolerance covers one physics step more or less: 2 m/s for 0.02 s is 0.04 m.
  EXPECT_NEAR(ball->transform().Position().x, 2, 0.05f);
  EXPECT_EQ(ball->Velocity(), Vec3(2, 0, 0));
}

TEST_F(Bodies, FastProjectileReportsAThinWallItPassesWithinOneStep) {
  GameObject* wall = Box("Plank", {10, 0, 0}, {0.1f, 4, 4}, true);
  auto* wallTouches = wall->AddComponent<Touches>();
  RigidBody* arrow = Ball("Arrow", {0, 0, 0}, 0.05f, true);
  arrow->useGravity = false;
  arrow->SetVelocity({200, 0, 0});  // 4 m a step: never overlaps the plank at a step's end
  world.RunSeconds(0.2);
  // At 200 m/s the run covers about 40 m, so passing 20 shows that the plank at 10 did not hold
  // the arrow.
  EXPECT_GT(arrow->transform().Position().x, 20) << "a trigger body flies on";
  ASSERT_EQ(wallTouches->enters.size(), 1u);
  EXPECT_EQ(wallTouches->enters[0], "Arrow");
  EXPECT_EQ(wallTouches->exits, 1);
}

TEST_F(Bodies, SolidProjectileStopsAtTheFirstSolidAndPassesTriggers) {
  Box("Zone", {5, 0, 0}, {1, 4, 4}, true);
  Box("Wall", {10, 0, 0}, {1, 4, 4});
  RigidBody* ball = Ball("Stone", {0, 0, 0}, 0.25f);
  auto* touches = ball->gameObject().AddComponent<Touches>();
  ball->useGravity = false;
  ball->SetVelocity({30, 0, 0});
  world.RunSeconds(1);
  // The wall's near face is at 10 - 0.5 = 9.5, and the ball's centre stops one radius short of it.
  // Unhindered it would have flown about 30 m.
  EXPECT_NEAR(ball->transform().Position().x, 9.5f - 0.25f, 0.02f);
  // The order matters as well: the zone's near face at 4.5 is met before the wall.
  EXPECT_EQ(touches->enters, (std::vector<std::string>{"Zone", "Wall"}));
}

TEST_F(Bodies, KinematicMovesReachTheTargetAndReportVelocity) {
  GameObject* zone = Box("Zone", {3, 0, 0}, {1, 1, 1}, true);
  auto* touches = zone->AddComponent<Touches>();
  RigidBody* body = Ball("Cart", {0, 0, 0}, 0.2f);
  body->isKinematic = true;
  world.Step();
  body->MovePosition({3, 0, 0});
  world.Step();  // one frame holds at least one physics step
  EXPECT_EQ(body->transform().Position(), Vec3(3, 0, 0));
  // The velocity is derived from the move: 3 m in one 0.02 s step is 150 m/s.
  EXPECT_NEAR(body->Velocity().x, 3 / 0.02f, 1e-2);
  world.Step();
  // Compared as a whole list, so a second enter while the cart stands in the zone would fail.
  EXPECT_EQ(touches->enters, std::vector<std::string>{"Cart"});
  EXPECT_EQ(body->transform().Position(), Vec3(3, 0, 0)) << "gravity does not move a kinematic body";
}

}  // namespace

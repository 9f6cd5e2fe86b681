// The character mover on real colliders, stepped on the fixed clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/mover/character_mover.h"
#include "engine/physics/physics.h"
#include "engine/world.h"

namespace {

using engine::BoxCollider;
using engine::CharacterMover;
using engine::GameObject;
using engine::MoverMode;
using engine::Vec3;

engine::WorldOptions Options() {
  engine::WorldOptions o;
  o.captureLog = true;
  o.dataDir = ::testing::TempDir() + "/castle-mover";
  return o;
}

class MoverTest : public ::testing::Test {
 protected:
  engine::World world{Options()};

  GameObject* Box(const std::string& name, Vec3 center, Vec3 size, int layer = engine::kGroundLayer) {
    GameObject* o = world.CreateObject(name);
    o->transform.SetPosition(center);
    o->SetLayer(layer);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }
  void Ground() { Box("Ground", {0, -0.5f, 0}, {100, 1, 100}); }
  CharacterMover* Mover(Vec3 at) {
    GameObject* o = world.CreateObject("Hero");
    o->transform.SetPosition(at);
    auto* m = o->AddComponent<CharacterMover>();
    m->groundLayers = int(engine::LayerBit(engine::kGroundLayer) | engine::LayerBit(engine::kWallsLayer));
    m->modeChangedHook = [this, m](MoverMode, int) { modes.push_back(m->Mode()); };
    return m;
  }
  std::vector<MoverMode> modes;
};

TEST_F(MoverTest, WalksOnTheGroundAtItsSpeedAndSprints) {
  Ground();
  CharacterMover* m = Mover({0, 0, 0});
  m->SetInputDirection({0, 0, 1});
  world.RunSeconds(1);
  Vec3 p = m->transform().Position();
  EXPECT_NEAR(p.z, 5 - 0.5f * 5 * (5.0f / 40), 0.15f);  // less the time spent accelerating
  EXPECT_NEAR(p.y, 0, 0.02f);
  EXPECT_EQ(m->Mode(), MoverMode::Walking);
  EXPECT_TRUE(m->IsGrounded());
  EXPECT_NEAR(m->Velocity().z, 5, 1e-3);
  m->SetSprint(true);
  world.RunSeconds(0.5);
  EXPECT_NEAR(m->Velocity().z, 7.5f, 1e-3);
  EXPECT_TRUE(modes.empty()) << "never left the ground";
}

TEST_F(MoverTest, FallsOffALedgeAndLandsIntoWalking) {
  Ground();
  Box("Platform", {0, 1, 0}, {4, 2, 4});  // top at 2
  CharacterMover* m = Mover({0, 2, 0});
  world.RunFrames(5);
  ASSERT_EQ(m->Mode(), MoverMode::Walking);
  EXPECT_NEAR(m->transform().Position().y, 2, 0.02f);
  m->SetInputDirection({1, 0, 0});
  world.RunSeconds(2);
  EXPECT_EQ(modes, (std::vector<MoverMode>{MoverMode::Falling, MoverMode::Walking}));
  EXPECT_EQ(m->Mode(), MoverMode::Walking);
  EXPECT_NEAR(m->transform().Position().y, 0, 0.02f);
  EXPECT_GT(m->transform().Position().x, 2.4f);
}

TEST_F(MoverTest, JumpsToTheExpectedHeight) {
  struct Case {
    float hold;
    bool held;
    float expected;  // v*hold + v^2 / 2g
  };
  const float v = 6, g = 9.81f;
  for (const Case c : {Case{0, false, v * v / (2 * g)}, Case{0.2f, true, v * 0.2f + v * v / (2 * g)},
                       Case{0.2f, false, v * v / (2 * g)}}) {
    engine::World w(Options());
    GameObject* ground = w.CreateObject("Ground");
    ground->transform.SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
    GameObject* hero = w.CreateObject("Hero");
    auto* m = hero->AddComponent<CharacterMover>();
    m->jumpSpeed = v;
    m->jumpHoldTime = c.hold;
    w.RunFrames(3);
    m->Jump();
    m->SetJumpHeld(c.held);
    float top = 0;
    for (int i = 0; i < 300; ++i) {
      w.Step();
      top = std::max(top, hero->transform.Position().y);
    }
    EXPECT_NEAR(top, c.expected, c.expected * 0.02f) << "hold " << c.hold << " held " << c.held;
    EXPECT_EQ(m->Mode(), MoverMode::Walking);
  }
}

TEST_F(MoverTest, JumpCountLimitsAirJumps) {
  Ground();
  CharacterMover* m = Mover({0, 0, 0});
  m->maxJumps = 2;
  world.RunFrames(3);
  m->Jump();
  world.RunSeconds(0.3);
  const float vy = m->Velocity().y;
  m->Jump();  // second: allowed in the air
  world.RunFrames(2);
  EXPECT_GT(m->Velocity().y, vy);
  EXPECT_EQ(m->JumpsUsed(), 2);
  const float before = m->Velocity().y;
  m->Jump();  // third: refused
  world.RunFrames(2);
  EXPECT_LT(m->Velocity().y, before);
  world.RunSeconds(3);
  EXPECT_EQ(m->Mode(), MoverMode::Walking);
  EXPECT_EQ(m->JumpsUsed(), 0);
}

TEST_F(MoverTest, SlidesAlongAWallInsteadOfPassingIt) {
  Ground();
  Box("Wall", {0, 2, 3}, {20, 4, 0.5f}, engine::kWallsLayer);  // face at z 2.75
  CharacterMover* m = Mover({0, 0, 0});
  m->SetInputDirection(glm::normalize(Vec3(1, 0, 1)));
  world.RunSeconds(2);
  const Vec3 p = m->transform().Position();
  EXPECT_LT(p.z, 2.75f - m->radius + 0.02f);
  EXPECT_GT(p.z, 2.75f - m->radius - 0.05f);
  EXPECT_GT(p.x, 4) << "kept moving along the wall";
  EXPECT_EQ(m->Mode(), MoverMode::Walking);
}

TEST_F(MoverTest, WallsHigherThanAStepBlockAndLowLedgesAreSteppedOn) {
  Ground();
  Box("Kerb", {0, 0.1f, 3}, {10, 0.2f, 2});   // 0.2 high: a step
  Box("Block", {6, 0.5f, 0}, {2, 1, 10});     // 1.0 high: a wall
  CharacterMover* m = Mover({0, 0, 0});
  m->SetInputDirection({0, 0, 1});
  world.RunSeconds(0.8);
  EXPECT_NEAR(m->transform().Position().y, 0.2f, 0.02f);
  EXPECT_EQ(m->Mode(), MoverMode::Walking);
  m->transform().SetPosition({0, 0, -3});
  m->SetInputDirection({1, 0, 0});
  world.RunSeconds(2);
  EXPECT_LT(m->transform().Position().x, 5 - m->radius + 0.02f);
  EXPECT_NEAR(m->transform().Position().y, 0, 0.02f);
}

TEST_F(MoverTest, GroundSnapFollowsSmallDropsUnlessPaused) {
  Ground();
  // A 0.5 drop: more than the step height, within step plus snap.
  Box("Step", {0, 0.25f, 5}, {10, 0.5f, 10});  // top 0.5 from z 0 to 10
  CharacterMover* m = Mover({0, 0.5f, 5});
  world.RunFrames(3);
  m->SetInputDirection({0, 0, 1});
  world.RunSeconds(2);
  EXPECT_TRUE(modes.empty()) << "snapped down the drop";
  EXPECT_NEAR(m->transform().Position().y, 0, 0.02f);

  m->transform().SetPosition({0, 0.5f, 5});
  m->SetInputDirection({0, 0, 0});
  m->SetVelocity(Vec3(0));
  world.RunFrames(3);
  m->SetInputDirection({0, 0, -1});
  m->PauseGroundSnap(10);
  EXPECT_TRUE(m->GroundSnapPaused());
  world.RunSeconds(2);
  EXPECT_EQ(modes, (std::vector<MoverMode>{MoverMode::Falling, MoverMode::Walking}));
}

TEST_F(MoverTest, CustomModeMovesWithTheHookedVelocityWithoutGravity) {
  Ground();
  CharacterMover* m = Mover({0, 0, 0});
  int seenIndex = -1;
  m->customVelocityHook = [&](int index, float) {
    seenIndex = index;
    return Vec3(0, 1, 0.5f);
  };
  world.RunFrames(2);
  m->SetMode(MoverMode::Custom, 2);
  EXPECT_EQ(m->CustomMode(), 2);
  world.RunSeconds(1);
  EXPECT_EQ(seenIndex, 2);
  const Vec3 p = m->transform().Position();
  EXPECT_NEAR(p.y, 1, 0.03f);
  EXPECT_NEAR(p.z, 0.5f, 0.02f);
  m->customVelocityHook = [](int, float) { return Vec3(0); };
  world.RunSeconds(1);
  EXPECT_NEAR(m->transform().Position().y, p.y, 1e-4) << "no gravity in a custom mode";
  EXPECT_EQ(m->Mode(), MoverMode::Custom);
  m->SetMode(MoverMode::Falling);
  world.RunSeconds(2);
  EXPECT_EQ(m->Mode(), MoverMode::Walking);
  EXPECT_EQ(modes, (std::vector<MoverMode>{MoverMode::Custom, MoverMode::Falling, MoverMode::Walking}));
}

TEST_F(MoverTest, NoneModeLeavesTheObjectAlone) {
  CharacterMover* m = Mover({0, 3, 0});  // no ground at all
  m->SetMode(MoverMode::None);
  world.RunSeconds(1);
  EXPECT_EQ(m->transform().Position(), Vec3(0, 3, 0));
}

TEST_F(MoverTest, RotationHookTurnsTheObject) {
  Ground();
  CharacterMover* m = Mover({0, 0, 0});
  m->rotationHook = [](const engine::Quat& q, const Vec3& v, float) {
    return glm::length(engine::Vec3(v.x, 0, v.z)) > 0.1f ? engine::LookRotation(Vec3(v.x, 0, v.z)) : q;
  };
  m->SetInputDirection({1, 0, 0});
  world.RunSeconds(0.5);
  EXPECT_NEAR(engine::YawOf(m->transform().Forward()), 90, 0.5f);
}

TEST(MoverTown, ClimbsTheStairsToTheWallWalk) {
  engine::World world(Options());
  world.LoadScene("TestTown");
  GameObject* hero = world.CreateObject("Hero");
  hero->transform.SetPosition({11.5f, 0, 19});
  auto* m = hero->AddComponent<CharacterMover>();
  m->groundLayers = int(engine::LayerBit(engine::kGroundLayer) | engine::LayerBit(engine::kWallsLayer));
  m->SetInputDirection({0, 0, -1});
  // Up the stairs, then stop in the middle of the wall walk (z 9 to 11).
  for (int i = 0; i < 60 * 5 && hero->transform.Position().z > 10.2f; ++i) world.Step();
  m->SetInputDirection({0, 0, 0});
  world.RunSeconds(0.5);
  const Vec3 p = hero->transform.Position();
  EXPECT_NEAR(p.y, 4, 0.05f);
  EXPECT_LT(p.z, 10.5f);
  EXPECT_GT(p.z, 9.0f);
  EXPECT_EQ(m->Mode(), MoverMode::Walking);
}

}  // namespace

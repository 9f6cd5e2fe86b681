// The character mover on real colliders, stepped on the fixed clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/mover/character_mover.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/snapshot/snapshot.h"
#include "engine/world.h"

namespace {

using engine::BoxCollider;
using engine::CharacterMover;
using engine::GameObject;
using engine::MoverMode;
using engine::Vec3;

// The fixture's world and the worlds that single tests build per case all take these settings, so
// they share a captured log and one folder under gtest's temporary directory.
engine::WorldOptions Options() {
  engine::WorldOptions o;
  o.captureLog = true;
  o.dataDir = ::testing::TempDir() + "/castle-mover";
  return o;
}

// gtest builds a new fixture object for every test, so each test starts with an empty world and an
// empty mode list. Tests add boxes and a mover, then advance the world and compare positions,
// velocities and recorded modes.
class MoverTest : public ::testing::Test {
 protected:
  engine::World world{Options()};

  // The position is the middle of the box and the size its full extent, so the top lies half the
  // height above the centre: centre y 1 with height 2 gives a top at 2. Without a layer argument
  // the box counts as ground.
  GameObject* Box(const std::string& name, Vec3 center, Vec3 size, int layer = engine::kGroundLayer) {
    GameObject* o = world.CreateObject(name);
    o->transform.SetPosition(center);
    o->SetLayer(layer);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }
  // One unit thick and centred at -0.5, so its top is at y 0 and a mover standing on it reads a
  // height of 0.
  void Ground() { Box("Ground", {0, -0.5f, 0}, {100, 1, 100}); }
  // The object is placed before the component is added, and the hook is attached last, so whatever
  // mode the component takes up while being added leaves no entry in the list.
  CharacterMover* Mover(Vec3 at) {
    GameObject* o = world.CreateObject("Hero");
    o->transform.SetPosition(at);
    auto* m = o->AddComponent<CharacterMover>();
    m->groundLayers = int(engine::LayerBit(engine::kGroundLayer) | engine::LayerBit(engine::kWallsLayer));
    // The hook's arguments are ignored and the mode is read back from the mover, so the list holds
    // the modes entered, in order.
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
  // Reaching 5 at a rate of 40 takes 0.125 s at half speed on average, which costs 0.5 * 5 * 0.125
  // = 0.3125, so about 4.69 is expected after one second.
  EXPECT_NEAR(p.z, 5 - 0.5f * 5 * (5.0f / 40), 0.15f);  // less the time spent accelerating
  EXPECT_NEAR(p.y, 0, 0.02f);
  EXPECT_EQ(m->Mode(), MoverMode::Walking);
  EXPECT_TRUE(m->IsGrounded());
  EXPECT_NEAR(m->Velocity().z, 5, 1e-3);
  m->SetSprint(true);
  world.RunSeconds(0.5);
  EXPECT_NEAR(m->Velocity().z, 7.5f, 1e-3);
  // An empty list also rules out a short fall and landing in between, which the checks of the
  // final mode could not show.
  EXPECT_TRUE(modes.empty()) << "never left the ground";
}

TEST_F(MoverTest, FallsOffALedgeAndLandsIntoWalking) {
  Ground();
  Box("Platform", {0, 1, 0}, {4, 2, 4});  // top at 2
  CharacterMover* m = Mover({0, 2, 0});
  // A few frames let the mover settle on the platform first, so the walk starts from a known mode.
  world.RunFrames(5);
  ASSERT_EQ(m->Mode(), MoverMode::Walking);
  EXPECT_NEAR(m->transform().Position().y, 2, 0.02f);
  m->SetInputDirection({1, 0, 0});
  world.RunSeconds(2);
  // The comparison is exact: one fall and one landing, without flicker between the two modes at
  // the edge.
  EXPECT_EQ(modes, (std::vector<MoverMode>{MoverMode::Falling, MoverMode::Walking}));
  EXPECT_EQ(m->Mode(), MoverMode::Walking);
  EXPECT_NEAR(m->transform().Position().y, 0, 0.02f);
  // The platform ends at x 2, so this shows that it came down on the ground beyond the edge.
  EXPECT_GT(m->transform().Position().x, 2.4f);
}

// With a speed of 6 and gravity 9.81 a plain jump rises 36 / 19.62 = 1.83. Holding for 0.2 s keeps
// the launch speed that much longer and adds 6 * 0.2 = 1.2, for 3.03. The third case allows a hold
// but doesn't use it, so it must match the first.
TEST_F(MoverTest, JumpsToTheExpectedHeight) {
  struct Case {
    float hold;
    bool held;
    float expected;  // v*hold + v^2 / 2g
  };
  const float v = 6, g = 9.81f;
  for (const Case c : {Case{0, false, v * v / (2 * g)}, Case{0.2f, true, v * 0.2f + v * v / (2 * g)},
                       Case{0.2f, false, v * v / (2 * g)}}) {
    // Each case gets its own world, so no velocity, jump count or hold carries over from the one
    // before.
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
    // The loop runs well past the landing, so it catches the highest point and also leaves the
    // mover walking again for the mode check.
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
  // The vertical speed is compared before and after each request. Gravity alone can only lower it,
  // so a rise proves that a jump was taken and a drop that it was refused.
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
  // Landing gives the jumps back; without that the mover could not jump again after using both.
  EXPECT_EQ(m->JumpsUsed(), 0);
}

// The roof jump launches along its direction at five times the jump speed,
// spending a jump like one; a fall can be stopped where it is.
TEST_F(MoverTest, TheRoofJumpLaunchesAlongItsDirectionAndAFallStopsInTheAir) {
  Ground();
  CharacterMover* m = Mover({0, 0, 0});
  m->maxJumps = 2;
  world.RunFrames(3);
  // Outside a fall the call reports false and must leave the mode as it is.
  EXPECT_FALSE(m->StopFalling()) << "walking is not falling";
  EXPECT_EQ(m->Mode(), MoverMode::Walking);
  // The launch takes effect inside the call: mode, jump count, snap pause and velocity are all
  // checked before the world steps.
  m->JumpToRoof(glm::normalize(Vec3(0, 1, 1)));
  EXPECT_EQ(m->Mode(), MoverMode::Falling);
  EXPECT_EQ(m->JumpsUsed(), 1);
  EXPECT_TRUE(m->GroundSnapPaused());
  const Vec3 launch = m->Velocity();
  // The unit direction has 1 / sqrt(2), about 0.707, in both y and z, so each part of the velocity
  // is about 3.54 times the jump speed.
  EXPECT_NEAR(launch.y, m->jumpSpeed * 5 / std::sqrt(2.0f), 1e-3f);
  EXPECT_NEAR(launch.z, launch.y, 1e-3f);
  world.RunSeconds(0.2);
  ASSERT_EQ(m->Mode(), MoverMode::Falling);
  const Vec3 there = m->transform().Position();
  EXPECT_GT(there.y, 1.0f);
  EXPECT_TRUE(m->StopFalling());
  EXPECT_EQ(m->Mode(), MoverMode::None);
  world.RunSeconds(0.5);
  // Exact equality works here because in this mode the mover neither applies gravity nor writes a
  // new position.
  EXPECT_EQ(m->transform().Position(), there) << "stopped, it hangs where it was";
}

TEST_F(MoverTest, SlidesAlongAWallInsteadOfPassingIt) {
  Ground();
  Box("Wall", {0, 2, 3}, {20, 4, 0.5f}, engine::kWallsLayer);  // face at z 2.75
  CharacterMover* m = Mover({0, 0, 0});
  m->SetInputDirection(glm::normalize(Vec3(1, 0, 1)));
  world.RunSeconds(2);
  const Vec3 p = m->transform().Position();
  // The wall stops the mover's side, not its centre, so the centre ends one radius short of the
  // face. The two checks allow 0.02 of overlap and 0.05 of gap.
  EXPECT_LT(p.z, 2.75f - m->radius + 0.02f);
  EXPECT_GT(p.z, 2.75f - m->radius - 0.05f);
  // At speed 5 the diagonal input has about 3.5 per second along x, roughly 7 in two seconds, so 4
  // leaves room for the start and for loss at the wall.
  EXPECT_GT(p.x, 4) << "kept moving along the wall";
  EXPECT_EQ(m->Mode(), MoverMode::Walking);
}

TEST_F(MoverTest, WallsHigherThanAStepBlockAndLowLedgesAreSteppedOn) {
  Ground();
  Box("Kerb", {0, 0.1f, 3}, {10, 0.2f, 2});   // 0.2 high: a step
  Box("Block", {6, 0.5f, 0}, {2, 1, 10});     // 1.0 high: a wall
  CharacterMover* m = Mover({0, 0, 0});
  m->SetInputDirection({0, 0, 1});
  // After 0.8 s at speed 5, less the 0.31 lost in accelerating, it is near z 3.7, still on the
  // kerb that spans z 2 to 4. A much longer run would carry it off the far side and the height
  // check would fail.
  world.RunSeconds(0.8);
  EXPECT_NEAR(m->transform().Position().y, 0.2f, 0.02f);
  EXPECT_EQ(m->Mode(), MoverMode::Walking);
  // Moved back to the ground at z -3, which lies within the block's z range of -5 to 5, so walking
  // along x meets the face at x 5.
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
  // The edge is 5 ahead at z 10, so two seconds of walking take the mover well past it and onto
  // the lower ground.
  CharacterMover* m = Mover({0, 0.5f, 5});
  world.RunFrames(3);
  m->SetInputDirection({0, 0, 1});
  world.RunSeconds(2);
  EXPECT_TRUE(modes.empty()) << "snapped down the drop";
  EXPECT_NEAR(m->transform().Position().y, 0, 0.02f);

  // The second half starts from rest on the same spot. The mode list is still empty here, as just
  // checked, so the entries compared at the end come from this half alone.
  m->transform().SetPosition({0, 0.5f, 5});
  m->SetInputDirection({0, 0, 0});
  m->SetVelocity(Vec3(0));
  world.RunFrames(3);
  m->SetInputDirection({0, 0, -1});
  // The pause has to be still in force when the mover reaches the edge at z 0, a little over a
  // second later; otherwise it would snap down as before and record no fall.
  m->PauseGroundSnap(10);
  EXPECT_TRUE(m->GroundSnapPaused());
  world.RunSeconds(2);
  EXPECT_EQ(modes, (std::vector<MoverMode>{MoverMode::Falling, MoverMode::Walking}));
}

TEST_F(MoverTest, WithoutTheGroundHoldADropBeyondTheStepIsAFall) {
  Ground();
  Box("Step", {0, 0.25f, 5}, {10, 0.5f, 10});  // a 0.5 drop: the snap follows it, the step lift does not
  CharacterMover* m = Mover({0, 0.5f, 5});
  world.RunFrames(3);
  // This is the same drop that the mover follows without a mode change when the hold is left on,
  // so the fall recorded below comes from this switch alone.
  m->SetGroundHold(false);
  m->SetInputDirection({0, 0, 1});
  world.RunSeconds(2);
  EXPECT_EQ(modes, (std::vector<MoverMode>{MoverMode::Falling, MoverMode::Walking}));
  EXPECT_NEAR(m->transform().Position().y, 0, 0.02f);
}

// A jump stop ends the hold at once; a request no step has taken yet still
// jumps, unheld, so a tap (pressed one frame, released the next) is never lost.
TEST_F(MoverTest, AJumpStopEndsTheHoldButKeepsAnUntakenRequest) {
  // The expected heights are 1.83 without a hold, 0.6 more for 0.1 s of it, and 2.4 more for the
  // full 0.4 s. A stop time of 100 is never reached within the loop.
  struct Case {
    const char* name;
    double stopAfter;  // seconds from the press to the stop
    float expected;
  };
  const float v = 6, g = 9.81f, hold = 0.4f;
  for (const Case c : {Case{"stopped before any step", 0, v * v / (2 * g)},
                       Case{"stopped after 0.1 s of hold", 0.1, v * 0.1f + v * v / (2 * g)},
                       Case{"never stopped", 100, v * hold + v * v / (2 * g)}}) {
    engine::World w(Options());
    GameObject* ground = w.CreateObject("Ground");
    ground->transform.SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
    GameObject* hero = w.CreateObject("Hero");
    // Counts the jumps actually taken, so a request that was lost or taken twice shows up even
    // where the height alone might pass.
    struct Counting : CharacterMover {
      int jumps = 0;
      void OnJumped() override { ++jumps; }
    };
    auto* m = hero->AddComponent<Counting>();
    m->jumpSpeed = v;
    m->jumpHoldTime = hold;
    w.RunFrames(3);
    m->Jump();
    const double pressed = w.Clock().time;
    bool stopped = false;
    float top = 0;
    for (int i = 0; i < 300; ++i) {
      // The check comes before the step, so a stop time of 0 releases the jump before any step has
      // seen the request. The flag keeps the stop to a single call.
      if (!stopped && w.Clock().time - pressed >= c.stopAfter) m->StopJump(), stopped = true;
      w.Step();
      top = std::max(top, hero->transform.Position().y);
    }
    // One physics step of slack in where the hold starts and ends.
    EXPECT_NEAR(top, c.expected, v * 0.025f) << c.name;
    EXPECT_EQ(m->jumps, 1) << c.name;
    EXPECT_EQ(m->Mode(), MoverMode::Walking) << c.name;
  }
}

// A mover standing still skips its ground casts; whatever takes the ground
// away still makes it fall: at once when the ground goes or is switched off,
// within half a second when it merely moves away.
TEST_F(MoverTest, AtRestItStillFallsWhenItsGroundGoes) {
  // The time limit differs by case: losing the collider has to be noticed almost at once, while a
  // platform that only moves may go unnoticed until the next periodic check.
  struct Case {
    const char* name;
    std::function<void(engine::World&, GameObject&)> takeAway;
    double within;
  };
  const Case cases[] = {
      {"destroyed", [](engine::World& w, GameObject& g) { w.Destroy(&g); }, 0.1},
      {"switched off", [](engine::World&, GameObject& g) { g.GetComponent<BoxCollider>()->SetEnabled(false); }, 0.1},
      {"moved away", [](engine::World&, GameObject& g) { g.transform.SetPosition({0, -0.5f, 50}); }, 0.6},
  };
  for (const Case& c : cases) {
    engine::World w(Options());
    GameObject* ground = w.CreateObject("Platform");
    ground->transform.SetPosition({0, 1.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {4, 1, 4};  // top at 2
    GameObject* below = w.CreateObject("Ground");
    below->transform.SetPosition({0, -0.5f, 0});
    below->AddComponent<BoxCollider>()->size = {100, 1, 100};
    GameObject* hero = w.CreateObject("Hero");
    hero->transform.SetPosition({0, 2, 0});
    auto* m = hero->AddComponent<CharacterMover>();
    // A full second of standing brings the mover to rest before its ground is taken; a mover still
    // settling would be casting anyway and prove nothing.
    w.RunSeconds(1);
    ASSERT_EQ(m->Mode(), MoverMode::Walking) << c.name;
    ASSERT_NEAR(hero->transform.Position().y, 2, 0.02f) << c.name;
    ASSERT_TRUE(m->IsGrounded()) << c.name;
    c.takeAway(w, *ground);
    bool fell = false;
    // The limit is counted in steps of 1/60 s, so 0.1 allows about 6 steps and 0.6 about 36, and
    // the loop ends at the first falling frame.
    for (double t = 0; t < c.within && !fell; t += 1.0 / 60) {
      w.Step();
      fell = m->Mode() == MoverMode::Falling;
    }
    EXPECT_TRUE(fell) << c.name;
    w.RunSeconds(2);
    EXPECT_NEAR(hero->transform.Position().y, 0, 0.02f) << c.name << ": landed below";
  }
}

TEST_F(MoverTest, CustomModeMovesWithTheHookedVelocityWithoutGravity) {
  Ground();
  CharacterMover* m = Mover({0, 0, 0});
  int seenIndex = -1;
  // The hook supplies the whole velocity while the custom mode lasts, and the stored index shows
  // that it is given the number passed to SetMode.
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
  // A steady velocity of (0, 1, 0.5) over one second moves it 1 up and 0.5 along z.
  EXPECT_NEAR(p.y, 1, 0.03f);
  EXPECT_NEAR(p.z, 0.5f, 0.02f);
  // With a velocity of zero any remaining motion would be gravity, which would pull it down by
  // almost 5 in this second.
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
  // With nothing beneath it, any gravity left in this mode would show as a drop.
  CharacterMover* m = Mover({0, 3, 0});  // no ground at all
  m->SetMode(MoverMode::None);
  world.RunSeconds(1);
  EXPECT_EQ(m->transform().Position(), Vec3(0, 3, 0));
}

TEST_F(MoverTest, RotationHookTurnsTheObject) {
  Ground();
  CharacterMover* m = Mover({0, 0, 0});
  // The vertical part is dropped so that the object turns but doesn't tilt. Below a speed of 0.1
  // the present rotation is kept, since a vector near zero gives no usable direction.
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
  // The hero starts at z 19 and walks towards lower z, where the stairs lead up to the wall.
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

namespace {

TEST_F(MoverTest, KeepsItsTrailOnlyWhileTheNavigationRecordsTrails) {
  Ground();
  CharacterMover* m = Mover({0, 0, 0});
  m->SetInputDirection({0, 0, 1});
  world.RunSeconds(0.5);
  EXPECT_TRUE(m->Trail().empty()) << "nothing asked for trails";

  // Recording is switched on partway through the walk, so the first trail point has to be near the
  // position read next and not near the origin.
  world.System<engine::Navigation>().SetRecordTrails(true);
  const Vec3 from = m->transform().Position();
  world.RunSeconds(1);
  const auto& trail = m->Trail();
  // One second at speed 5 covers about 5, which at a spacing of 0.25 gives about 20 points.
  ASSERT_GE(trail.size(), 10u);
  EXPECT_LT(engine::Distance(trail.front(), from), 0.2f) << "begins where it was when recording began";
  for (std::size_t i = 1; i < trail.size(); ++i) EXPECT_GE(engine::Distance(trail[i - 1], trail[i]), 0.25f - 1e-4f);
  // A new point is added only after about 0.25 of travel, so the last one may lag behind the mover
  // by that much.
  EXPECT_LT(engine::Distance(trail.back(), m->transform().Position()), 0.3f) << "up to where it stands";
  m->SetInputDirection({0, 0, 0});
  world.RunSeconds(0.5);  // comes to a stop
  const std::size_t walked = trail.size();
  world.RunSeconds(1);
  EXPECT_EQ(m->Trail().size(), walked) << "standing adds nothing";

  // The picture draws the way it walked.
  const engine::SnapshotImage img = engine::RenderSnapshot(world);
  // On a straight walk this point lies about a quarter of the way along, on the drawn line but
  // away from its ends.
  const Vec3 mid = (trail.front() + trail[trail.size() / 2]) * 0.5f;
  int col = 0, row = 0;
  img.PixelOf(mid.x, mid.z, col, row);
  // A fatal check, since the index computed from these values would otherwise read outside the
  // image.
  ASSERT_TRUE(col >= 0 && row >= 0 && col < img.width && row < img.height);
  // Pixels lie row after row with three bytes each: in an image 100 wide, row 2 and column 5 start
  // at byte (200 + 5) * 3 = 615.
  const std::size_t at = (std::size_t(row) * std::size_t(img.width) + std::size_t(col)) * 3;
  EXPECT_EQ(img.rgb[at], 200);
  EXPECT_EQ(img.rgb[at + 1], 60);
  EXPECT_EQ(img.rgb[at + 2], 220);
}

}  // namespace

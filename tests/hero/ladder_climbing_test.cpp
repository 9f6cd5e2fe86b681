// The hero on the town's ladders, played through the input: grabbing one,
// climbing to the wall walk and down again, letting go on the way, a press
// with no ladder in reach, the mode switch, and a ladder that goes away (or
// a hero who dies) while he climbs.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "core/bus/handler.h"
#include "core/bus/message_bus.h"
#include "core/flow/main_game_controller.h"
#include "core/flow/mode_changer.h"
#include "core/markers/scene_markers.h"
#include "core/sound/audio_manager.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "hero/ladder.h"
#include "screens/hud_messages.h"
#include "hero_town.h"
#include "war/waves/new_wave_spawner.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using herotest::Anim;
using herotest::State;
using Action = hero::InputService::Action;
using Climbing = hero::ClimbingState;

// The right-hand ladder of the front wall, as the town script lays it out.
constexpr float kX = 30;
constexpr float kPathZ = 2.45f;       // where the hero hangs, out from the wall's face
constexpr float kFootY = 0.25f;       // the path's bottom anchor
constexpr float kWalkY = 5.0f;        // the wall walk, the path's top anchor
const Vec3 kFoot{kX, 0, 3.2f};        // its bottom point
const Vec3 kOnTheWalk{kX, kWalkY, 1.0f};  // its top point

class LadderPlay : public herotest::HeroTown {
 protected:
  hero::Ladder* LadderAt(const char* side = "Right") {
    engine::GameObject* o = world.Find(std::string("Ladders/") + side);
    return o ? o->GetComponent<hero::Ladder>() : nullptr;
  }
  hero::LadderClimbing& Climb() { return hero->Climbing(); }
  Climbing ClimbState() { return Climb().State(); }
  bool ClimbSound() { return core::AudioManager::I(world)->IsClimbingAudio(); }
  float ClimbMultiplier() const { return hero->_animator->GetFloat(hero::CharacterController::kClimbMultiplier); }
  int GroundLayer() const {
    engine::Collider* g = hero->GroundCollider();
    return g ? g->Layer() : -1;
  }
  /// Stands him there, facing that way, and lets him settle on the ground.
  void PutAt(const Vec3& p, float yaw) {
    Joystick({0, 0});
    hero->transform().SetPositionAndRotation(p, engine::YawRotation(yaw));
    hero->StopMoving();
    world.System<engine::Physics>().SyncTransforms();
    world.RunSeconds(0.2);
  }
  /// At the foot of the ladder, a tap of the climb button: he holds on.
  void GrabAtTheFoot() {
    PutAt(kFoot, 0);
    Tap(Action::kClimb);
    ASSERT_TRUE(RunUntil([&] { return ClimbState() == Climbing::Grabbed; }, 0.5));
  }
  /// Holding on, up the ladder for a while, then resting on the rungs.
  void ClimbUpFor(double seconds) {
    Joystick({0, 1});
    world.RunSeconds(seconds);
    Joystick({0, 0});
    world.RunFrames(2);
    ASSERT_EQ(ClimbState(), Climbing::Grabbed);
  }
  /// Off the ladder and standing again.
  void ExpectStandingOffTheLadder(const char* what) {
    EXPECT_FALSE(hero->IsClimbing()) << what;
    EXPECT_EQ(ClimbState(), Climbing::None) << what;
    EXPECT_EQ(hero->Mode(), engine::MoverMode::Walking) << what;
    EXPECT_TRUE(hero->IsGrounded()) << what;
    EXPECT_FALSE(ClimbSound()) << what;
  }
};

// Up from the foot to the top of the path, and off onto the walk, on either
// ladder. The tap's release comes while he is still grabbing, which does not
// let him go.
TEST_F(LadderPlay, HeClimbsToTheTopAndStepsOntoTheWallWalk) {
  for (const auto& [side, x] : {std::pair{"Right", kX}, std::pair{"Left", -kX}}) {
    PutAt({x, 0, kFoot.z}, 0);
    Tap(Action::kClimb);
    world.Step();
    EXPECT_TRUE(hero->IsClimbing()) << side;
    EXPECT_EQ(ClimbState(), Climbing::Grabbing) << side;
    EXPECT_EQ(Climb().Active(), LadderAt(side)) << side;
    EXPECT_EQ(AnimState(), int(Anim::Climb)) << side;
    const double grabbed = world.Clock().time;
    world.Step();  // the release of the tap
    EXPECT_EQ(ClimbState(), Climbing::Grabbing) << side << ": a release while grabbing is ignored";
    ASSERT_TRUE(RunUntil([&] { return ClimbState() == Climbing::Grabbed; }, 0.5)) << side;
    EXPECT_NEAR(world.Clock().time - grabbed, 0.25, 0.04) << side << ": the glide onto the ladder";
    EXPECT_NEAR(Position().x, x, 0.01f) << side;
    EXPECT_NEAR(Position().z, kPathZ, 0.05f) << side << ": on the ladder's path";
    EXPECT_NEAR(Position().y, kFootY, 0.02f) << side;
    EXPECT_LT(hero->transform().Forward().z, -0.95f) << side << ": turned to face the wall";

    Joystick({0, 1});
    ASSERT_TRUE(RunUntil([&] { return ClimbState() == Climbing::Releasing; }, 2)) << side;
    Joystick({0, 0});
    EXPECT_GE(Position().y, kWalkY + 0.05f - 1e-3f) << side << ": let go just past the top";
    ASSERT_TRUE(RunUntil([&] { return !hero->IsClimbing(); }, 0.5)) << side;
    world.RunSeconds(0.5);
    ExpectStandingOffTheLadder(side);
    EXPECT_EQ(GroundLayer(), 16) << side << ": the wall walk";
    EXPECT_NEAR(Position().y, kWalkY, 0.03f) << side;
    EXPECT_NEAR(Position().x, x, 0.05f) << side;
    EXPECT_NEAR(Position().z, kOnTheWalk.z, 0.15f) << side << ": at the ladder's top point";
    EXPECT_LT(hero->transform().Forward().z, -0.9f) << side << ": facing as the top point does";
    EXPECT_EQ(hero->CurrentState(), State::IDLE) << side;
    EXPECT_EQ(AnimState(), int(Anim::Idle)) << side;
  }
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

TEST_F(LadderPlay, HeClimbsDownFromTheWalkAndLeavesAtTheBottom) {
  PutAt(kOnTheWalk, 180);
  ASSERT_EQ(GroundLayer(), 16);
  Tap(Action::kClimb);
  ASSERT_TRUE(RunUntil([&] { return ClimbState() == Climbing::Grabbed; }, 0.5)) << "the volume reaches onto the walk";
  EXPECT_NEAR(Position().z, kPathZ, 0.1f);
  EXPECT_NEAR(Position().y, kWalkY, 0.05f);

  Joystick({0, -1});
  ASSERT_TRUE(RunUntil([&] { return ClimbState() == Climbing::Releasing; }, 2));
  Joystick({0, 0});
  EXPECT_LE(Position().y, kFootY - 0.05f + 1e-3f) << "let go just past the bottom";
  ASSERT_TRUE(RunUntil([&] { return !hero->IsClimbing(); }, 0.5));
  world.RunSeconds(0.5);
  ExpectStandingOffTheLadder("at the foot");
  EXPECT_EQ(GroundLayer(), 8) << "the town's ground";
  EXPECT_LT(Position().y, 0.05f);
  EXPECT_NEAR(Position().x, kX, 0.05f);
  EXPECT_NEAR(Position().z, kFoot.z, 0.1f) << "at the ladder's bottom point";
  EXPECT_GT(hero->transform().Forward().z, 0.9f) << "turned away from the wall, as the bottom point faces";
  EXPECT_EQ(AnimState(), int(Anim::Idle));
}

// A release of a held climb button once he holds on: he stays where he is
// for the glide, then drops straight down.
TEST_F(LadderPlay, ReleasingTheClimbButtonMidLadderLetsGoOnTheSpot) {
  PutAt(kFoot, 0);
  Hold(Action::kClimb, true);
  ASSERT_TRUE(RunUntil([&] { return ClimbState() == Climbing::Grabbed; }, 0.5));
  ClimbUpFor(0.4);
  const Vec3 there = Position();
  ASSERT_GT(there.y, 1.8f);
  Hold(Action::kClimb, false);
  world.Step();
  EXPECT_EQ(ClimbState(), Climbing::Releasing);
  EXPECT_FALSE(ClimbSound()) << "the climb sound stops as he lets go";
  world.RunSeconds(0.2);
  EXPECT_LT(glm::length(Position() - there), 0.01f) << "no glide to an end";
  ASSERT_TRUE(RunUntil([&] { return !hero->IsClimbing(); }, 0.2));
  EXPECT_EQ(hero->Mode(), engine::MoverMode::Falling);
  EXPECT_EQ(AnimState(), int(Anim::Fall));
  world.RunSeconds(1.5);
  ExpectStandingOffTheLadder("dropped off");
  EXPECT_LT(Position().y, 0.05f);
  EXPECT_LT(engine::FlatDistance(Position(), there), 0.05f) << "straight down";
  EXPECT_GT(hero->transform().Forward().z, 0.9f) << "turned as the bottom point faces";
}

// On the rungs only the joystick's y moves him; any push above the dead zone
// sets the climb animation going, and the climb sound plays while it does.
TEST_F(LadderPlay, TheJoystickOnTheRungs) {
  GrabAtTheFoot();
  ClimbUpFor(0.3);
  struct Case {
    const char* name;
    Vec2 joystick;
    float upSpeed;
    float multiplier;
  };
  for (const Case c : {Case{"up", {0, 1}, 5, 1}, Case{"down", {0, -1}, -5, 1}, Case{"sideways", {1, 0}, 0, 1},
                       Case{"half up", {0.5f, 0.5f}, 2.5f, 1}, Case{"a touch", {0.005f, 0}, 0, 0},
                       Case{"let go of", {0, 0}, 0, 0}}) {
    Joystick(c.joystick);
    world.RunFrames(4);
    EXPECT_EQ(ClimbState(), Climbing::Grabbed) << c.name;
    EXPECT_NEAR(hero->Velocity().y, c.upSpeed, 1e-3f) << c.name;
    EXPECT_NEAR(glm::length(Vec2(hero->Velocity().x, hero->Velocity().z)), 0, 1e-3f) << c.name;
    EXPECT_EQ(ClimbMultiplier(), c.multiplier) << c.name;
    EXPECT_EQ(ClimbSound(), c.multiplier > 0) << c.name;
  }
}

// A climb press with no ladder to hold changes nothing.
struct NearLadder : core::Handles<screens::NearLadderEvent> {
  std::vector<bool> told;
  void Handle(const screens::NearLadderEvent& e) { told.push_back(e.IsNear); }
};

// What lets the HUD offer its climb button: coming into a ladder's reach and
// leaving it, on foot from the town and on the wall walk, each told once.
TEST_F(LadderPlay, TheHudIsToldWhenHeComesWithinReachOfALadderAndWhenHeLeaves) {
  NearLadder near;
  auto& bus = core::MessageBus::Of(world);
  bus.RegisterHandler(near);
  for (const auto& [where, at, away] : {std::tuple{"at the foot", kFoot, Vec3{kX, 0, 8}},
                                         std::tuple{"on the walk", kOnTheWalk, Vec3{kX - 4, kWalkY, kOnTheWalk.z}}}) {
    near.told.clear();
    PutAt(at, 0);
    world.RunSeconds(0.2);
    EXPECT_EQ(near.told, std::vector<bool>{true}) << where;
    PutAt(away, 0);
    world.RunSeconds(0.2);
    EXPECT_EQ(near.told, (std::vector<bool>{true, false})) << where;
  }
  EXPECT_TRUE(screens::NearLadderEvent().IsNear) << "a default-made event says he is near";
  bus.UnregisterHandler(near);
}

TEST_F(LadderPlay, AClimbPressWithNoLadderInReachDoesNothing) {
  struct Case {
    const char* name;
    Vec3 at;
    std::function<void()> before, after;
  };
  hero::Ladder* ladder = LadderAt();
  const Case cases[] = {
      {"at his start point", core::PlayerSpawnPoint::I(world)->T().Position(), {}, {}},
      {"along the wall beside the ladder", {kX + 2.5f, 0, 3.0f}, {}, {}},
      {"at the foot of a ladder switched off", kFoot, [&] { ladder->SetEnabled(false); },
       [&] { ladder->SetEnabled(true); }},
  };
  for (const Case& c : cases) {
    PutAt(c.at, 0);
    if (c.before) c.before();
    const Vec3 start = Position();
    Tap(Action::kClimb);
    world.RunSeconds(0.5);
    EXPECT_FALSE(hero->IsClimbing()) << c.name;
    EXPECT_EQ(ClimbState(), Climbing::None) << c.name;
    EXPECT_EQ(Climb().Active(), nullptr) << c.name;
    EXPECT_EQ(hero->Mode(), engine::MoverMode::Walking) << c.name;
    EXPECT_LT(glm::length(Position() - start), 1e-3f) << c.name;
    EXPECT_EQ(AnimState(), int(Anim::Idle)) << c.name;
    if (c.after) c.after();
  }
}

// Preparation and war begin with the hero off the ladders: one holding on
// lets go where he is.
TEST_F(LadderPlay, TheSwitchToPreparationOrWarMakesHimLetGo) {
  auto* switcher = core::ModeChanger::I(world);
  ASSERT_NE(switcher, nullptr);
  for (const auto mode : {core::ModeChanger::Modes::PREPARE, core::ModeChanger::Modes::WAR}) {
    GrabAtTheFoot();
    ClimbUpFor(0.3);
    const Vec3 there = Position();
    switcher->SetMode(int(mode));
    EXPECT_EQ(ClimbState(), Climbing::Releasing) << int(mode);
    ASSERT_TRUE(RunUntil([&] { return !hero->IsClimbing(); }, 0.5)) << int(mode);
    world.RunSeconds(1.5);
    ExpectStandingOffTheLadder(mode == core::ModeChanger::Modes::WAR ? "war" : "preparation");
    EXPECT_LT(engine::FlatDistance(Position(), there), 0.05f) << int(mode);
  }
}

// The day's move to preparation fades the screen and puts him at the start
// point; a ladder he takes while the screen darkens is let go of by that
// move, so he stays at the start point instead of gliding back to the ladder.
TEST_F(LadderPlay, ALadderTakenDuringTheModeChangeFadeDoesNotUndoTheMoveToTheStartPoint) {
  auto* spawn = core::PlayerSpawnPoint::I(world);
  ASSERT_NE(spawn, nullptr);
  const Vec3 start = spawn->T().Position();
  ASSERT_GT(engine::FlatDistance(start, kFoot), 10.0f);
  auto& day = core::MainGameController::Of(world);
  day.StartModeTime(0, 0);  // the day's clock, as the start of play runs it
  day.NextMode();
  GrabAtTheFoot();
  ASSERT_TRUE(hero->IsClimbing()) << "he holds the ladder while the screen darkens";
  const bool moved = RunUntil([&] { return engine::FlatDistance(Position(), start) < 1.0f; }, 3);
  ASSERT_TRUE(moved) << Position().x << " " << Position().y << " " << Position().z << " start " << start.x << " " << start.z;
  world.RunSeconds(1);
  EXPECT_LT(engine::FlatDistance(Position(), start), 1.0f);
  ExpectStandingOffTheLadder("after the fade");
}

// A ladder that breaks or is switched off under him drops him: he does not
// stay in the climbing mode holding a ladder that is no longer there.
TEST_F(LadderPlay, ALadderThatGoesAwayWhileHeClimbsDropsHim) {
  struct Case {
    const char* name;
    const char* side;
    bool holdingOn;  // else still gliding onto it
    std::function<void(hero::Ladder&)> away, back;
  };
  const Case cases[] = {
      {"its object switched off", "Right", true, [](hero::Ladder& l) { l.gameObject().SetActive(false); },
       [](hero::Ladder& l) { l.gameObject().SetActive(true); }},
      {"the ladder switched off", "Right", true, [](hero::Ladder& l) { l.SetEnabled(false); },
       [](hero::Ladder& l) { l.SetEnabled(true); }},
      {"destroyed while he grabs it", "Left", false, [&](hero::Ladder& l) { world.Destroy(&l.gameObject()); }, {}},
      {"destroyed while he holds on", "Right", true, [&](hero::Ladder& l) { world.Destroy(&l.gameObject()); }, {}},
  };
  for (const Case& c : cases) {
    hero::Ladder* ladder = LadderAt(c.side);
    ASSERT_NE(ladder, nullptr) << c.name;
    const Vec3 foot = ladder->BottomPosition();
    PutAt(foot, 0);
    Tap(Action::kClimb);
    if (c.holdingOn) {
      ASSERT_TRUE(RunUntil([&] { return ClimbState() == Climbing::Grabbed; }, 0.5)) << c.name;
      ClimbUpFor(0.3);
    } else {
      world.RunFrames(6);
      ASSERT_EQ(ClimbState(), Climbing::Grabbing) << c.name;
    }
    Joystick({0, 1});  // pushing up as it goes
    world.RunFrames(2);
    ASSERT_TRUE(ClimbSound()) << c.name;
    c.away(*ladder);
    world.RunFrames(3);
    Joystick({0, 0});
    EXPECT_FALSE(hero->IsClimbing()) << c.name;
    EXPECT_EQ(Climb().Active(), nullptr) << c.name;
    world.RunSeconds(1.5);
    ExpectStandingOffTheLadder(c.name);
    EXPECT_LT(Position().y, 0.05f) << c.name << ": down on the ground";
    EXPECT_EQ(AnimState(), int(Anim::Idle)) << c.name;
    if (c.back) {
      c.back(*ladder);
      world.Step();
    }
  }
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

// Killed in battle on the ladder he lies at its foot; the replay stands him
// at the spawn point, not back on the ladder.
TEST_F(LadderPlay, FallingInBattleOnTheLadderHeLiesBelowAndIsStoodUpAtTheSpawnPoint) {
  core::ModeChanger::I(world)->SetMode(int(core::ModeChanger::Modes::WAR));
  world.RunSeconds(0.2);
  GrabAtTheFoot();
  ClimbUpFor(0.3);
  const Vec3 there = Position();
  hero->gameObject().GetComponent<battle::Defender>()->GetDamage(100000);
  EXPECT_EQ(hero->CurrentState(), State::DEATH);
  EXPECT_FALSE(hero->IsClimbing());
  EXPECT_LT(Position().y, 0.05f) << "on the ground below";
  EXPECT_LT(engine::FlatDistance(Position(), there), 0.05f);
  world.RunSeconds(2.5);

  world.Instance<war::NewWaveSpawner>()->RessurectMainChar();
  world.RunSeconds(1);
  const Vec3 spawn = core::PlayerSpawnPoint::I(world)->T().Position();
  EXPECT_LT(engine::FlatDistance(Position(), spawn), 0.01f) << "and stays there";
  EXPECT_FALSE(hero->IsClimbing());
  EXPECT_EQ(hero->Mode(), engine::MoverMode::Walking);
}

// Out of health on the ladder he climbs no further, and the fade brings him
// to the spawn point off the ladder.
TEST_F(LadderPlay, OutOfHealthOnTheLadderHeClimbsNoFurtherAndIsFadedOffIt) {
  GrabAtTheFoot();
  ClimbUpFor(0.2);
  Joystick({0, 1});
  Vitals().DecreaseHealth(float(Vitals().MaxHealth()));
  ASSERT_TRUE(RunUntil([&] { return hero->CurrentState() == State::DEATH; }, 1));
  const float at = Position().y;
  world.RunSeconds(0.5);
  EXPECT_NEAR(Position().y, at, 1e-3f) << "the dead hero does not climb";
  Joystick({0, 0});
  world.RunSeconds(2);
  world.RunSeconds(1);
  const Vec3 spawn = core::PlayerSpawnPoint::I(world)->T().Position();
  EXPECT_LT(engine::FlatDistance(Position(), spawn), 0.01f) << "faded to the spawn point, and stays there";
  EXPECT_FALSE(hero->IsClimbing());
  EXPECT_EQ(hero->Mode(), engine::MoverMode::Walking);
  EXPECT_EQ(hero->CurrentState(), State::IDLE);
}

}  // namespace

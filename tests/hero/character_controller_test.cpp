// The hero in the default town, played through the input: walking along the
// camera's view, the run toggle, the energy drain and the pace it allows,
// standing idle, jumping and falling.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "core/config/game_data.h"
#include "core/markers/scene_markers.h"
#include "engine/physics/physics.h"
#include "hero/camera_smooth_follow.h"
#include "hero_town.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using herotest::Anim;
using herotest::Hero;
using herotest::State;
using Action = hero::InputService::Action;

class HeroPlay : public herotest::HeroTown {};

TEST_F(HeroPlay, StandsOnHisStartPointWithTheSceneSettings) {
  auto* spawn = core::PlayerSpawnPoint::I(world);
  ASSERT_NE(spawn, nullptr);
  EXPECT_LT(engine::FlatDistance(Position(), spawn->T().Position()), 0.01f);
  EXPECT_EQ(hero->Mode(), engine::MoverMode::Walking);
  EXPECT_FLOAT_EQ(hero->OriginalSpeed(), 4) << "the mover's walk speed as set on the hero object";
  EXPECT_EQ(hero->CurrentState(), State::IDLE);
  EXPECT_EQ(AnimState(), int(Anim::Idle));
  EXPECT_EQ(world.Instance<core::IPlayerCharacter>(), hero);
  EXPECT_EQ(world.FindObjectOfType<core::IHeroController>(), hero);
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

TEST_F(HeroPlay, TheJoystickWalksHimIntoTheSquareAlongTheCamerasForward) {
  const Vec3 start = Position();
  Joystick({0, 1});
  world.RunSeconds(2);
  const Vec3 p = Position();
  // The town's camera looks along +z, over the hero towards the keep.
  EXPECT_NEAR(p.x, start.x, 0.05f);
  EXPECT_NEAR(p.z - start.z, 4 * 2 - 0.5f * 4 * (4.0f / 40), 0.2f) << "walk speed, less the start";
  EXPECT_NEAR(p.z, 46, 1.0f) << "by the square's middle";
  EXPECT_NEAR(p.y, 0.1f, 0.03f) << "on the square's paving";
  EXPECT_EQ(hero->CurrentState(), State::WALK);
  EXPECT_EQ(AnimState(), int(Anim::Walk));
  EXPECT_GT(hero->transform().Forward().z, 0.99f) << "turned to face the way he walks";

  // Turn the camera a quarter to the right: the same push now walks him along +x.
  auto* camera = world.FindObjectOfType<hero::CameraSmoothFollow>();
  ASSERT_NE(camera, nullptr);
  camera->SetAngle(90);
  world.Step();
  const Vec3 turned = Position();
  world.RunSeconds(1);
  EXPECT_GT(Position().x - turned.x, 3.0f);
  EXPECT_NEAR(Position().z, turned.z, 0.3f);

  Joystick({0, 0});
  world.RunSeconds(0.5);
  EXPECT_EQ(hero->CurrentState(), State::IDLE);
  EXPECT_EQ(AnimState(), int(Anim::Idle));
}

TEST_F(HeroPlay, WithNoInputHeIdles) {
  const Vec3 start = Position();
  const engine::Quat facing = hero->transform().Rotation();
  world.RunSeconds(3);
  EXPECT_LT(glm::length(Position() - start), 1e-3f);
  EXPECT_LT(1 - std::fabs(glm::dot(facing, hero->transform().Rotation())), 1e-6f);
  EXPECT_EQ(hero->CurrentState(), State::IDLE);
  EXPECT_EQ(AnimState(), int(Anim::Idle));
  EXPECT_EQ(hero->Mode(), engine::MoverMode::Walking);
  EXPECT_TRUE(hero->IsGrounded());
}

// The run toggle sets the pace through the hero's own speed: running is the
// walk speed times 2.2, walking the walk speed, and the mover's sprint
// multiplier never comes into it (whatever it is set to).
TEST_F(HeroPlay, TheRunToggleRunsAtTheRunFactorAndWalksAtTheWalkSpeed) {
  struct Case {
    const char* name;
    int runTaps;
    float speed;
  };
  hero->sprintMultiplier = 1.5f;
  float seen[3] = {};
  int k = 0;
  for (const Case c : {Case{"never toggled", 0, 4}, Case{"toggled on", 1, 4 * 2.2f}, Case{"toggled on and off", 2, 4}}) {
    Joystick({0, 0});
    world.RunSeconds(0.5);
    hero->transform().SetPosition(core::PlayerSpawnPoint::I(world)->T().Position());
    for (int t = 0; t < c.runTaps; ++t) {
      Tap(Action::kRun);
      world.RunFrames(2);
    }
    Joystick({0, 1});
    world.RunSeconds(0.5);  // up to speed
    seen[k++] = FlatTravel(1);
    EXPECT_NEAR(seen[k - 1], c.speed, 0.05f) << c.name;
    EXPECT_FALSE(hero->Sprinting()) << c.name;
    EXPECT_EQ(AnimState(), int(c.runTaps == 1 ? Anim::Running : Anim::Walk)) << c.name;
    // Back for the next case.
    while (hero->IsSpeeding()) {
      Tap(Action::kRun);
      world.RunFrames(2);
    }
  }
}

// Every row of the action table, asked for by name, from a state none of them
// sets (dead): the state and "anim_state" it leaves, and the trigger it fires.
// A number outside the table changes nothing.
TEST_F(HeroPlay, EachActionRequestSetsItsStateAnimationAndTrigger) {
  using R = Hero::ActionRequest;
  struct Case {
    R request;
    State state;
    Anim anim;
    const char* trigger;
  };
  const Case cases[] = {
      {R::IDLE, State::IDLE, Anim::Idle, nullptr},
      {R::WALK, State::WALK, Anim::Walk, nullptr},
      {R::SIT, State::SIT, Anim::Sit_Regular, nullptr},
      {R::IDLE_TRIGGERED, State::IDLE, Anim::Idle, Hero::kIdleTrigger.c_str()},
      {R::SIT_PREPARE_FOOD, State::SIT, Anim::Sit_PrepareFood, nullptr},
      {R::SIT_EAT_FOOD, State::SIT, Anim::Sit_EatFood, nullptr},
      {R::HORSE_IDLE, State::SIT_HORSE, Anim::Sit_HorseIdle, nullptr},
      {R::HORSE_RIDE_SLOW, State::SIT_HORSE, Anim::Sit_HorseRide_slow, nullptr},
      {R::HORSE_RIDE_FAST, State::SIT_HORSE, Anim::Sit_HorseRide_fast, nullptr},
      {R::JUMP_ON_HORSE, State::SIT_HORSE, Anim::Dead, Hero::kJumpOnHorseTrigger.c_str()},  // the pose is left alone
      {R::LIE_ON_BED, State::SIT, Anim::Lye_On_Bed, nullptr},
      {static_cast<R>(7), State::DEATH, Anim::Dead, nullptr},
      {static_cast<R>(12), State::DEATH, Anim::Dead, nullptr},
  };
  const std::string triggers[] = {Hero::kIdleTrigger, Hero::kJumpOnHorseTrigger};
  for (const Case& c : cases) {
    hero->SetDeathState();
    int before[2];
    for (int i = 0; i < 2; ++i) before[i] = hero->_animator->TriggerCount(triggers[i]);
    hero->SetActionState(c.request);
    EXPECT_EQ(hero->CurrentState(), c.state) << "request " << int(c.request);
    EXPECT_EQ(AnimState(), int(c.anim)) << "request " << int(c.request);
    for (int i = 0; i < 2; ++i) {
      const bool fired = c.trigger && triggers[i] == c.trigger;
      EXPECT_EQ(hero->_animator->TriggerCount(triggers[i]) - before[i], fired ? 1 : 0)
          << triggers[i] << ", request " << int(c.request);
    }
  }
}

// The energy spent per second by what he does and the world mode.
TEST_F(HeroPlay, EnergyDrainsByWhatHeDoesAndTheWorldMode) {
  const auto& stats = core::GameData::Data(world).EnergyStats;
  auto factor = [&](core::GameMode m) { return stats.MultiplierFor(m)->Multiplier; };
  struct Case {
    const char* name;
    core::GameMode mode;
    Vec2 joystick;
    bool run;
    float rate;
  };
  const Case cases[] = {
      {"standing in peace", core::GameMode::Peace, {0, 0}, false, stats.CharIdleEnergySpeed * factor(core::GameMode::Peace)},
      {"walking in peace", core::GameMode::Peace, {0, 1}, false, stats.CharWalkingEnergySpeed * factor(core::GameMode::Peace)},
      {"running in peace", core::GameMode::Peace, {0, 1}, true, stats.CharRunningEnergySpeed * factor(core::GameMode::Peace)},
      {"walking in preparation", core::GameMode::Preparation, {1, 0}, false,
       stats.CharWalkingEnergySpeed * factor(core::GameMode::Preparation)},
      {"standing in war", core::GameMode::War, {0, 0}, false, stats.CharIdleEnergySpeed * factor(core::GameMode::War)},
      {"running in war", core::GameMode::War, {0, -1}, true, stats.CharRunningEnergySpeed * factor(core::GameMode::War)},
  };
  EXPECT_GT(factor(core::GameMode::War), factor(core::GameMode::Peace)) << "the shipped war spends more";
  for (const Case& c : cases) {
    hero->transform().SetPosition(core::PlayerSpawnPoint::I(world)->T().Position());
    core::MainGameController::Of(world).GameMode.Set(c.mode);
    if (c.run != hero->IsSpeeding()) Tap(Action::kRun);
    Joystick(c.joystick);
    world.RunFrames(3);
    SetEnergyShare(0.9f);
    const float before = Vitals().Energy().Get();
    world.RunSeconds(1);
    EXPECT_NEAR(before - Vitals().Energy().Get(), c.rate, c.rate * 0.03f + 1e-4f) << c.name;
    Joystick({0, 0});
  }
}

// The band of the energy caps his pace and the animation's.
TEST_F(HeroPlay, TheEnergyBandSetsTheSpeedAndAnimationFactors) {
  struct Case {
    float share;
    float speed, animation;
  };
  for (const Case c : {Case{0.9f, 1.0f, 1.0f}, Case{0.6f, 0.8f, 0.9f}, Case{0.3f, 0.6f, 0.8f}, Case{0.1f, 0.4f, 0.65f},
                       Case{0.005f, 0.2f, 0.5f}}) {
    Joystick({0, 0});
    world.RunSeconds(0.3);
    hero->transform().SetPosition(core::PlayerSpawnPoint::I(world)->T().Position());
    SetEnergyShare(c.share);
    Joystick({0, 1});
    world.RunSeconds(0.5);
    const float travelled = FlatTravel(1);
    EXPECT_NEAR(travelled, 4 * c.speed, 0.05f) << "energy share " << c.share;
    EXPECT_FLOAT_EQ(hero->walkSpeed, hero->CurrentSpeed() * c.speed) << "energy share " << c.share;
    EXPECT_FLOAT_EQ(AnimSpeed(), c.animation) << "energy share " << c.share;
  }
}

TEST_F(HeroPlay, AJumpLandsHimBackOnTheGroundHeldOrTapped) {
  struct Case {
    const char* name;
    bool held;
  };
  for (const Case c : {Case{"held", true}, Case{"tapped", false}}) {
    const Vec3 start = Position();
    if (c.held)
      Hold(Action::kJump, true);
    else
      Tap(Action::kJump);
    float top = start.y;
    bool fell = false;
    for (int i = 0; i < 120; ++i) {
      world.Step();
      top = std::max(top, Position().y);
      fell = fell || hero->Mode() == engine::MoverMode::Falling;
      if (fell && AnimState() == int(Anim::Fall)) fell = true;
    }
    Hold(Action::kJump, false);
    world.RunFrames(2);
    EXPECT_TRUE(fell) << c.name;
    EXPECT_GT(top - start.y, 1.0f) << c.name;
    EXPECT_EQ(hero->Mode(), engine::MoverMode::Walking) << c.name;
    EXPECT_NEAR(Position().y, start.y, 0.03f) << c.name;
    EXPECT_EQ(AnimState(), int(Anim::Idle)) << c.name << ": landed standing";
  }
}

TEST_F(HeroPlay, WalkingOffTheWallWalkHeFallsAndLandsOnTheGround) {
  // On the walk, clear of the stairs and the gate, a step from its inner edge.
  hero->transform().SetPosition({-22, 5, 1.2f});
  world.RunFrames(5);
  ASSERT_EQ(hero->Mode(), engine::MoverMode::Walking);
  ASSERT_NEAR(Position().y, 5, 0.05f);
  Joystick({0, 1});
  bool fell = false;
  for (int i = 0; i < 30; ++i) {
    world.Step();
    if (hero->Mode() == engine::MoverMode::Falling) {
      fell = true;
      EXPECT_EQ(AnimState(), int(Anim::Fall));
      break;
    }
  }
  EXPECT_TRUE(fell);
  Joystick({0, 0});
  world.RunSeconds(2);
  EXPECT_EQ(hero->Mode(), engine::MoverMode::Walking);
  EXPECT_NEAR(Position().y, 0, 0.05f);
  EXPECT_GT(Position().z, 2.0f) << "inside the wall";
  EXPECT_EQ(AnimState(), int(Anim::Idle));
}

}  // namespace

namespace {

class HeroRides : public herotest::HeroTown {};

// Over a thing of the "Ground" layer just below him he becomes its child, so
// he moves with it; off it he is nobody's child again.
TEST_F(HeroRides, HeRidesTheGroundJustBelowHimAndNothingElse) {
  const engine::Vec3 at{6, 20, 40};
  engine::GameObject* raft = world.CreateObject("Raft");
  raft->SetLayer(world.LayerByName("Ground"));
  raft->transform.SetPosition({at.x, at.y - 0.1f, at.z});
  raft->AddComponent<engine::BoxCollider>()->size = {2, 0.1f, 2};
  hero->transform().SetPosition(at);
  world.System<engine::Physics>().SyncTransforms();
  hero->SetParentToMovingObjects();
  EXPECT_EQ(hero->gameObject().Parent(), raft);
  EXPECT_NEAR(engine::FlatDistance(hero->transform().Position(), at), 0, 1e-4f) << "he keeps his place";
  hero->transform().SetPosition({at.x, at.y + 10, at.z});
  world.System<engine::Physics>().SyncTransforms();
  hero->SetParentToMovingObjects();
  EXPECT_EQ(hero->gameObject().Parent(), nullptr);
}

TEST_F(HeroRides, AnotherCameraIsRefused) { EXPECT_THROW(hero->SetCamera(nullptr), std::logic_error); }

}  // namespace

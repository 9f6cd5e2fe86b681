// The hero's two deaths in the default town: his combat record falling in
// battle loses it; his health running out fades him back to the spawn point.
// Either way, a dead hero is not moved or turned by the input.

#include <gtest/gtest.h>

#include <optional>

#include "core/bus/handler.h"
#include "core/bus/message_bus.h"
#include "core/flow/main_game_controller.h"
#include "core/flow/mode_changer.h"
#include "core/flow/universal_methods.h"
#include "core/markers/scene_markers.h"
#include "core/saves/saves_manager.h"
#include "engine/physics/collider.h"
#include "engine/binding/registry.h"
#include "hero_town.h"
#include "screens/window_context.h"
#include "war/waves/new_wave_spawner.h"

namespace {

using engine::Vec3;
using herotest::Anim;
using herotest::State;
using Action = hero::InputService::Action;

/// When the fade was asked for; the town's own fade screen runs the action.
struct Fade : core::Handles<core::StartFadeOutCommand> {
  std::vector<double> times;
  engine::World* world = nullptr;
  void Handle(const core::StartFadeOutCommand&) override { times.push_back(world->Clock().time); }
};

class HeroDeath : public herotest::HeroTown {
 protected:
  battle::Defender* Record() { return hero->gameObject().GetComponent<battle::Defender>(); }
  /// Runs until the test holds; the time it held, or nothing.
  std::optional<double> TimeWhen(const std::function<bool()>& test, double seconds) {
    if (!RunUntil(test, seconds)) return std::nullopt;
    return world.Clock().time;
  }
};

// Whichever way he died, the joystick and a camera drag leave him where and
// as he lies (a dead hero used to go on walking and turning).
TEST_F(HeroDeath, ADeadHeroIsNeitherMovedNorTurnedByTheInput) {
  Joystick({1, 0});
  world.RunSeconds(0.5);
  ASSERT_EQ(hero->CurrentState(), State::WALK);
  Vitals().DecreaseHealth(float(Vitals().MaxHealth()));
  ASSERT_TRUE(RunUntil([&] { return hero->CurrentState() == State::DEATH; }, 1)) << "the vitals' death reached him";
  EXPECT_EQ(AnimState(), int(Anim::Dead));
  world.RunFrames(2);
  const Vec3 lying = Position();
  const engine::Quat facing = hero->transform().Rotation();
  Joystick({-1, 1});
  Tap(Action::kRun);
  Tap(Action::kJump);
  for (int i = 0; i < 60; ++i) {
    Input().AddDrag({30, 5});
    world.Step();
  }
  EXPECT_LT(glm::length(Position() - lying), 1e-4f);
  EXPECT_LT(1 - std::fabs(glm::dot(facing, hero->transform().Rotation())), 1e-6f);
  EXPECT_EQ(hero->CurrentState(), State::DEATH);
  EXPECT_FALSE(hero->IsSpeeding()) << "no run toggle while dead";
  EXPECT_TRUE(hero->Enabled()) << "this death leaves the controller on";
}

TEST_F(HeroDeath, OutOfHealthHeIsFadedBackToTheSpawnPointWithFullHealthAndEnergy) {
  Fade fade;
  fade.world = &world;
  core::MessageBus::Of(world).RegisterHandler(fade);
  Joystick({0, 1});
  world.RunSeconds(1);
  Joystick({0, 0});
  SetEnergyShare(0.3f);
  Vitals().DecreaseHealth(float(Vitals().MaxHealth()));
  const auto died = TimeWhen([&] { return hero->CurrentState() == State::DEATH; }, 1);
  ASSERT_TRUE(died);
  ASSERT_TRUE(RunUntil([&] { return !fade.times.empty(); }, 3));
  EXPECT_NEAR(fade.times[0] - *died, 2, 0.05);
  // Stood up while the screen is black: the darkening clip, then a moment.
  const auto* screen = dynamic_cast<const screens::BaseWindowContext*>(
      world.System<engine::BindingRegistry>().Find("FadeOutContext"));
  ASSERT_NE(screen, nullptr);
  const auto stood = TimeWhen([&] { return hero->CurrentState() != State::DEATH; }, 2);
  ASSERT_TRUE(stood);
  EXPECT_NEAR(*stood - fade.times[0], 0.6, 0.05);
  EXPECT_STREQ(screen->StateName(), "closing") << "stood up in the frame the screen began to fade back";
  world.RunFrames(2);
  EXPECT_LT(engine::FlatDistance(Position(), core::PlayerSpawnPoint::I(world)->T().Position()), 0.01f);
  EXPECT_FLOAT_EQ(Vitals().Health().Get(), float(Vitals().MaxHealth()));
  EXPECT_NEAR(Vitals().Energy().Get(), float(Vitals().MaxEnergy()), 0.01f) << "full, less two frames of standing";
  EXPECT_EQ(hero->CurrentState(), State::IDLE);
  EXPECT_EQ(AnimState(), int(Anim::Idle));
  EXPECT_EQ(defeat.opened.size(), 0u) << "this death does not lose the battle";
  core::MessageBus::Of(world).UnregisterHandler(fade);
}

// His health running out in war is not his record's fall: he is faded back
// to the spawn point as in peace, and the war goes on with its can-win flag.
TEST_F(HeroDeath, OutOfHealthInWarHeIsFadedBackAndTheWarGoesOn) {
  auto& day = core::MainGameController::Of(world);
  core::SavesManager::I(world)->LoadGame(0);
  world.RunSeconds(0.5);
  day.NextMode();
  ASSERT_TRUE(RunUntil([&] { return day.TimePassed() > core::MainGameController::kMinPrepareBeforeSkip; }, 25));
  day.NextMode();
  ASSERT_TRUE(RunUntil([&] { return day.GameMode.Get() == core::GameMode::War; }, 1));
  world.RunSeconds(1.5);  // the war's own fade brings him to the spawn point first
  Joystick({0, 1});
  world.RunSeconds(1.5);
  Joystick({0, 0});
  const Vec3 spawn = core::PlayerSpawnPoint::I(world)->T().Position();
  ASSERT_GT(engine::FlatDistance(Position(), spawn), 1.0f) << "he walked away";
  ASSERT_TRUE(CanWinFlag());

  Vitals().DecreaseHealth(float(Vitals().MaxHealth()));
  ASSERT_TRUE(RunUntil([&] { return hero->CurrentState() == State::DEATH; }, 1));
  EXPECT_TRUE(CanWinFlag()) << "the battle is not lost by this death";
  EXPECT_FALSE(Record()->IsDead()) << "his combat record stands";
  ASSERT_TRUE(RunUntil([&] { return hero->CurrentState() != State::DEATH; }, 4)) << "stood up after the fade";
  world.RunFrames(2);
  EXPECT_LT(engine::FlatDistance(Position(), spawn), 0.01f);
  EXPECT_FLOAT_EQ(Vitals().Health().Get(), float(Vitals().MaxHealth()));
  EXPECT_EQ(hero->CurrentState(), State::IDLE);

  world.RunSeconds(3);
  EXPECT_EQ(day.GameMode.Get(), core::GameMode::War) << "the war goes on";
  EXPECT_TRUE(CanWinFlag());
  EXPECT_TRUE(defeat.opened.empty());
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

// In war his record's fall is the hero's Die: the battle can no longer be won
// from that moment, the defeat window (case 1) opens 2 s later, and the
// replay stands him up again at the spawn point.
TEST_F(HeroDeath, FallingInWarLosesTheBattleAndTheReplayStandsHimUp) {
  auto* switcher = core::ModeChanger::I(world);
  ASSERT_NE(switcher, nullptr);
  switcher->SetMode(int(core::ModeChanger::Modes::WAR));
  world.RunSeconds(0.5);
  // Killed at the top of a jump: he lies on the ground below.
  Tap(Action::kJump);
  ASSERT_TRUE(RunUntil([&] { return hero->Mode() == engine::MoverMode::Falling && hero->Velocity().y <= 0; }, 2));
  ASSERT_GT(Position().y, 0.8f);
  ASSERT_TRUE(CanWinFlag());
  const double fell = world.Clock().time;
  Record()->GetDamage(100000);
  EXPECT_FALSE(CanWinFlag()) << "at once";
  EXPECT_EQ(hero->CurrentState(), State::DEATH);
  EXPECT_EQ(AnimState(), int(Anim::Dead));
  EXPECT_FALSE(hero->Enabled());
  EXPECT_TRUE(hero->gameObject().GetComponent<engine::CapsuleCollider>()->IsTrigger());
  EXPECT_NEAR(Position().y, 0.1f, 0.05f) << "on the paving below";
  const Vec3 lying = Position();
  Joystick({0, 1});
  world.RunSeconds(1.9);
  EXPECT_TRUE(defeat.opened.empty());
  world.RunSeconds(0.2);
  ASSERT_EQ(defeat.opened.size(), 1u);
  EXPECT_NEAR(defeat.opened[0].first - fell, 2, 1.0 / 60 + 1e-6);
  EXPECT_EQ(defeat.opened[0].second, 1) << "the hero fell";
  EXPECT_LT(glm::length(Position() - lying), 1e-4f) << "the dead hero does not walk";

  Joystick({0, 0});
  auto* spawner = world.Instance<war::NewWaveSpawner>();
  ASSERT_NE(spawner, nullptr);
  spawner->RessurectMainChar();
  EXPECT_TRUE(hero->Enabled());
  EXPECT_FALSE(hero->gameObject().GetComponent<engine::CapsuleCollider>()->IsTrigger());
  EXPECT_FALSE(Record()->IsDead());
  EXPECT_FLOAT_EQ(Record()->GetCurHP(), Record()->GetCurMaxHP());
  EXPECT_EQ(hero->CurrentState(), State::IDLE);
  EXPECT_LT(engine::FlatDistance(Position(), core::PlayerSpawnPoint::I(world)->T().Position()), 0.01f);
  Joystick({0, 1});
  EXPECT_GT(FlatTravel(1), 3.0f) << "and he walks again";
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

// Killed where the ray down finds no ground, he lies where he fell; the
// world's origin is no place to put him. The replay stands him up at the
// spawn point as after any other fall.
TEST_F(HeroDeath, KilledWhereNoGroundIsBelowHeKeepsHisPlace) {
  auto* switcher = core::ModeChanger::I(world);
  auto* ground = core::UniversalMethods::I(world);
  auto* spawner = world.Instance<war::NewWaveSpawner>();
  ASSERT_NE(switcher, nullptr);
  ASSERT_NE(ground, nullptr);
  ASSERT_NE(spawner, nullptr);
  switcher->SetMode(int(core::ModeChanger::Modes::WAR));
  Joystick({1, 1});
  world.RunSeconds(1.5);
  Joystick({0, 0});
  world.RunSeconds(0.5);
  const Vec3 spawn = core::PlayerSpawnPoint::I(world)->T().Position();
  const Vec3 there = Position();
  ASSERT_GT(engine::FlatDistance(there, spawn), 3.0f) << "he walked away from the spawn point";
  ASSERT_GT(glm::length(there), 3.0f) << "and is not at the origin";

  const engine::LayerMask groundLayer = ground->_groundLayer;
  ground->_groundLayer = 0;  // nothing below him counts as ground
  Record()->GetDamage(100000);
  ground->_groundLayer = groundLayer;
  ASSERT_EQ(hero->CurrentState(), State::DEATH);
  EXPECT_LT(glm::length(Position() - there), 1e-4f) << "where he fell, not at (0, 0, 0)";
  world.RunSeconds(2.1);
  ASSERT_EQ(defeat.opened.size(), 1u);
  EXPECT_EQ(defeat.opened[0].second, 1) << "the hero fell";
  EXPECT_LT(glm::length(Position() - there), 1e-4f) << "he lies there until the replay";

  spawner->RestartFromPrepareMode();
  EXPECT_LT(engine::FlatDistance(Position(), spawn), 0.01f) << "the replay stands him up at the spawn point";
  EXPECT_EQ(hero->CurrentState(), State::IDLE);
  EXPECT_TRUE(hero->Enabled());
  ASSERT_TRUE(RunUntil([&] { return !spawner->Replaying(); }, 5));
  EXPECT_EQ(core::ModeChanger::CurrentMode(world), core::ModeChanger::Modes::PREPARE);
  EXPECT_LT(engine::FlatDistance(Position(), spawn), 0.05f) << "and stays there behind the loading overlay";
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

}  // namespace

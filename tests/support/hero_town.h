#pragma once
// The default town with its hero, for scenario tests that play him: the
// town loaded as the game loads it, the hero found through his Ref, the
// joystick and buttons held or tapped through the engine's input as a
// player (or a script) would, and the energy set to a share of its maximum.

#include <gtest/gtest.h>

#include "core/flow/main_game_controller.h"
#include "core/health/player_health_controller.h"
#include "engine/input/input.h"
#include "engine/mover/character_mover.h"
#include "engine/presentation/animator.h"
#include "hero/character_controller.h"
#include "hero/input_service.h"
#include "war_fixtures.h"

namespace herotest {

using Hero = hero::CharacterController;
using State = hero::CharacterController::ActionState;
using Anim = hero::CharacterController::PlayerAnimState;

class HeroTown : public wartest::WarWorld {
 protected:
  void SetUp() override {
    LoadTown();
    hero = Hero::Ref(world);
    ASSERT_NE(hero, nullptr);
    Settle();
  }

  engine::Input& Input() { return world.System<engine::Input>(); }
  void Joystick(engine::Vec2 v) { Input().SetJoystick(v); }
  void Tap(hero::InputService::Action a) { Input().TapButton(a); }
  void Hold(hero::InputService::Action a, bool held) { Input().SetButton(a, held); }
  core::PlayerHealthController& Vitals() { return core::PlayerHealthController::Of(world); }
  /// The energy at that share of its maximum.
  void SetEnergyShare(float share) {
    auto& v = Vitals();
    v.DecreaseEnergy(v.Energy().Get());
    v.AddEnergy(share * float(v.MaxEnergy()), false);
  }
  engine::Vec3 Position() const { return hero->transform().Position(); }
  int AnimState() const { return hero->_animator->GetInteger(Hero::kAnimState); }
  float AnimSpeed() const { return hero->_animator->GetFloat(Hero::kSpeedMultiplier); }
  /// Ground distance covered in that many seconds.
  float FlatTravel(double seconds) {
    const engine::Vec3 a = Position();
    world.RunSeconds(seconds);
    return engine::FlatDistance(a, Position());
  }

  Hero* hero = nullptr;
};

}  // namespace herotest

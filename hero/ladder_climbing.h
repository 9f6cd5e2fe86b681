#pragma once
// The hero's ladder climbing, kept apart from the controller so it can be
// built and tested on a bare mover.
//
// A climb press near a ladder grabs it: the hero glides onto the ladder's
// path in `grabbingTime`, then the joystick's y moves him up and down it at
// `climbingSpeed`; past either end of the path, or when the climb button is
// released, he glides off (to the ladder's top or bottom point, or where he
// is) and falls back into normal movement.
//
// The mover runs the climb in its custom mode kLadderMode. The controller
// hands over its settings, asks Velocity() for the custom mode's velocity on
// every physics step and Rotation() for the turn while gliding on or off, and
// calls OnLeft() when the mover leaves the custom mode.
//
// The ladder is held by handle: one that is destroyed or switched off during
// the climb lets the hero go at the next step.

#include <optional>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/mover/character_mover.h"
#include "engine/physics/layers.h"

namespace core {
class AudioManager;
}  // namespace core

namespace engine {
class Animator;
}  // namespace engine

namespace hero {

class Ladder;

/// The mover's custom mode of a climb.
inline constexpr int kLadderMode = 1;

enum class ClimbingState { None = 0, Grabbing = 1, Grabbed = 2, Releasing = 3 };

class LadderClimbing {
 public:
  /// The controller's settings, copied in when the hero is created.
  struct Settings {
    float climbingSpeed = 5;       ///< Along the ladder at full deflection. Metres a second.
    float grabbingTime = 0.25f;    ///< Of the glide onto or off the ladder. Seconds.
    engine::LayerMask ladderMask = 0;  ///< Layers of the ladders' volumes.
  };

  LadderClimbing() = default;
  /// The mover it climbs with and the animator it drives ("climb_multiplier").
  void Attach(engine::CharacterMover& mover, engine::Handle<engine::Animator> animator) {
    mover_ = &mover;
    animator_ = animator;
  }
  Settings settings;

  /// A ladder is in reach of the hero's capsule (remembered as the active one).
  bool CanClimb();
  /// Grabs the ladder in reach, if any, unless already climbing.
  void Climb();
  /// Lets go where he is; only once he holds the ladder.
  void StopClimbing();
  /// Off the ladder at once, falling (death, respawn, a ladder that went away).
  void LetGo();
  /// The mover is in the ladder's custom mode.
  bool IsClimbing() const {
    return mover_ && mover_->Mode() == engine::MoverMode::Custom && mover_->CustomMode() == kLadderMode;
  }
  /// The custom mode's velocity for a step of dt with that joystick.
  engine::Vec3 Velocity(engine::Vec2 joystick, float dt);
  /// The hero's rotation while gliding on or off; nothing once he holds on.
  std::optional<engine::Quat> Rotation() const;
  /// The mover left the custom mode.
  void OnLeft();
  ClimbingState State() const { return state_; }
  /// How far past an end of the path he was at the last look (see Ladder::ClosestPoint).
  float PathPosition() const { return pathPosition_; }
  /// The ladder of the last successful CanClimb, if it is still there to hold.
  Ladder* Active() const;

 private:
  engine::CharacterMover* mover_ = nullptr;  // the component that owns this, so never stale
  engine::Handle<engine::Animator> animator_;
  void StartGlide(ClimbingState state, const engine::Vec3& to, const engine::Quat& toRotation);
  void SetClimbMultiplier(float f);
  core::AudioManager* Audio() const;

  engine::Handle<Ladder> active_;
  ClimbingState state_ = ClimbingState::None;
  float pathPosition_ = 0;
  engine::Vec3 startPosition_{0}, targetPosition_{0};
  engine::Quat startRotation_{1, 0, 0, 0}, targetRotation_{1, 0, 0, 0};
  float time_ = 0;             // seconds into the glide
  float climbMultiplier_ = -1;  // last "climb_multiplier" written; set only on change
};

}  // namespace hero

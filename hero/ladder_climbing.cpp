/*
 * Runs a climb as a state machine that Velocity() advances: a timed glide onto the path, the hold,
 * then a timed glide off that ends in falling. One set of start and target poses and one clock
 * serve both glides, and Rotation() reads the same clock, so the turn keeps pace with the
 * movement. The ladder is fetched through its handle again at each step, and losing it ends the
 * climb from any state.
 */
#include "hero/ladder_climbing.h"

#include <algorithm>
#include <cmath>

#include "core/sound/audio_manager.h"
#include "engine/object.h"
#include "engine/physics/physics.h"
#include "engine/presentation/animator.h"
#include "engine/world.h"
#include "hero/character_controller.h"
#include "hero/ladder.h"

namespace hero {

namespace {
constexpr float kPastEnd = 0.05f;       // this far past an end of the path he lets go there
constexpr float kJoystickDead = 0.01f;  // a smaller deflection is no push
}  // namespace

core::AudioManager* LadderClimbing::Audio() const { return mover_ ? core::AudioManager::I(mover_->world()) : nullptr; }

Ladder* LadderClimbing::Active() const {
  Ladder* l = active_.Get();
  return l && l->Usable() ? l : nullptr;
}

bool LadderClimbing::CanClimb() {
  if (!mover_ || mover_->IsCrouching()) return false;
  // The capsule stands on the feet: with radius 0.3 and height 1.8 its end spheres are centred 0.3
  // and 1.5 up. A height under twice the radius puts both centres at the same point, a sphere,
  // instead of crossing them over.
  const float r = std::max(mover_->radius, 0.01f);
  const engine::Vec3 feet = mover_->transform().Position();
  const auto hits = mover_->world().System<engine::Physics>().OverlapCapsule(
      feet + engine::Vec3(0, r, 0), feet + engine::Vec3(0, std::max(mover_->height - r, r), 0), r, settings.ladderMask,
      engine::QueryTriggers::Collide);
  if (hits.empty()) return false;
  // A ladder that is switched off is no ladder to hold.
  Ladder* ladder = hits.front()->gameObject().GetComponent<Ladder>();
  active_ = ladder && ladder->Usable() ? ladder : nullptr;
  return active_.Get() != nullptr;
}

void LadderClimbing::Climb() {
  if (IsClimbing() || !CanClimb()) return;
  Ladder* ladder = active_.Get();
  const engine::Transform& t = mover_->transform();
  const Ladder::PathPoint on = ladder->ClosestPoint(t.Position());
  pathPosition_ = on.past;
  // The mode change stops any jump, lets go of the ground and plays the grab.
  mover_->SetMode(engine::MoverMode::Custom, kLadderMode);
  state_ = ClimbingState::Grabbing;
  time_ = 0;
  startPosition_ = t.Position();
  targetPosition_ = on.point;
  startRotation_ = t.Rotation();
  // The ladder's full rotation, so he leans with it while he climbs; the glides off turn him
  // upright again.
  targetRotation_ = ladder->transform().Rotation();
}

void LadderClimbing::StopClimbing() {
  // A release during the glide onto the ladder is ignored, and so is a second one while he is
  // already gliding off, which would restart the clock.
  if (!IsClimbing() || state_ != ClimbingState::Grabbed) return;
  Ladder* ladder = Active();
  if (!ladder) {
    LetGo();
    return;
  }
  const engine::Transform& t = mover_->transform();
  // The target is the place he is at, so this glide only turns him to the bottom facing and holds
  // him there for `grabbingTime` before he falls.
  StartGlide(ClimbingState::Releasing, t.Position(), ladder->BottomRotation());
  if (auto* audio = Audio()) audio->LadderClimbStop();
}

// Also works when he is not climbing: the mode is then left alone, so a walking hero is not made
// to fall, and the state is cleared here because no OnLeft() follows.
void LadderClimbing::LetGo() {
  active_.Reset();
  if (auto* audio = Audio()) audio->LadderClimbStop();
  // Leaving the custom mode comes back through OnLeft.
  if (IsClimbing()) mover_->SetMode(engine::MoverMode::Falling);
  state_ = ClimbingState::None;
  time_ = 0;
}

void LadderClimbing::OnLeft() {
  state_ = ClimbingState::None;
  time_ = 0;
}

void LadderClimbing::StartGlide(ClimbingState state, const engine::Vec3& to, const engine::Quat& toRotation) {
  const engine::Transform& t = mover_->transform();
  state_ = state;
  time_ = 0;
  startPosition_ = t.Position();
  startRotation_ = t.Rotation();
  targetPosition_ = to;
  targetRotation_ = toRotation;
}

void LadderClimbing::SetClimbMultiplier(float f) {
  // The stored value starts at -1, which neither 0 nor 1 equals, so the first call gets through.
  if (f == climbMultiplier_) return;
  climbMultiplier_ = f;
  if (auto* a = animator_.Get()) a->SetFloat(CharacterController::kClimbMultiplier, f);
}

engine::Vec3 LadderClimbing::Velocity(engine::Vec2 joystick, float dt) {
  // Written this way round to turn away NaN as well as 0; the glide divides by dt.
  if (!mover_ || !(dt > 0)) return engine::Vec3(0);
  Ladder* ladder = Active();
  // The ladder broke or was switched off under him: he falls.
  if (!ladder) {
    LetGo();
    return engine::Vec3(0);
  }
  const engine::Vec3 position = mover_->transform().Position();
  engine::Vec3 velocity(0);
  // The climb sound plays through every step that does not stop it (resting
  // on the rungs, passing an end, the end of the glide off).
  bool silent = false;
  switch (state_) {
    case ClimbingState::Grabbing:
    case ClimbingState::Releasing: {
      time_ += dt;
      const float glide = std::max(settings.grabbingTime, 1e-4f);
      if (time_ <= glide) {
        const float t = std::clamp(time_ / glide, 0.0f, 1.0f);
        // The speed that brings him to the glide's point by the end of this step, measured from
        // where he really is, so any drift is made up. With a glide of 0.25 and dt 0.05 the first
        // step aims a fifth of the way along.
        velocity = (glm::mix(startPosition_, targetPosition_, t) - position) / dt;
      } else {
        time_ = 0;
        if (state_ == ClimbingState::Grabbing) {
          state_ = ClimbingState::Grabbed;
        } else {
          if (auto* audio = Audio()) audio->LadderClimbStop();
          mover_->SetMode(engine::MoverMode::Falling);
          // Returns here because the sound step below would start the climb sound again.
          return engine::Vec3(0);
        }
      }
      break;
    }
    case ClimbingState::Grabbed: {
      const Ladder::PathPoint on = ladder->ClosestPoint(position);
      pathPosition_ = on.past;
      // `past` is 0 all along the path, so this only triggers beyond an end: 0.06 leaves at the
      // top, -0.06 at the bottom, and 0.03 still counts as holding on. The glide itself starts
      // moving him at the next step.
      if (std::fabs(on.past) >= kPastEnd) {
        if (on.past > 0)
          StartGlide(ClimbingState::Releasing, ladder->TopPosition(), ladder->TopRotation());
        else
          StartGlide(ClimbingState::Releasing, ladder->BottomPosition(), ladder->BottomRotation());
        silent = true;
      } else if (glm::length(joystick) > kJoystickDead) {
        SetClimbMultiplier(1);
        velocity = ladder->Up() * joystick.y * settings.climbingSpeed;
      } else {
        SetClimbMultiplier(0);
        silent = true;
      }
      break;
    }
    case ClimbingState::None:
      break;
  }
  if (auto* audio = Audio()) {
    if (silent)
      audio->LadderClimbStop();
    else if (!audio->IsClimbingAudio())
      audio->LadderClimbStart();
  }
  return velocity;
}

std::optional<engine::Quat> LadderClimbing::Rotation() const {
  if (state_ != ClimbingState::Grabbing && state_ != ClimbingState::Releasing) return std::nullopt;
  // Uses the same lower limit on the glide time as Velocity(), which advances `time_`.
  const float t = std::clamp(time_ / std::max(settings.grabbingTime, 1e-4f), 0.0f, 1.0f);
  return glm::slerp(startRotation_, targetRotation_, t);
}

}  // namespace hero

/*
 * Turns the player's input into the hero's movement, action state and animation, and spends his
 * energy as he acts. Each frame OnFrame first reads the joystick and buttons through HandleInput,
 * then charges energy and derives walkSpeed and the animation pace from the energy band. The mover
 * pulls direction, rotation and ladder velocity through the overridden hooks, and reports its mode
 * changes back so that the animation follows them. _currentState is shared by all of this: it
 * gates input, turning and climbing, and SetState announces its changes. OnCreated has to run
 * first, because the input service and the base speeds are set up there.
 */
#include "hero/character_controller.h"

#include <algorithm>
#include <stdexcept>

#include <glm/gtx/quaternion.hpp>

#include "core/bus/message_bus.h"
#include "core/config/game_data.h"
#include "core/flow/main_game_controller.h"
#include "core/markers/scene_markers.h"
#include "core/partners.h"
#include "core/sound/audio_manager.h"
#include "core/state/player_state_controller.h"
#include "defence/char_attack_controller.h"
#include "engine/object.h"
#include "engine/physics/physics.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/particles.h"
#include "engine/world.h"

namespace hero {

CASTLE_COMPONENT(CharacterController);

const std::string CharacterController::kAnimState = "anim_state";
const std::string CharacterController::kSpeedMultiplier = "speed_multiplier";
const std::string CharacterController::kClimbMultiplier = "climb_multiplier";
const std::string CharacterController::kIdleTrigger = "IdleTrigger";
const std::string CharacterController::kJumpOnHorseTrigger = "JumpOnHorseTrigger";

void CharacterController::Fields(engine::FieldList<CharacterController>& f) {
  using C = CharacterController;
  BaseFields(f);
  f("climbingSpeed", &C::climbingSpeed)("grabbingTime", &C::grabbingTime)("ladderMask", &C::ladderMask)(
      "_animator", &C::_animator)("_energyRestoreParticle", &C::_energyRestoreParticle)(
      "_beanCollectParticle", &C::_beanCollectParticle)("_goldCollectParticle", &C::_goldCollectParticle)(
      "_gemCollectParticle", &C::_gemCollectParticle)("_switchItemParticle", &C::_switchItemParticle)(
      "_hitEnemyParticle", &C::_hitEnemyParticle)("_hotDogOnStick", &C::_hotDogOnStick)(
      "_hotDogInHand", &C::_hotDogInHand)("onHorse", &C::onHorse)("_groundLayers", &C::_groundLayers)(
      "InsideStables", &C::InsideStables)("_charRunCoef", &C::_charRunCoef)("_extremeHorseMode", &C::_extremeHorseMode)(
      "turnSpeed", &C::turnSpeed)("_attackIndices", &C::_attackIndices)("_attackAnimLength", &C::_attackAnimLength);
}

namespace {
// Speed and animation factors by energy band, ZERO to FULL.
constexpr float kBandSpeed[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
// Falls less steeply than the speed: in the lowest band he moves at 0.2 of his pace but animates
// at 0.5. Both tables need five entries, since OnFrame indexes them with 0 to 4.
constexpr float kBandAnimation[] = {0.5f, 0.65f, 0.8f, 0.9f, 1.0f};
constexpr float kHorseTiltReach = 0.25f;  // the ray down for the horse's tilt
constexpr float kMovingGroundReach = 0.1f;  // the ray down for the ground he rides

// Drops the height and scales the rest to length 1: (3, 5, 4) becomes (0.6, 0, 0.8). A nearly
// vertical vector gives zero instead of a division by almost nothing, and MovementInput relies on
// that zero to notice a camera looking straight down.
engine::Vec3 Flat(const engine::Vec3& v) {
  const engine::Vec3 f(v.x, 0, v.z);
  const float l = glm::length(f);
  return l > 1e-5f ? f / l : engine::Vec3(0);
}
}  // namespace

void CharacterController::OnCreated() {
  CharacterMover::OnCreated();
  input_ = InputService::Of(world());
  _charAttackController = gameObject().GetComponent<defence::CharAttackController>();
  _defender = gameObject().GetComponent<battle::Defender>();
  capsule_ = gameObject().GetComponent<engine::CapsuleCollider>();
  // Registered under both types, so that either lookup finds him; OnDestroyed has to clear both.
  world().SetInstance<CharacterController>(this);
  world().SetInstance<core::IPlayerCharacter>(this);
  climbing_.Attach(*this, _animator);
  climbing_.settings = {climbingSpeed, grabbingTime, ladderMask};
  _currentState = ActionState::IDLE;
  // The configured walk speed is saved here because OnFrame overwrites walkSpeed every frame.
  // Taken from there later, the base would already carry a band's factor.
  _originalSpeed = _currentSpeed = _horseWalkSpeed = walkSpeed;
  core::MessageBus::Of(world()).RegisterHandler(*this);
  // The state is already IDLE, so SetState returns without firing an event; this call is here for
  // the animator's value.
  SetIdleState();
}

void CharacterController::OnFirstFrame() {
  SetMode(engine::MoverMode::Walking);
  if (core::EnergyMonumentState(world()) <= 0) core::PlayerStateController::I(world()).SetBasicEnergyLevel();
}

void CharacterController::OnFrame() {
  // Comes first because it refreshes the frame's direction and may flip _isSpeeding, and both pick
  // the energy rate below.
  HandleInput();
  if (input_->IsTestKeyDown("T")) SetActionState(ActionRequest::SIT);
  if (_currentState == ActionState::DEATH) return;
  // A rider returns before the energy code: riding costs him nothing and the band does not slow
  // the horse.
  if (onHorse) {
    walkSpeed = std::max(_currentSpeed, 0.0f);
    return;
  }
  const auto& stats = core::GameData::Data(world()).EnergyStats;
  const auto* mode = stats.MultiplierFor(core::MainGameController::Of(world()).GameMode.Get());
  // Without a multiplier for the current game mode no energy is spent, and walkSpeed and the
  // animation pace keep their last values.
  if (!mode) return;
  const float dt = float(world().Clock().deltaTime);
  const bool moving = frameInput_.x != 0 || frameInput_.z != 0;
  // The direction is zero during a blow, so attacking costs the idle rate, as does standing still
  // with run switched on. With a rate of 2, a multiplier of 1.5 and a frame of 0.02 s, 0.06 is
  // spent.
  const float rate = moving ? (_isSpeeding ? stats.CharRunningEnergySpeed : stats.CharWalkingEnergySpeed)
                            : stats.CharIdleEnergySpeed;
  auto& vitals = core::PlayerHealthController::Of(world());
  vitals.DecreaseEnergy(rate * mode->Multiplier * dt);
  // Extra energy drains by plain seconds, whatever his pace or the game mode.
  vitals.DecreaseExtraEnergy(dt);
  const int band = std::clamp(int(vitals.EnergyLevel().Get()), 0, 4);
  // Scales the base speed and not walkSpeed itself, or the factor would compound frame after
  // frame. A base of 5 in band 2 gives 3.
  walkSpeed = _currentSpeed * kBandSpeed[band];
  SetSpeedMultiplier(kBandAnimation[band]);
}

void CharacterController::OnDestroyed() {
  core::MessageBus::Of(world()).UnregisterHandler(*this);
  world().ClearInstance<core::IPlayerCharacter>(this);
  world().ClearInstance<CharacterController>(this);
}

engine::Vec3 CharacterController::MovementInput() {
  engine::Vec2 j = input_->JoystickInput();
  // Zeroed before it is stored, so LastInput also reads zero while he attacks or lies dead.
  if (_currentState == ActionState::ATTACK || _currentState == ActionState::DEATH) j = engine::Vec2(0);
  _horInput = j.x;
  _verInput = j.y;
  if (j.x == 0 && j.y == 0) return engine::Vec3(0);
  // World axes serve as the fallback when there is no main camera.
  engine::Vec3 forward = engine::kForward, right = engine::kRight;
  if (auto* cam = core::MainCamera::I(world())) {
    const engine::Transform& t = cam->MainCamTransform();
    forward = Flat(t.Forward());
    right = Flat(t.Right());
    // Looking straight down: the camera's up is the ground's forward.
    if (forward == engine::Vec3(0)) forward = Flat(t.Rotation() * engine::kUp);
  }
  // Not normalised, so the deflection survives: a stick pushed halfway forward gives a vector of
  // length 0.5.
  return right * j.x + forward * j.y;
}

// Keeps the direction handed to the mover, so that UpdateRotation turns him toward the same one.
engine::Vec3 CharacterController::InputDirection() {
  stepInput_ = MovementInput();
  return stepInput_;
}

void CharacterController::HandleInput() {
  frameInput_ = MovementInput();
  const bool run = input_->IsRun();
  if (onHorse) {
    if (_currentState == ActionState::ATTACK || _currentState == ActionState::DEATH) return;
    if (run) _isSpeeding = !_isSpeeding;
    // On horseback the speed is set anew every frame, which overwrites the walking base.
    // SetBackWalkingSpeedAfterHorse restores it afterwards.
    _currentSpeed = _isSpeeding ? _horseRunSpeed : _horseWalkSpeed;
    if (input_->IsJumpDown()) Jump();
    if (input_->IsJumpUp()) StopJump();
    if (_extremeHorseMode) TiltToGround();
    return;
  }
  if (_currentState == ActionState::ATTACK || _currentState == ActionState::DEATH) return;
  // Toggled before the animation state is chosen, so a hero who sets off in this same frame
  // already gets the matching gait.
  if (run) ToggleRun();
  CharAnimStatePC(_verInput, _horInput);
  if (input_->IsJumpDown()) Jump();
  if (input_->IsJumpUp()) StopJump();
  if (input_->IsAttack()) Attack();
  if (input_->IsClimbDown()) Climb();
  if (input_->IsClimbUp()) StopClimbing();
}

void CharacterController::ToggleRun() {
  // The hero sets the pace himself through the walk speed: the mover's sprint
  // request stays off both ways, so its multiplier never scales walking.
  _isSpeeding = !_isSpeeding;
  SetSprint(false);
  // Computed from the original speed, so repeated toggles cannot drift: 3 with the default factor
  // of 2.2 runs at 6.6 and returns to exactly 3.
  _currentSpeed = _isSpeeding ? _originalSpeed * _charRunCoef : _originalSpeed;
  if (_currentState == ActionState::WALK) SetAnimState(_isSpeeding ? PlayerAnimState::Running : PlayerAnimState::Walk);
}

// Moves between standing and walking by the stick alone. A hero already walking gets no new
// request, so a Fall animation written in mid-stride is not overwritten. Pushing the stick also
// gets him up from a seat.
void CharacterController::CharAnimStatePC(float ver, float hor) {
  const ActionState s = _currentState;
  if (ver == 0 && hor == 0) {
    // While falling he keeps WALK even with the stick released; otherwise the idle request would
    // replace the Fall animation in the air.
    if ((s == ActionState::WALK || s == ActionState::SIT || s == ActionState::SIT_HORSE) &&
        Mode() != engine::MoverMode::Falling)
      SetActionState(ActionRequest::IDLE);
  } else if (s == ActionState::IDLE || s == ActionState::FIGHT_IDLE || s == ActionState::SIT ||
             s == ActionState::SIT_HORSE) {
    SetActionState(ActionRequest::WALK);
  }
}

void CharacterController::SetParentToMovingObjects() {
  auto& w = world();
  const int ground = w.LayerByName("Ground");
  engine::RaycastHit hit;
  engine::GameObject* below = nullptr;
  // The layer check comes first, as a negative index cannot be turned into a layer bit.
  if (ground >= 0 && w.System<engine::Physics>().Raycast(transform().Position(), -engine::kUp, &hit, kMovingGroundReach,
                                                         engine::LayerBit(ground), engine::QueryTriggers::Ignore))
    below = hit.gameObject();
  // The ray may meet his own collider, and an object cannot be its own parent.
  if (below == &gameObject()) below = nullptr;
  gameObject().SetParent(below, true);
}

void CharacterController::SetCamera(engine::GameObject*) { throw std::logic_error("Not implemented"); }

void CharacterController::TiltToGround() {
  engine::RaycastHit hit;
  auto& physics = world().System<engine::Physics>();
  if (!physics.Raycast(transform().Position(), -engine::kUp, &hit, kHorseTiltReach, _groundLayers,
                       engine::QueryTriggers::Ignore))
    return;
  const engine::Vec3 up = transform().Rotation() * engine::kUp;
  // The shortest turn from his up to the ground's normal, applied on the left because both vectors
  // are in world space. It corrects the tilt and leaves the heading largely alone.
  transform().SetRotation(glm::rotation(glm::normalize(up), glm::normalize(hit.normal)) * transform().Rotation());
}

engine::Quat CharacterController::UpdateRotation(const engine::Quat& current, const engine::Vec3& velocity, float dt) {
  if (IsClimbing()) return climbing_.Rotation().value_or(current);
  if (_currentState == ActionState::DEATH) return current;
  const engine::Vec3 dir(stepInput_.x, 0, stepInput_.z);
  // Without a direction there is nothing to face, and normalising a zero vector would give invalid
  // numbers.
  if (glm::length(dir) < 1e-4f) return current;
  // The default 720 degrees a second allows 14.4 degrees in a step of 0.02 s. The lower bound of
  // zero keeps a negative turnSpeed from turning him away.
  return engine::RotateTowards(current, engine::LookRotation(glm::normalize(dir)), std::max(turnSpeed, 0.0f) * dt);
}

void CharacterController::OnModeChanged(engine::MoverMode previous, int previousCustom) {
  CharacterMover::OnModeChanged(previous, previousCustom);
  auto* audio = core::AudioManager::I(world());
  if (Mode() == engine::MoverMode::Custom && CustomMode() == kLadderMode) {
    StopJump();
    // Ground hold stays off for the whole climb; the branch for leaving the ladder switches it
    // back on.
    SetGroundHold(false);
    SetAnimState(PlayerAnimState::Climb);
    if (audio) audio->LadderGrab();
  } else if (previousCustom == kLadderMode) {
    // Tested before the falling branches, so dropping off a ladder into a fall still ends the
    // climb and restores the ground hold.
    climbing_.OnLeft();
    SetAnimState(PlayerAnimState::Fall);
    SetGroundHold(true);
    if (audio) audio->LadderGrab();
  } else if (previous == engine::MoverMode::Falling) {
    // Landed. A dead hero who comes down keeps lying dead.
    if (onHorse || _currentState == ActionState::DEATH) return;
    // The action state did not change in the air, so it still tells which gait to resume; every
    // state but WALK lands in Idle.
    SetAnimState(_currentState == ActionState::WALK ? (_isSpeeding ? PlayerAnimState::Running : PlayerAnimState::Walk)
                                                    : PlayerAnimState::Idle);
  } else if (Mode() == engine::MoverMode::Falling) {
    // For a rider, leaving the ground is the horse's jump, so he keeps his seat instead of taking
    // the Fall animation.
    if (onHorse)
      SetActionState(ActionRequest::JUMP_ON_HORSE);
    else if (_currentState != ActionState::DEATH)
      SetAnimState(PlayerAnimState::Fall);
  }
}

engine::Vec3 CharacterController::CustomVelocity(int index, float dt) {
  if (index != kLadderMode) return engine::Vec3(0);
  // A dead hero climbs no further.
  const bool dead = _currentState == ActionState::DEATH;
  // Takes the raw joystick and not MovementInput, so climbing does not depend on where the camera
  // looks.
  return climbing_.Velocity(dead ? engine::Vec2(0) : input_->JoystickInput(), dt);
}

// --- Effects ---

void CharacterController::Replay(engine::ParticleSystem* p) {
  if (p) p->Restart();
}

void CharacterController::BeanCollectParticle() { Replay(_beanCollectParticle.Get()); }
void CharacterController::GoldCollectParticle() { Replay(_goldCollectParticle.Get()); }
void CharacterController::GemCollectParticle() { Replay(_gemCollectParticle.Get()); }
void CharacterController::SwitchItemParticle() {
  Replay(_switchItemParticle.Get());
  BeanCollectParticle();
}
void CharacterController::HitEnemyParticle() { Replay(_hitEnemyParticle.Get()); }
void CharacterController::RestoreEnergyParticleOn() {
  if (auto* o = _energyRestoreParticle.Get()) o->SetActive(true);
}
void CharacterController::RestoreEnergyParticleOff() {
  if (auto* o = _energyRestoreParticle.Get()) o->SetActive(false);
}

// --- Movement and animation ---

void CharacterController::StopMoving() { SetVelocity(engine::Vec3(0)); }

// Writes the animator alone; _currentState is left as it is, which lets falling and landing change
// the pose without a state change.
void CharacterController::SetAnimState(int state) {
  if (auto* a = _animator.Get()) a->SetInteger(kAnimState, state);
}

void CharacterController::SetState(ActionState s) {
  // Asking for the current state fires no event, so listeners hear real changes only.
  if (s == _currentState) return;
  const ActionState from = _currentState;
  // Death, a seat or a horse ends a blow: it neither lands nor stands him back on guard.
  if (from == ActionState::ATTACK) EndSwing();
  // Stored before the event, so a listener that reads CurrentState already sees the new state.
  _currentState = s;
  ActionStateChanged.Invoke(from, s);
}

void CharacterController::SetActionState(ActionRequest request) {
  // On a ladder the Climb animation must stay. SetIdleState and SetDeathState do not pass through
  // here, so he can still die while climbing.
  if (CustomMode() == kLadderMode) return;
  using A = PlayerAnimState;
  using R = ActionRequest;
  switch (request) {
    case R::IDLE: SetState(ActionState::IDLE); SetAnimState(A::Idle); break;
    case R::WALK: SetState(ActionState::WALK); SetAnimState(_isSpeeding ? A::Running : A::Walk); break;
    case R::SIT: SetState(ActionState::SIT); SetAnimState(A::Sit_Regular); break;
    case R::IDLE_TRIGGERED:
      SetState(ActionState::IDLE);
      SetAnimState(A::Idle);
      if (auto* a = _animator.Get()) a->SetTrigger(kIdleTrigger);
      break;
    case R::SIT_PREPARE_FOOD: SetState(ActionState::SIT); SetAnimState(A::Sit_PrepareFood); break;
    case R::SIT_EAT_FOOD: SetState(ActionState::SIT); SetAnimState(A::Sit_EatFood); break;
    case R::HORSE_IDLE: SetState(ActionState::SIT_HORSE); SetAnimState(A::Sit_HorseIdle); break;
    case R::HORSE_RIDE_SLOW: SetState(ActionState::SIT_HORSE); SetAnimState(A::Sit_HorseRide_slow); break;
    case R::HORSE_RIDE_FAST: SetState(ActionState::SIT_HORSE); SetAnimState(A::Sit_HorseRide_fast); break;
    case R::JUMP_ON_HORSE:
      SetState(ActionState::SIT_HORSE);
      // This row leaves "anim_state" at its last value and plays the jump through the trigger
      // alone.
      if (auto* a = _animator.Get()) a->SetTrigger(kJumpOnHorseTrigger);
      break;
    // Lying counts as SIT, so moving the stick gets him out of bed as it does from a seat.
    case R::LIE_ON_BED: SetState(ActionState::SIT); SetAnimState(A::Lye_On_Bed); break;
    default: break;  // a number outside the table changes nothing
  }
}

// Called every frame, but the animator is written only when the band's factor differs from the
// last one. The initial -1 matches no factor, so the first call gets through.
void CharacterController::SetSpeedMultiplier(float f) {
  if (f == speedMultiplier_) return;
  speedMultiplier_ = f;
  if (auto* a = _animator.Get()) a->SetFloat(kSpeedMultiplier, f);
}

void CharacterController::SetPrepareFoodAnim() {
  if (auto* o = _hotDogOnStick.Get()) o->SetActive(true);
  SetActionState(ActionRequest::SIT_PREPARE_FOOD);
}

void CharacterController::SetIdleState() {
  SetState(ActionState::IDLE);
  SetAnimState(PlayerAnimState::Idle);
}

// Sets state and animation directly, because the request table has no row for death.
void CharacterController::SetDeathState() {
  SetState(ActionState::DEATH);
  SetAnimState(PlayerAnimState::Dead);
}

// _isSpeeding carries over from the ride, so a hero who dismounts at a gallop goes on at running
// speed.
void CharacterController::SetBackWalkingSpeedAfterHorse() {
  _currentSpeed = _isSpeeding ? _originalSpeed * _charRunCoef : _originalSpeed;
}

void CharacterController::StartLookingForEnemies() {
  if (auto* c = _charAttackController.Get()) c->StartLookingForEnemies();
}

void CharacterController::StopLookingForEnemies() {
  if (auto* c = _charAttackController.Get()) c->StopLookingForEnemies();
}

}  // namespace hero

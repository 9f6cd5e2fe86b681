#include "hero/character_controller.h"

#include "core/bus/message_bus.h"
#include "defence/char_attack_controller.h"
#include "engine/object.h"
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

void CharacterController::OnCreated() {
  CharacterMover::OnCreated();
  _charAttackController = gameObject().GetComponent<defence::CharAttackController>();
  _defender = gameObject().GetComponent<battle::Defender>();
  world().SetInstance<CharacterController>(this);
  world().SetInstance<core::IPlayerCharacter>(this);
  climbing_.Attach(*this, _animator);
  climbing_.settings = {climbingSpeed, grabbingTime, ladderMask};
  _currentState = ActionState::IDLE;
  _originalSpeed = _currentSpeed = _horseWalkSpeed = walkSpeed;
  core::MessageBus::Of(world()).RegisterHandler(*this);
  SetIdleState();
}

void CharacterController::OnFirstFrame() {}

void CharacterController::OnFrame() {}

void CharacterController::OnDestroyed() {
  core::MessageBus::Of(world()).UnregisterHandler(*this);
  world().ClearInstance<core::IPlayerCharacter>(this);
  world().ClearInstance<CharacterController>(this);
}

engine::Vec3 CharacterController::InputDirection() { return engine::Vec3(0); }

engine::Quat CharacterController::UpdateRotation(const engine::Quat& current, const engine::Vec3& velocity, float dt) {
  return current;
}

void CharacterController::OnModeChanged(engine::MoverMode previous, int previousCustom) {
  CharacterMover::OnModeChanged(previous, previousCustom);
}

engine::Vec3 CharacterController::CustomVelocity(int index, float dt) { return engine::Vec3(0); }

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

void CharacterController::SetAnimState(int state) {
  if (auto* a = _animator.Get()) a->SetInteger(kAnimState, state);
}

void CharacterController::SetState(ActionState s) {
  if (s == _currentState) return;
  const ActionState from = _currentState;
  _currentState = s;
  ActionStateChanged.Invoke(from, s);
}

void CharacterController::SetActionState(int state) {}

void CharacterController::SetPrepareFoodAnim() {
  if (auto* o = _hotDogOnStick.Get()) o->SetActive(true);
  SetActionState(4);
}

void CharacterController::SetIdleState() {
  SetState(ActionState::IDLE);
  SetAnimState(PlayerAnimState::Idle);
}

void CharacterController::SetDeathState() {
  SetState(ActionState::DEATH);
  SetAnimState(PlayerAnimState::Dead);
}

void CharacterController::SetBackWalkingSpeedAfterHorse() {
  _currentSpeed = _isSpeeding ? _originalSpeed * _charRunCoef : _originalSpeed;
}

void CharacterController::Attack() {}

void CharacterController::StartLookingForEnemies() {
  if (auto* c = _charAttackController.Get()) c->StartLookingForEnemies();
}

void CharacterController::StopLookingForEnemies() {
  if (auto* c = _charAttackController.Get()) c->StopLookingForEnemies();
}

void CharacterController::Die() {}
void CharacterController::RespawnAfterDeath() {}
void CharacterController::Respawn() {}
void CharacterController::SetFullHp() {
  if (auto* d = _defender.Get()) d->SetFullHP();
}
void CharacterController::Handle(const core::PlayerDiedEvent& e) {}
void CharacterController::JustEnteredDoor() {}

}  // namespace hero

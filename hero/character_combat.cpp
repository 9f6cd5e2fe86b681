// The hero's five-step melee combo: the press, the hit sound and the blow.

#include <algorithm>
#include <cstddef>

#include "battle/enemy_unit.h"
#include "core/partners.h"
#include "core/sound/audio_manager.h"
#include "engine/math.h"
#include "engine/storage.h"
#include "engine/world.h"
#include "hero/character_controller.h"
#include "hero/hero_attack.h"

namespace hero {

namespace {
constexpr double kSoundDelay = 0.4;   // seconds from the press to the hit or swing sound, every step
constexpr double kHitShare = 0.6;     // the blow lands at this share of the step's clip
constexpr float kWoundExperience = 30;  // a blow that wounds without killing
constexpr float kFlatEpsilon = 1e-5f;
}  // namespace

battle::EnemyUnit* CharacterController::Target() const {
  const auto* record = _defender.Get();
  return record ? record->CurrentTarget() : nullptr;
}

bool CharacterController::InReach(const battle::EnemyUnit* target) const {
  return target && engine::Distance(transform().Position(), target->transform().Position()) < kHitReach;
}

void CharacterController::Attack() {
  if (_currentState == ActionState::ATTACK || _currentState == ActionState::DEATH) return;
  if (Mode() == engine::MoverMode::Falling) return;
  if (climbing_.State() != ClimbingState::None) return;
  // A scene with short tables plays the steps it has; none, no blow.
  const int steps = int(std::min(_attackIndices.size(), _attackAnimLength.size()));
  if (steps == 0) return;
  if (_attackIndex >= steps) _attackIndex = 0;
  SetState(ActionState::ATTACK);
  _currentAttackIndex = _attackIndex;
  SetAnimState(_attackIndices[std::size_t(_attackIndex)]);
  StopRoutine(attackSound_);
  attackSound_ = StartRoutine(PlayAttackSound(), "PlayAttackSound");
  // The combo only ever moves on: no pause, death or new target starts it over.
  _attackIndex = (_attackIndex + 1) % steps;
  StopRoutine(attackEnd_);
  attackEnd_ = StartRoutine(EndAttack(), "EndAttack");
  RotateTowardsEnemy();
}

engine::Routine CharacterController::PlayAttackSound() {
  co_await engine::Wait(kSoundDelay);
  attackSound_ = {};
  auto* audio = core::AudioManager::I(world());
  if (!audio) co_return;
  if (InReach(Target()))
    audio->HitMeleeSound();
  else
    audio->HitMeleeAirSound();
}

engine::Routine CharacterController::EndAttack() {
  const double length = _attackAnimLength[std::size_t(_currentAttackIndex)];
  co_await engine::Wait(kHitShare * length);
  const float damage = 2.0f * float(HeroAttackValue(world()));
  if (battle::EnemyUnit* target = Target(); InReach(target)) {
    // Only a blow that hurts a living enemy earns anything: a blunt blow or one on a corpse does not.
    if (!target->IsDead() && damage > 0) {
      if (target->GetCurHP() > damage) {
        if (auto* xp = world().Instance<core::IExperienceReceiver>()) xp->AddXP(kWoundExperience);
      } else {
        target->GrantXP();
      }
    }
    if (target->LastHit(damage)) world().Prefs().Increment(kEnemiesKilledByYouKey);
    target->GetDamage(damage);
    HitEnemyParticle();
  }
  co_await engine::Wait((1 - kHitShare) * length);
  // This routine ends the blow itself: the state change below must not stop it.
  attackEnd_ = {};
  SetState(ActionState::FIGHT_IDLE);
  SetAnimState(PlayerAnimState::AttackIdle);
}

void CharacterController::RotateTowardsEnemy() {
  const battle::EnemyUnit* target = Target();
  if (!target) return;
  const engine::Vec3 d = target->transform().Position() - transform().Position();
  const engine::Vec3 flat(d.x, 0, d.z);
  const float length = glm::length(flat);
  // Standing on the same spot there is no direction to face.
  if (length < kFlatEpsilon) return;
  transform().SetRotation(engine::LookRotation(flat / length));
}

void CharacterController::EndSwing() {
  StopRoutine(attackSound_);
  StopRoutine(attackEnd_);
}

}  // namespace hero

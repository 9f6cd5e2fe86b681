#include "defence/soldier/new_archer_ai.h"

#include "core/seams.h"
#include "defence/soldier/archer_sounds.h"
#include "engine/world.h"

namespace defence {

CASTLE_COMPONENT(NewArcherAI);

using A = SoldierBase::Animations;

void NewArcherAI::OnCreated() {
  SoldierBase::OnCreated();
  minIdleTime = _minIdleTime;
  maxIdleTime = _maxIdleTime;
}

void NewArcherAI::OnFirstFrame() {
  _materialBlock = engine::PropertyBlock();
  if (const auto* animator = _animator.Get()) {
    _takeDamageAnimTime = animator->ClipLength("Take_Damage");
    _death1AnimTime = animator->ClipLength("Deth_1");
    _death2AnimTime = animator->ClipLength("Death_2");
  }
  if (auto* population = NewPopulationController::I(world())) population->AddArcher(*this);
}

void NewArcherAI::OnFrame() {
  if (Arrived()) ArrivedAtPlace();
}

void NewArcherAI::ArrivedAtPlace() {
  switch (_currentOrderState) {
    case OrderState::STAND_GUARD_ON_WALL:
    case OrderState::GUARD_CASTLE_DEFENCE_LINE:
    case OrderState::GUARD_PLACES:
      _curIdleType = IdleTypes::STAND;
      SetActionState(_curMode == core::WorldModes::WAR ? A::BATTLE_IDLE : A::IDLE_SHORT);
      if (_myDefendPlace) {
        _myDefendPlace->onPlace = true;
        FaceDirection(_myDefendPlace->dir);
      }
      break;
    case OrderState::PATROL_CITY:
      StartIdlePause(world().Rng().Range(_minIdleTime, _maxIdleTime));
      SetActionState(A::IDLE_SHORT);
      break;
    case OrderState::REST:
      if (Defender* record = Record()) record->SetFullHP();
      StartRestIdle();
      break;
    default:
      SetActionState(A::IDLE_SHORT);
      break;
  }
}

void NewArcherAI::Die() {
  if (_isDead) return;
  _isDead = true;
  StopAll();
  if (auto* sounds = GetComponent<ArcherSounds>()) sounds->DeathSound();
  if (auto* population = NewPopulationController::I(world())) population->RemoveArcher(*this);
  StartRoutine(DeathProcess(_bodyCollider.Get()), "DeathProcess");
}

}  // namespace defence

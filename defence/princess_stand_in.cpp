/*
 * Remembers the princess's position and rotation at creation and puts her back there, healed, if
 * she is dead when preparation is set.
 */
#include "defence/princess_stand_in.h"

#include "engine/world.h"

namespace defence {

CASTLE_COMPONENT(PrincessStandIn);

void PrincessStandIn::OnCreated() {
  place_ = transform().Position();
  facing_ = transform().Rotation();
}

void PrincessStandIn::DefenderDied(battle::Defender&) {
  // She lies where she fell; her record already released the enemies.
  world().GetLog().Info("the princess has fallen");
}

void PrincessStandIn::SetMode(int modeNum) {
  constexpr int kPrepare = 1;
  auto* record = GetComponent<battle::Defender>();
  // A living princess is neither moved nor healed, and other modes change nothing.
  if (modeNum != kPrepare || !record || !record->IsDead()) return;
  record->ClearCurrentEnemies();
  record->SetFullHP();
  if (auto* body = _bodyCollider.Get()) body->SetEnabled(true);
  transform().SetPositionAndRotation(place_, facing_);
}

}  // namespace defence

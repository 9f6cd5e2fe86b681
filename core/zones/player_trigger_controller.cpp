/*
 * Turns trigger contacts into hero enter and exit notifications, dropping those from other objects
 * or while the zone is closed. In each case the bound event fires before the virtual hook.
 */
#include "core/zones/player_trigger_controller.h"

#include "core/partners.h"
#include "engine/physics/collider.h"
#include "engine/reflect.h"

namespace core {

CASTLE_COMPONENT(PlayerTriggerController);

namespace {
bool IsHero(const engine::GameObject& o) { return o.GetComponent<IPlayerCharacter>() != nullptr; }
}  // namespace

void PlayerTriggerController::OnTriggerEnter(engine::Collider& other) {
  ColliderObjectEntered(other.gameObject());
}

void PlayerTriggerController::OnTriggerExit(engine::Collider& other) {
  ColliderObjectExited(other.gameObject());
}

void PlayerTriggerController::ColliderObjectEntered(engine::GameObject& other) {
  if (!zoneOpen_ || !IsHero(other)) return;
  PlayerEnter.Invoke();
  OnPlayerEntered();
}

void PlayerTriggerController::ColliderObjectExited(engine::GameObject& other) {
  if (!zoneOpen_ || !IsHero(other)) return;
  PlayerExit.Invoke();
  OnPlayerExited();
}

void PlayerTriggerController::SetZoneOpen(bool open) {
  // The flag changes before the collider, so on closing, any exit reported by the switch-off is
  // already ignored.
  zoneOpen_ = open;
  if (auto* own = GetComponent<engine::Collider>()) own->SetEnabled(open);
}

}  // namespace core

#include "core/zones/player_trigger_controller.h"

#include "core/seams.h"
#include "engine/reflect.h"

// Colliders come with the physics layer; until it is part of the build the
// zone is driven through ColliderObjectEntered/Exited alone.
#if __has_include("engine/physics/collider.h")
#include "engine/physics/collider.h"
#define CASTLE_HAVE_COLLIDERS 1
#endif

namespace core {

CASTLE_COMPONENT(PlayerTriggerController);

namespace {
bool IsHero(const engine::GameObject& o) { return o.GetComponent<IPlayerCharacter>() != nullptr; }
}  // namespace

void PlayerTriggerController::OnTriggerEnter([[maybe_unused]] engine::Collider& other) {
#ifdef CASTLE_HAVE_COLLIDERS
  ColliderObjectEntered(other.gameObject());
#endif
}

void PlayerTriggerController::OnTriggerExit([[maybe_unused]] engine::Collider& other) {
#ifdef CASTLE_HAVE_COLLIDERS
  ColliderObjectExited(other.gameObject());
#endif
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
  zoneOpen_ = open;
#ifdef CASTLE_HAVE_COLLIDERS
  if (auto* own = GetComponent<engine::Collider>()) own->SetEnabled(open);
#endif
}

}  // namespace core

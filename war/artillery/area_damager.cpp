/*
 * Switching the object on starts its countdown, and until that ends entering colliders are matched
 * by side and tag.
 */
#include "war/artillery/area_damager.h"

#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "engine/physics/collider.h"
#include "engine/world.h"

namespace war {

CASTLE_COMPONENT(AreaDamager);

void AreaDamager::OnEnabled() { StartRoutine(DisappearIn(), "DisappearIn"); }

engine::Routine AreaDamager::DisappearIn() {
  co_await engine::Wait(_destroyTime);
  // Switched off rather than destroyed, so enabling it again starts a new countdown.
  gameObject().SetActive(false);
}

void AreaDamager::OnTriggerEnter(engine::Collider& other) {
  engine::GameObject* parent = other.gameObject().Parent();
  if (!parent) return;
  // Drawn from the play stream before side and tag are checked, so even an unhurt collider with a
  // parent uses a number; moving this would shift later draws.
  const int damage = world().Rng().Range(_minDamage, _maxDamage);
  if (_side == SIDES::BAD && other.CompareTag(battle::kDefenderTag)) {
    if (auto* d = parent->GetComponent<battle::Defender>()) {
      d->GetDamage(damage);
      d->GetDamageAnimation();
    }
  } else if (_side == SIDES::GOOD && other.CompareTag(battle::kEnemyUnitTag)) {
    // Siege engines carry tagged colliders too, without a record: untouched.
    if (auto* e = parent->GetComponent<battle::EnemyUnit>()) e->GetDamage(float(damage));
  }
}

}  // namespace war

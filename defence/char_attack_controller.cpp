/*
 * Picks the enemy a defender fights by scanning around it on a repeating timer. A scan rebuilds
 * _nearbyEnemies, then keeps the current target or lets FindClosestTarget choose from that list.
 * The defender is looked up once in OnCreated; without it a scan still fills the list but sets no
 * target.
 */
#include "defence/char_attack_controller.h"

#include <algorithm>
#include <cmath>

#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "engine/physics/physics.h"
#include "engine/world.h"

namespace defence {

CASTLE_COMPONENT(CharAttackController);

namespace {
constexpr const char* kScanTimer = "FindNearbyEnemies";
constexpr double kFirstScanDelay = 0.1;
constexpr float kSeeHeight = 0.4f;     ///< Enemies above or below this are not seen. Metres.
constexpr float kKeepReach = 0.7f;     ///< A kept target this near is never swapped. Metres.
constexpr float kNoTarget = 100;       ///< Best distance before any candidate. Metres.
}  // namespace

void CharAttackController::OnCreated() { _defender = engine::Handle<battle::Defender>(GetComponent<battle::Defender>()); }

void CharAttackController::StartLookingForEnemies() {
  // Cancelling first makes a repeated call start over with the first delay and the current
  // _enemyUpdatesTime.
  CancelTimer(kScanTimer);
  StartTimer(kScanTimer, kFirstScanDelay, _enemyUpdatesTime, [this] { FindNearbyEnemies(); });
}

void CharAttackController::StopLookingForEnemies() { CancelTimer(kScanTimer); }

bool CharAttackController::IsLooking() const { return IsTimerRunning(kScanTimer); }

void CharAttackController::FindNearbyEnemies() {
  _nearbyEnemies.clear();
  battle::Defender* hero = _defender.Get();
  const engine::Vec3 here = transform().Position();
  auto& physics = world().System<engine::Physics>();
  for (engine::Collider* c : physics.OverlapSphere(here, _enemyDetectRadius, _enemyCollidersLayer)) {
    if (std::fabs(c->transform().Position().y - here.y) >= kSeeHeight) continue;
    // The enemy component is looked for on the collider's parent, so a collider without a parent
    // is skipped.
    engine::GameObject* parent = c->gameObject().Parent();
    if (auto* e = parent ? parent->GetComponent<battle::EnemyUnit>() : nullptr) _nearbyEnemies.emplace_back(e);
  }
  if (!hero) return;
  if (_nearbyEnemies.empty()) {
    hero->SetCurrentTarget(nullptr);
    return;
  }
  battle::EnemyUnit* kept = hero->CurrentTarget();
  const bool listed = kept && std::any_of(_nearbyEnemies.begin(), _nearbyEnemies.end(), [kept](const auto& h) { return h.Get() == kept; });
  // A listed target at 0.6 m stays even if another is nearer. At 1.5 m it stays only when it is
  // the sole entry; otherwise the closest is searched for.
  if (listed && (engine::Distance(kept->transform().Position(), here) <= kKeepReach || _nearbyEnemies.size() < 2)) return;
  FindClosestTarget();
}

void CharAttackController::FindClosestTarget() {
  battle::Defender* hero = _defender.Get();
  if (!hero) return;
  if (_nearbyEnemies.empty()) {
    hero->SetCurrentTarget(nullptr);
    return;
  }
  const engine::Vec3 here = transform().Position();
  // The first entry stands when it is alone, or when no candidate is nearer than kNoTarget.
  battle::EnemyUnit* best = _nearbyEnemies.front().Get();
  float bestDistance = kNoTarget;
  if (_nearbyEnemies.size() > 1) {
    for (const auto& h : _nearbyEnemies) {
      battle::EnemyUnit* e = h.Get();
      // A handle may have come up empty since the scan, so it is passed over.
      if (!e) continue;
      const float d = engine::Distance(e->transform().Position(), here);
      if (d < bestDistance) {
        bestDistance = d;
        best = e;
      }
    }
  }
  hero->SetCurrentTarget(best);
}

}  // namespace defence

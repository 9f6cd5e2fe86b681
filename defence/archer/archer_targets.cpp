/*
 * Chooses an archer's next shot from the enemy lists of up to three zones. The battle state
 * selects the rule, NearestEnemy supplies the candidates, and the result names a target, a lob or
 * nothing. ShotForHeight separately maps a height difference to a shot.
 */
#include "defence/archer/archer_targets.h"

#include <limits>

#include "battle/battle_zones.h"
#include "battle/enemy_unit.h"
#include "engine/random.h"

namespace defence {

ArcherShot ShotForHeight(float d) {
  // Both limits are exclusive: exactly 0.35 counts as UP and exactly -0.35 as DOWN.
  if (d < kLevelShotBand && d > -kLevelShotBand) return ArcherShot::FRONT;
  // Anything clearly above is an up shot, whatever the height, so that no
  // band is left without a shot.
  if (d > 0) return ArcherShot::UP;
  return ArcherShot::DOWN;
}

battle::EnemyUnit* NearestEnemy(const std::vector<engine::Handle<battle::EnemyUnit>>& enemies, const engine::Vec3& from) {
  battle::EnemyUnit* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const auto& h : enemies) {
    battle::EnemyUnit* e = h.Get();
    if (!e || e->gameObject().Destroyed()) continue;
    const float d = engine::Distance(e->transform().Position(), from);
    // The strict comparison keeps the earlier of two equal distances, and starting at infinity
    // lets the first live enemy at a finite distance win.
    if (d < bestDistance) {
      bestDistance = d;
      best = e;
    }
  }
  return best;
}

ArcherChoice ChooseArcherShot(int battleState, const engine::Vec3& archer, const battle::BeforeWallArchersArea* beforeWall,
                              const battle::InsideCasleEnemiesArea* inside, engine::Random& random) {
  // Static, so the references below can bind to an empty list that outlives the call.
  static const std::vector<engine::Handle<battle::EnemyUnit>> kNone;
  const auto& before = beforeWall ? beforeWall->EnemiesBeforeWall() : kNone;
  const auto& onWall = inside ? inside->EnemiesOnWall() : kNone;
  const auto& inCastle = inside ? inside->EnemiesInsideCastle() : kNone;
  ArcherChoice c;
  if (battleState == kArcherShootingFromWall) {
    if (auto* e = NearestEnemy(before, archer)) {
      c.what = ArcherChoice::What::TARGET;
      c.target = e;
    } else if (auto* w = NearestEnemy(onWall, archer)) {
      c.what = ArcherChoice::What::TARGET;
      c.target = w;
    } else if (auto* i = NearestEnemy(inCastle, archer)) {
      c.what = ArcherChoice::What::TARGET;
      c.target = i;
      c.inside = true;
    }
    return c;
  }
  if (battleState == kArcherShootingFromDefenceLine) {
    battle::EnemyUnit* nearestInside = NearestEnemy(inCastle, archer);
    // Asks for a live enemy rather than a non-empty list, since entries may be gone or destroyed.
    const bool anyBefore = NearestEnemy(before, archer) != nullptr;
    if (nearestInside && anyBefore) {
      // The random draw happens only when both groups are present; other cases leave the generator
      // untouched.
      if (random.Range(0, 100) < 50) {
        c.what = ArcherChoice::What::LOB;
      } else {
        c.what = ArcherChoice::What::TARGET;
        c.target = nearestInside;
        c.inside = true;
      }
    } else if (nearestInside) {
      c.what = ArcherChoice::What::TARGET;
      c.target = nearestInside;
      c.inside = true;
    } else if (anyBefore) {
      // A lob carries no target, so target stays null and callers must check what first.
      c.what = ArcherChoice::What::LOB;
    }
  }
  // Any other battle state arrives here with NOTHING, as does a defence line without live enemies.
  return c;
}

}  // namespace defence

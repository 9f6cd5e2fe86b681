#include "defence/archer/archer_targets.h"

#include <limits>

#include "engine/random.h"
#include "war/battle_zones.h"
#include "war/enemy_unit.h"

namespace defence {

ArcherShot ShotForHeight(float d) {
  if (d < kLevelShotBand && d > -kLevelShotBand) return ArcherShot::FRONT;
  // Anything clearly above is an up shot, whatever the height, so that no
  // band is left without a shot.
  if (d > 0) return ArcherShot::UP;
  return ArcherShot::DOWN;
}

war::EnemyUnit* NearestEnemy(const std::vector<engine::Handle<war::EnemyUnit>>& enemies, const engine::Vec3& from) {
  war::EnemyUnit* best = nullptr;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const auto& h : enemies) {
    war::EnemyUnit* e = h.Get();
    if (!e || e->gameObject().Destroyed()) continue;
    const float d = engine::Distance(e->transform().Position(), from);
    if (d < bestDistance) {
      bestDistance = d;
      best = e;
    }
  }
  return best;
}

ArcherChoice ChooseArcherShot(int battleState, const engine::Vec3& archer, const war::BeforeWallArchersArea* beforeWall,
                              const war::InsideCasleEnemiesArea* inside, engine::Random& random) {
  static const std::vector<engine::Handle<war::EnemyUnit>> kNone;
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
    war::EnemyUnit* nearestInside = NearestEnemy(inCastle, archer);
    const bool anyBefore = NearestEnemy(before, archer) != nullptr;
    if (nearestInside && anyBefore) {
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
      c.what = ArcherChoice::What::LOB;
    }
  }
  return c;
}

}  // namespace defence

/*
 * Lays out the wall's shooter row, melee row and captain's place around the object's position when
 * it is created, then publishes the row sizes as the wall's limits. Unit lists, counting and
 * orders come from TwoListPost.
 */
#include "defence/posts/wall_manager.h"

#include "battle/ground.h"
#include "defence/posts/post_lists.h"

namespace defence {

CASTLE_COMPONENT(WallManager);

namespace {
/// Depth of the melee row behind the shooters and of the captain's place, as divisors of the spacing.
constexpr float kMeleeDepthDivisor = 2.2f;
constexpr float kCaptainDepthDivisor = 1.2f;
}  // namespace

void WallManager::OnCreated() {
  world().SetInstance<WallManager>(this);
  curMelleeDefendersList.clear();
  curArcherDefendersList.clear();
  LayOut();
}

void WallManager::OnDestroyed() { world().ClearInstance<WallManager>(this); }

engine::Vec3 WallManager::FindPointOnTerrain(const engine::Vec3& pos) { return battle::DropPoint(world(), pos, _raycastDist, _wallLayer); }

void WallManager::LayOut() {
  const engine::Vec3 p = transform().Position();
  // Units look against the object's forward axis, while the rows themselves run along world X
  // whatever its rotation.
  const engine::Vec3 facing = -transform().Forward();
  const float d = _distanceBetweenPos;
  auto place = [&](const engine::Vec3& at) {
    auto dp = std::make_shared<DefendPlace>();
    dp->position = FindPointOnTerrain(at);
    dp->dir = facing;
    return dp;
  };
  wallShootPositions.clear();
  wallMeleePositions.clear();
  // Half steps: with d = 2 the shooters stand at X offsets -1, +1, -3, +3.
  for (int i = 0; i < _archersPosQuantity; ++i)
    wallShootPositions.push_back(place({p.x + SideBySideOffset(i, d, true), p.y, p.z}));
  // Whole steps put the melee places behind the gaps between shooters: d = 2 gives X offsets -2,
  // +2, -4, about 0.91 further along Z. The middle stays free.
  for (int i = 0; i < _soldiersPosQuantity; ++i)
    wallMeleePositions.push_back(place({p.x + SideBySideOffset(i, d, false), p.y, p.z + d / kMeleeDepthDivisor}));
  // The captain takes that free middle, deeper than the melee row: d = 2 puts him about 1.67 along
  // Z.
  captainWallPlace = place({p.x, p.y, p.z + d / kCaptainDepthDivisor});
  if (auto* population = posts::Population(world())) {
    population->_soldiersOnWallLimit = int(wallMeleePositions.size());
    population->_archersOnWallLimit = int(wallShootPositions.size());
  }
}

}  // namespace defence

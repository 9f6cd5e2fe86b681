/*
 * Lays out the defence line as rows of places behind a captain, melee first, then archers, then
 * the princess, and reports the number of places to the population tally. Rows always step along
 * world z and places along world x; the object's rotation affects only the way the places face.
 */
#include "defence/posts/castle_defence_line_manager.h"

#include "battle/ground.h"
#include "defence/posts/post_lists.h"

namespace defence {

CASTLE_COMPONENT(CastleDefenceLineManager);

namespace {
/// The captain stands this many row spacings in front of the first row.
constexpr float kCaptainRowsAhead = 0.8f;
}  // namespace

void CastleDefenceLineManager::OnCreated() {
  world().SetInstance<CastleDefenceLineManager>(this);
  curMelleeDefendersList.clear();
  curArcherDefendersList.clear();
  LayOut();
}

void CastleDefenceLineManager::OnDestroyed() { world().ClearInstance<CastleDefenceLineManager>(this); }

engine::Vec3 CastleDefenceLineManager::FindPointOnTerrain(const engine::Vec3& pos) {
  return battle::DropPoint(world(), pos, _raycastDist, _groundLayer);
}

void CastleDefenceLineManager::LayOut() {
  const engine::Vec3 p = transform().Position();
  const engine::Vec3 facing = -transform().Forward();
  const float d = _distanceBetweenPos;
  const float l = _distanceBetweenLines;
  auto place = [&](const engine::Vec3& at) {
    auto dp = std::make_shared<DefendPlace>();
    dp->position = FindPointOnTerrain(at);
    dp->dir = facing;
    return dp;
  };
  // With the object at z = 0, row spacing 3, two melee rows and one archer row, the captain stands
  // at -2.4, the melee rows at 0 and 3, the archers at 9 and the princess at 15.
  captainCastleDefLinePlace = place({p.x, p.y, p.z - kCaptainRowsAhead * l});
  castleDefLineMeleePositions.clear();
  castleDefLineArchersPositions.clear();
  // Places are stored row by row from the front: with 5 to a row, index 7 is the third place of
  // the second row.
  for (int r = 0; r < _linesSoldiers; ++r)
    for (int i = 0; i < _soldiersPosQuantity; ++i)
      castleDefLineMeleePositions.push_back(place({p.x + SideBySideOffset(i, d, true), p.y, p.z + float(r) * l}));
  // One row stays free between the melee rows and the archers.
  for (int r = 0; r < _linesArchers; ++r)
    for (int i = 0; i < _archersPosQuantity; ++i)
      castleDefLineArchersPositions.push_back(
          place({p.x + SideBySideOffset(i, d, true), p.y, p.z + float(_linesSoldiers + 1 + r) * l}));
  princessCastleDefLinePlace = place({p.x, p.y, p.z + float(_linesSoldiers + _linesArchers + 2) * l});
  if (auto* population = posts::Population(world())) {
    population->_soldiersBeforeGateLimit = int(castleDefLineMeleePositions.size());
    population->_archersBeforeGateLimit = int(castleDefLineArchersPositions.size());
  }
}

}  // namespace defence

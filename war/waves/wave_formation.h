#pragma once
// The enemy army's layout on the field before the castle: one or two blocks
// of foot soldiers in lines, the lanes and places of rams and siege towers,
// the rows of ladder carriers, the artillery row behind, and the points of
// the portal and the boss. Everything is computed from two scene points (the
// army's front line P and the stop line under the wall W) and two spacings
// (S within a line, L between lines), then dropped onto the terrain.
//
// +z runs towards the castle: a point at depth d lies d * L behind the front
// line (z = P.z - d * L); an x offset of k lies k * S along x from P.x.

#include <functional>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "war/waves/wave_table.h"

namespace war {

/// One place of the formation or of the gate. Shared: units keep the place
/// they were given while the spawner's lists are replaced between waves.
struct EnemyPlace {
  engine::Vec3 position{0};  ///< World point, on the ground.
  bool empty = true;         ///< Nobody holds it.
  bool onSpot = false;       ///< Its unit stands on it.
  int positionNumber = 0;    ///< Ladders 1..4, towers 1 or 2, artillery 1..n; 0 unless set.
};
using EnemyPlacePtr = std::shared_ptr<EnemyPlace>;

/// The ground point under a point; (0, 0, 0) when nothing is hit.
using GroundProbe = std::function<engine::Vec3(const engine::Vec3&)>;

/// Most ladders a wave can use: four in each of two rows.
inline constexpr int kMaxLadders = 8;
/// Most siege towers: two in each of two rows.
inline constexpr int kMaxSiegeTowers = 4;
/// Most rams: one per block.
inline constexpr int kMaxRams = 2;

class WaveFormation {
 public:
  struct Inputs {
    engine::Vec3 firstLinePoint{0};  ///< P: centre of the army's front line.
    engine::Vec3 wallStopPoint{0};   ///< W: centre of the line where attackers stop under the wall.
    float distanceBetweenPos = 1;    ///< S: spacing of places within a line. Metres. [Limit: > 0]
    float distanceBetweenLines = 1;  ///< L: spacing of lines. Metres. [Limit: > 0]
    float portalHeight = 0;          ///< The portal's current height, kept when it moves. Metres.
  };

  // Sizes and splits; they keep their values until the next wave.
  int linesFirstBlock = 0, rowsFirstBlock = 0;    ///< Lines, and slots per line.
  int linesSecondBlock = 0, rowsSecondBlock = 0;
  int siegeTowersInFirstRow = 0, siegeTowersInSecondRow = 0;
  int siegeTowerSide = 1;  ///< 1 (left) or 2 (right) for a row with a single tower.
  int laddersInFirstRow = 0, laddersInSecondRow = 0;

  // Places, in the order they are built.
  std::vector<std::vector<EnemyPlacePtr>> armyMarchPlacesFirstBlock, armyMarchPlacesSecondBlock;
  std::vector<std::vector<engine::Vec3>> underWallPositionsFirstBlock, underWallPositionsSecondBlock;
  /// For each second-block place, the matching point in the first block's area.
  std::vector<std::vector<engine::Vec3>> firstPositionsSecondBlock;
  std::vector<EnemyPlacePtr> battleRamsPlaces;   ///< Up to 2.
  std::vector<EnemyPlacePtr> siegeTowersPlaces;  ///< Up to 4, first row first.
  std::vector<EnemyPlacePtr> laddersPlaces;      ///< Up to 8, first row first.
  std::vector<engine::Vec3> laddersFirstPositions;  ///< One per second-row ladder.
  std::vector<EnemyPlacePtr> catapultsBallistasPlaces;  ///< Ballistas first.
  /// Where second-row ladder carriers wait near the wall (z only).
  float secondRowLaddersCloseToWallsZpos = 0;

  engine::Vec3 portalPosition{0};
  engine::Vec3 spawnInPortalPoint{0};  ///< Inside the portal, where units appear.
  engine::Vec3 enterWorldPoint{0};     ///< Just in front of the portal.
  engine::Vec3 bossStandAsidePoint{0}; ///< Not dropped onto the ground.

  /// Empties every place list (sizes and splits stay).
  void ClearPlaces();

  /// Splits towers into rows; a single tower in a row draws its side.
  void SiegeTowersStructure(int towers, const IntDraw& draw);
  /// Up to 4 ladders in the first row, the rest (at most 4) in the second.
  void LaddersStructure(int ladders);
  /// Lines and slots per line of both blocks. Needs the splits above.
  void CountEnemyPlaces_BothBlocks(int firstBlockUnits, int secondBlockUnits, const WaveCounts& wave, const IntDraw& draw);
  /// Builds every place from the block sizes and the splits.
  void CreateSpawnPositions(const Inputs& in, const WaveCounts& wave, const GroundProbe& ground, const IntDraw& draw);

  /// The x offset, in units of S, of slot i of a line: -0.5, +0.5, -1.5, +1.5, ...
  static float SlotOffset(int slot);

 private:
  /// Lines and slots per line of one block.
  static void SizeBlock(int units, bool hasRam, int towersInRow, const IntDraw& draw, int& lines, int& slots);
  /// Slots of a line that make no place: the ram's lane and the towers' lanes.
  bool LeftOut(int slot, bool hasRam, int towersInRow) const;
};

}  // namespace war

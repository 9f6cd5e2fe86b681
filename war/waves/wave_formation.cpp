/*
 * Works out how many lines and slots each block of a wave needs, then sets soldiers, rams, towers,
 * ladders and artillery in rows behind the front line. The steps build on each other: the tower
 * and ladder splits come first, the block sizes read the tower split, and CreateSpawnPositions
 * reads all of them. That last step appends to its lists, so ClearPlaces has to run before it for
 * a new wave. SizeBlock widens the lines by the slots that LeftOut later skips, so the lanes of
 * rams and towers cost the soldiers no places.
 */
#include "war/waves/wave_formation.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace war {

using engine::Vec3;

namespace {

/// A draw from 0..99: 50 or more gives 3 lines, else 2.
int CoinLines(const IntDraw& draw) { return draw(0, 100) >= 50 ? 3 : 2; }

// Rounds up so that lines times slots covers every unit: 7 units in 3 lines give 3 slots, 9 places
// in all.
int CeilDiv(int n, int d) { return (n + d - 1) / d; }

// Ladder candidates of a row, numbered 1 to 4 in this order.
constexpr std::array<float, 4> kLadderOffsets{-2.5f, 2.5f, -5.5f, 5.5f};
constexpr int kLaddersPerRow = 4;
// Towers stand four slots out to either side of the centre lane.
constexpr float kTowerOffset = 4;
constexpr int kRightTowerNumber = 2;
constexpr int kLeftTowerNumber = 1;
// Artillery spacing within its row, in units of S.
constexpr float kArtilleryStep = 1.8f;

}  // namespace

// Even slots go left and odd ones right, so a line fills from the centre outwards: slot 4 gives
// -2.5, slot 5 gives 2.5.
float WaveFormation::SlotOffset(int slot) {
  if (slot % 2 == 0) return -(float(slot / 2) + 0.5f);
  return float((slot - 1) / 2) + 0.5f;
}

void WaveFormation::ClearPlaces() {
  armyMarchPlacesFirstBlock.clear();
  armyMarchPlacesSecondBlock.clear();
  underWallPositionsFirstBlock.clear();
  underWallPositionsSecondBlock.clear();
  firstPositionsSecondBlock.clear();
  battleRamsPlaces.clear();
  siegeTowersPlaces.clear();
  laddersPlaces.clear();
  laddersFirstPositions.clear();
  catapultsBallistasPlaces.clear();
}

// The side is drawn only when some row holds a single tower; otherwise siegeTowerSide keeps its
// old value, which LeftOut and addTowers do not read for rows of none or two. More than four
// towers still give two rows of two.
void WaveFormation::SiegeTowersStructure(int towers, const IntDraw& draw) {
  auto drawSide = [&] { siegeTowerSide = draw(0, 100) >= 50 ? 2 : 1; };
  if (towers <= 0) {
    siegeTowersInFirstRow = siegeTowersInSecondRow = 0;
  } else if (towers == 1) {
    siegeTowersInFirstRow = 1;
    siegeTowersInSecondRow = 0;
    drawSide();
  } else if (towers == 2) {
    siegeTowersInFirstRow = 2;
    siegeTowersInSecondRow = 0;
  } else if (towers == 3) {
    siegeTowersInFirstRow = 2;
    siegeTowersInSecondRow = 1;
    drawSide();
  } else {
    siegeTowersInFirstRow = siegeTowersInSecondRow = 2;
  }
}

// Six ladders split into 4 and 2; a negative count becomes none and anything above kMaxLadders is
// cut.
void WaveFormation::LaddersStructure(int ladders) {
  ladders = std::clamp(ladders, 0, kMaxLadders);
  laddersInFirstRow = std::min(ladders, kLaddersPerRow);
  laddersInSecondRow = ladders - laddersInFirstRow;
}

// The slots added after the division pay for the lanes: 2 for a ram, 2 per tower. With a ram, no
// towers and 12 units, 2 lines get 6 + 2 = 8 slots; LeftOut drops two, leaving 12 places. An empty
// block gets 0 lines, so no places are built for it.
void WaveFormation::SizeBlock(int n, bool hasRam, int towersInRow, const IntDraw& draw, int& lines, int& slots) {
  lines = slots = 0;
  if (n <= 0) return;
  if (!hasRam && towersInRow == 0) {
    lines = n < 5 ? 1 : n <= 20 ? CoinLines(draw) : 3;
    slots = CeilDiv(n, lines);
  } else if (!hasRam) {
    lines = n < 13 ? 2 : n <= 18 ? 3 : n <= 20 ? 2 : 3;
    slots = CeilDiv(n, lines) + (towersInRow >= 2 ? 4 : 2);
  } else if (towersInRow == 0) {
    lines = n < 13 ? 2 : n <= 20 ? CoinLines(draw) : 3;
    slots = CeilDiv(n, lines) + 2;
  } else {
    lines = n > 16 ? 3 : 2;
    slots = CeilDiv(n, lines) + (towersInRow >= 2 ? 6 : 4);
  }
}

void WaveFormation::CountEnemyPlaces_BothBlocks(int firstBlockUnits, int secondBlockUnits, const WaveCounts& wave,
                                                const IntDraw& draw) {
  SizeBlock(firstBlockUnits, wave.rams >= 1, siegeTowersInFirstRow, draw, linesFirstBlock, rowsFirstBlock);
  // The second block has its own ram only with two, its own towers only with a second row.
  SizeBlock(secondBlockUnits, wave.rams >= 2, siegeTowersInSecondRow, draw, linesSecondBlock, rowsSecondBlock);
}

// Slots 0 and 1 flank the ram at x 0. A tower at -4 stands between slots 6 and 8 (-3.5 and -4.5),
// one at +4 between slots 7 and 9. These numbers follow from SlotOffset and kTowerOffset and must
// change with them.
bool WaveFormation::LeftOut(int slot, bool hasRam, int towersInRow) const {
  if (hasRam && slot < 2) return true;
  if (towersInRow >= 2) return slot >= 6 && slot <= 9;
  if (towersInRow == 1) {
    if (siegeTowerSide == 1) return slot == 6 || slot == 8;
    return slot == 7 || slot == 9;
  }
  return false;
}

void WaveFormation::CreateSpawnPositions(const Inputs& in, const WaveCounts& wave, const GroundProbe& ground,
                                         const IntDraw& draw) {
  const Vec3 P = in.firstLinePoint;
  const Vec3 W = in.wallStopPoint;
  const float S = in.distanceBetweenPos;
  const float L = in.distanceBetweenLines;
  auto at = [&](const Vec3& base, float xOffset, float depth) { return Vec3(base.x + xOffset * S, base.y, base.z - depth * L); };
  auto place = [&](const Vec3& point, int number = 0) {
    auto p = std::make_shared<EnemyPlace>();
    p->position = ground(point);
    p->positionNumber = number;
    return p;
  };

  const int l1 = linesFirstBlock;
  const int l2 = linesSecondBlock;
  const bool artillery = wave.catapults + wave.ballistas > 0;
  const float c = artillery ? 1.5f : 0;
  const int ladderRows = (laddersInFirstRow > 0 ? 1 : 0) + (laddersInSecondRow > 0 ? 1 : 0);

  // Boss and portal.
  const int widest = std::max(rowsFirstBlock, rowsSecondBlock);
  // One step beyond half the widest line: 8 slots end at 3.5, and the boss stands at 5.
  bossStandAsidePoint = Vec3(P.x + S * float(widest / 2 + 1), P.y, P.z - (c + float(ladderRows + l1 + l2) + 0.5f) * L);
  // Lies behind the artillery row: 3 + 2 lines with artillery and a second ladder row give 1.5 + 5
  // + 2.5 + 1 = 10 lines.
  const float portalDepth = c + float(l1 + l2) + 2.5f + (laddersInSecondRow > 0 ? 1.0f : 0.0f);
  portalPosition = Vec3(P.x, in.portalHeight, P.z - portalDepth * L);
  // These two offsets are plain world distances, not scaled by the line spacing; negative z is the
  // side away from the castle.
  spawnInPortalPoint = portalPosition + Vec3(0, 0, -1.2f);
  enterWorldPoint = portalPosition + Vec3(0, 0, 1.5f);

  // First block.
  const bool firstRam = wave.rams >= 1;
  for (int k = 0; k < l1; ++k) {
    auto& line = armyMarchPlacesFirstBlock.emplace_back();
    auto& under = underWallPositionsFirstBlock.emplace_back();
    for (int slot = 0; slot < rowsFirstBlock; ++slot) {
      if (LeftOut(slot, firstRam, siegeTowersInFirstRow)) continue;
      const float x = SlotOffset(slot);
      // Both lists grow together, so equal indices belong to the same unit place. Skipped slots
      // leave no gap, hence an index is not a slot number.
      line.push_back(place(at(P, x, float(k))));
      under.push_back(ground(at(W, x, float(k))));
    }
  }

  auto addTowers = [&](int count, float depth) {
    auto right = place(at(P, kTowerOffset, depth), kRightTowerNumber);
    auto left = place(at(P, -kTowerOffset, depth), kLeftTowerNumber);
    if (count >= 2) {
      siegeTowersPlaces.push_back(right);
      siegeTowersPlaces.push_back(left);
    } else if (count == 1) {
      // Side 1 has to mean left here as in LeftOut, or the tower would stand among the soldiers.
      siegeTowersPlaces.push_back(siegeTowerSide == 1 ? left : right);
    }
  };
  // Each candidate is drawn uniformly and drawn again while taken; a row never
  // holds more ladders than candidates, so the draw always ends.
  auto drawLadders = [&](int count, float depth, std::vector<Vec3>* firstPositions, float firstDepth) {
    // Fresh for each row, so both rows may use the same ladder number.
    std::array<bool, kLaddersPerRow> taken{};
    for (int i = 0; i < count && i < kLaddersPerRow; ++i) {
      int pick = draw(0, kLaddersPerRow);
      while (pick < 0 || pick >= kLaddersPerRow || taken[std::size_t(pick)]) pick = draw(0, kLaddersPerRow);
      taken[std::size_t(pick)] = true;
      const float x = kLadderOffsets[std::size_t(pick)];
      laddersPlaces.push_back(place(at(P, x, depth), pick + 1));
      if (firstPositions) firstPositions->push_back(ground(at(P, x, firstDepth)));
    }
  };

  // Three lines put the ram level with the middle one; two put it halfway between them. Towers
  // share this depth.
  const float firstRamDepth = l1 > 2 ? 1.0f : 0.5f;
  if (firstRam) battleRamsPlaces.push_back(place(at(P, 0, firstRamDepth)));
  if (wave.siegeTowers >= 1) addTowers(siegeTowersInFirstRow, firstRamDepth);
  // The last line of the block lies at l1 - 1 and the second block starts at l1 + 1, which leaves
  // depth l1 free for this row.
  if (laddersInFirstRow > 0) drawLadders(laddersInFirstRow, float(l1), nullptr, 0);

  // Second block.
  const bool secondRam = wave.rams >= 2;
  for (int k = 0; k < l2; ++k) {
    auto& line = armyMarchPlacesSecondBlock.emplace_back();
    auto& under = underWallPositionsSecondBlock.emplace_back();
    auto& first = firstPositionsSecondBlock.emplace_back();
    for (int slot = 0; slot < rowsSecondBlock; ++slot) {
      if (LeftOut(slot, secondRam, siegeTowersInSecondRow)) continue;
      const float x = SlotOffset(slot);
      line.push_back(place(at(P, x, float(l1 + 1 + k))));
      under.push_back(ground(at(W, x, float(k))));
      // Same x but counted from the front line itself, the ground the first block held.
      first.push_back(ground(at(P, x, float(k))));
    }
  }
  const float secondRamDepth = float(l1 + 1) + (l2 > 2 ? 1.0f : 0.5f);
  if (secondRam) battleRamsPlaces.push_back(place(at(P, 0, secondRamDepth)));
  if (wave.siegeTowers >= 3) addTowers(siegeTowersInSecondRow, secondRamDepth);
  if (laddersInSecondRow > 0) {
    // One line behind the second block, whose last line is at l1 + l2. The forward point and the z
    // near the wall both use l2 + 1.
    drawLadders(laddersInSecondRow, float(l1 + l2 + 1), &laddersFirstPositions, float(l2 + 1));
    secondRowLaddersCloseToWallsZpos = W.z - float(l2 + 1) * L;
  }

  // Artillery, ballistas first: centred, then out to alternate sides.
  const int m = wave.catapults + wave.ballistas;
  if (m > 0) {
    // A missing ladder row counts as one, so 3 + 3 lines give 7.7 with no ladder row or one, and
    // 8.7 with two.
    const float depth = float(l1 + l2 - 1 + (ladderRows > 0 ? ladderRows : 1)) + 1.7f;
    for (int i = 0; i < m; ++i) {
      float x;
      if (m % 2 == 1) {
        // Three engines stand at 0, 1.8 and -1.8.
        x = i == 0 ? 0.0f : (i % 2 == 1 ? 1.0f : -1.0f) * kArtilleryStep * float((i + 1) / 2);
      } else {
        // An even row has no centre engine: four stand at -0.9, 0.9, -2.7 and 2.7.
        x = (i % 2 == 1 ? 1.0f : -1.0f) * (kArtilleryStep / 2 + kArtilleryStep * float(i / 2));
      }
      catapultsBallistasPlaces.push_back(place(at(P, x, depth), i + 1));
    }
  }
}

}  // namespace war

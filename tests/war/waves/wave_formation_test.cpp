// The formation's layout for the worked waves, with the draws fixed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "scripted_draws.h"
#include "war/waves/wave_formation.h"

namespace {

using engine::Vec3;
using war::WaveCounts;
using war::WaveFormation;
using wartest::ScriptedDraws;

constexpr float kS = 1.5f;  // spacing within a line
constexpr float kL = 2.0f;  // spacing of lines
const Vec3 kP{10, 3, -20};  // front line centre
// The wall lies towards larger z: the stop line is 28 units ahead of the front line, and lines
// further back have smaller z.
const Vec3 kW{10, 3, 8};    // under-wall stop line

/// A field sloping gently so that dropping onto the ground is visible.
Vec3 Ground(const Vec3& p) { return Vec3(p.x, 0.01f * p.z, p.z); }

// Expectations are written in slots and lines instead of world units, so they can be read off a
// drawing of the formation whatever the two spacings are.
struct Grid {
  float x;      // offset in units of S from P.x
  float depth;  // lines behind the front line
};

// Depth grows away from the wall, hence the reversed subtraction. A place at x 9.25, z -24 becomes
// offset -0.5 and depth 2.
Grid FromP(const Vec3& p) { return {(p.x - kP.x) / kS, (kP.z - p.z) / kL}; }
Grid FromW(const Vec3& p) { return {(p.x - kW.x) / kS, (kW.z - p.z) / kL}; }

// Height is left out here; the tests that care about y check it on their own.
void ExpectAt(const Grid& g, float x, float depth, const char* what) {
  EXPECT_NEAR(g.x, x, 1e-4) << what;
  EXPECT_NEAR(g.depth, depth, 1e-4) << what;
}

/// Offsets rounded to a tenth of a slot, so that float noise does not matter.
std::vector<float> LineOffsets(const std::vector<war::EnemyPlacePtr>& line) {
  // An offset of -2.49999 becomes -25 after scaling and rounding, then -2.5, so the lists can be
  // compared with plain equality.
  std::vector<float> xs;
  for (const auto& p : line) xs.push_back(std::round(FromP(p->position).x * 10) / 10);
  return xs;
}

/// Runs the wave spawner's sequence: split towers and ladders, size blocks, lay out.
WaveFormation Lay(const WaveCounts& w, int firstUnits, int secondUnits, ScriptedDraws& draws) {
  WaveFormation f;
  // The order matters twice. The tower split has to be known before the blocks are sized, because
  // first-row towers widen the first block. The scripted draws are also used up in this order:
  // tower side, line coins, then ladder candidates. LaddersStructure takes no draws.
  f.SiegeTowersStructure(w.siegeTowers, draws.Fn());
  f.LaddersStructure(w.ladders);
  f.CountEnemyPlaces_BothBlocks(firstUnits, secondUnits, w, draws.Fn());
  WaveFormation::Inputs in;
  in.firstLinePoint = kP;
  in.wallStopPoint = kW;
  in.distanceBetweenPos = kS;
  in.distanceBetweenLines = kL;
  // Differs from what Ground would give at the portal, so a portal wrongly dropped onto the ground
  // shows up.
  in.portalHeight = 1.25f;
  f.CreateSpawnPositions(in, w, Ground, draws.Fn());
  return f;
}

TEST(WaveFormation, SlotsFillFromTheCentreOutwardsLeftFirst) {
  // Even slots go left and odd ones right, half a spacing off the centre: slot 6 is -3.5 and slot
  // 7 is 3.5. The lane checks in the tests below lean on this numbering.
  const float expected[] = {-0.5f, 0.5f, -1.5f, 1.5f, -2.5f, 2.5f, -3.5f, 3.5f, -4.5f, 4.5f};
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(WaveFormation::SlotOffset(i), expected[i]) << "slot " << i;
}

TEST(WaveFormation, Wave1IsOneBlockOfTwoOrThreeLinesByTheCoin) {
  // The counts stand for goblins, orcs, ladders, catapults, rams and siege towers; the last one
  // also adds pieces to the artillery row.
  const WaveCounts wave{6, 0, 0, 0, 0, 0, 0};
  // These two draws sit on either side of the threshold: 49 gives two lines of three, 50 gives
  // three lines of two.
  for (int coin : {49, 50}) {
    ScriptedDraws draws({coin});
    const auto f = Lay(wave, 6, 0, draws);
    const int lines = coin >= 50 ? 3 : 2;
    ASSERT_EQ(f.linesFirstBlock, lines);
    EXPECT_EQ(f.rowsFirstBlock, 6 / lines);
    EXPECT_EQ(f.linesSecondBlock, 0);
    EXPECT_EQ(f.rowsSecondBlock, 0);
    ASSERT_EQ(f.armyMarchPlacesFirstBlock.size(), std::size_t(lines));
    for (int k = 0; k < lines; ++k) {
      const auto& line = f.armyMarchPlacesFirstBlock[std::size_t(k)];
      ASSERT_EQ(line.size(), std::size_t(6 / lines));
      for (std::size_t i = 0; i < line.size(); ++i) {
        ExpectAt(FromP(line[i]->position), WaveFormation::SlotOffset(int(i)), float(k), "gather place");
        EXPECT_FLOAT_EQ(line[i]->position.y, 0.01f * line[i]->position.z) << "dropped onto the ground";
        EXPECT_TRUE(line[i]->empty);
        EXPECT_FALSE(line[i]->onSpot);
        // Under the wall the block keeps the same shape, only measured from the stop line instead
        // of the front line.
        ExpectAt(FromW(f.underWallPositionsFirstBlock[std::size_t(k)][i]), WaveFormation::SlotOffset(int(i)), float(k),
                 "under-wall point");
      }
    }
    // The portal stands 2.5 lines further back than the line count: two lines put it at depth 4.5,
    // which is z -29, and three at 5.5, which is z -31.
    ExpectAt(FromP(f.portalPosition), 0, float(lines) + 2.5f, "portal");
    EXPECT_FLOAT_EQ(f.portalPosition.y, 1.25f) << "the portal keeps its height";
    // Units appear 1.2 behind the portal and step out to a point 1.5 in front of it, on the side
    // of the castle.
    EXPECT_EQ(f.spawnInPortalPoint, f.portalPosition + Vec3(0, 0, -1.2f));
    EXPECT_EQ(f.enterWorldPoint, f.portalPosition + Vec3(0, 0, 1.5f));
    EXPECT_TRUE(f.battleRamsPlaces.empty() && f.siegeTowersPlaces.empty() && f.laddersPlaces.empty() &&
                f.catapultsBallistasPlaces.empty());
    // An empty script proves that the coin was really drawn and that nothing was left over.
    EXPECT_EQ(draws.Left(), 0u);
  }
}

TEST(WaveFormation, Wave4OrcsAloneFormTheFirstBlock) {
  const WaveCounts wave{0, 5, 0, 0, 0, 0, 0};
  // A draw of 80 picks three lines, and five orcs in three lines need two slots, rounded up.
  ScriptedDraws draws({80});
  const auto f = Lay(wave, 5, 0, draws);
  EXPECT_EQ(f.linesFirstBlock, 3);
  EXPECT_EQ(f.rowsFirstBlock, 2);
  EXPECT_EQ(f.linesSecondBlock, 0);
}

TEST(WaveFormation, Wave14LeavesOutTheTowerLaneOnlyWhereTheLineReaches) {
  const WaveCounts wave{14, 1, 1, 0, 0, 1, 0};
  // One draw from each half of the range, since below 50 the lone tower goes to side 1 and from 50
  // on to side 2.
  for (int sideDraw : {10, 90}) {
    // The tower's side, then the single ladder's candidate (number 2).
    ScriptedDraws draws({sideDraw, 1});
    const auto f = Lay(wave, 14, 1, draws);
    const int side = sideDraw >= 50 ? 2 : 1;
    EXPECT_EQ(f.siegeTowerSide, side);
    EXPECT_EQ(f.siegeTowersInFirstRow, 1);
    EXPECT_EQ(f.linesFirstBlock, 3);
    // Fourteen goblins in three lines need five slots, and the first-row tower adds two. Even with
    // one slot left out, three lines of six places still hold the fourteen.
    EXPECT_EQ(f.rowsFirstBlock, 7);  // 5 + 2
    for (const auto& line : f.armyMarchPlacesFirstBlock) {
      // Slots run 0..6: side 1 leaves out slot 6 (-3.5); side 2's slots 7 and 9 do not exist.
      EXPECT_EQ(line.size(), side == 1 ? 6u : 7u);
    }
    ASSERT_EQ(f.siegeTowersPlaces.size(), 1u);
    // The tower stands level with the middle of the block: three lines at depths 0 to 2 give depth
    // 1. Sideways it is centred on its lane, between the slots at 3.5 and 4.5.
    ExpectAt(FromP(f.siegeTowersPlaces[0]->position), side == 1 ? -4.0f : 4.0f, 1.0f, "tower");
    EXPECT_EQ(f.siegeTowersPlaces[0]->positionNumber, side == 1 ? 1 : 2);
    // The second block is one line of one orc behind the ladder row.
    EXPECT_EQ(f.linesSecondBlock, 1);
    EXPECT_EQ(f.rowsSecondBlock, 1);
    ASSERT_EQ(f.armyMarchPlacesSecondBlock.size(), 1u);
    ASSERT_EQ(f.armyMarchPlacesSecondBlock[0].size(), 1u);
    // Depths 0 to 2 belong to the goblins and 3 to the ladder row, so the orc's line comes at 4.
    ExpectAt(FromP(f.armyMarchPlacesSecondBlock[0][0]->position), -0.5f, 4.0f, "orc");
    // The second block does not queue behind the first at the wall: its under-wall points and its
    // first positions both start again at depth 0 of their own reference line.
    ExpectAt(FromW(f.underWallPositionsSecondBlock[0][0]), -0.5f, 0.0f, "orc under the wall");
    ExpectAt(FromP(f.firstPositionsSecondBlock[0][0]), -0.5f, 0.0f, "orc first position");
    ASSERT_EQ(f.laddersPlaces.size(), 1u);
    // A draw of 1 means candidate number 2, as numbers count from one. That candidate stands 2.5
    // slots right of the centre.
    ExpectAt(FromP(f.laddersPlaces[0]->position), 2.5f, 3.0f, "ladder");
    EXPECT_EQ(f.laddersPlaces[0]->positionNumber, 2);
    EXPECT_EQ(draws.Left(), 0u);
  }
}

TEST(WaveFormation, Wave30KeepsBothCentreLanesForTheRams) {
  const WaveCounts wave{6, 8, 1, 2, 2, 0, 0};
  // A single draw is enough: two rams need no tower side, and neither block is of a size that
  // tosses a coin for its lines.
  ScriptedDraws draws({0});  // the ladder's candidate
  const auto f = Lay(wave, 6, 8, draws);
  EXPECT_EQ(f.linesFirstBlock, 2);
  EXPECT_EQ(f.rowsFirstBlock, 5);   // 3 + 2
  EXPECT_EQ(f.linesSecondBlock, 2);
  EXPECT_EQ(f.rowsSecondBlock, 6);  // 4 + 2
  // A ram's lane is the two centre slots, -0.5 and 0.5. The block is widened by two to make up for
  // them, so five slots leave three places and two lines still hold six goblins.
  for (const auto& line : f.armyMarchPlacesFirstBlock) EXPECT_EQ(LineOffsets(line), (std::vector<float>{-1.5f, 1.5f, -2.5f}));
  for (const auto& line : f.armyMarchPlacesSecondBlock)
    EXPECT_EQ(LineOffsets(line), (std::vector<float>{-1.5f, 1.5f, -2.5f, 2.5f}));
  ASSERT_EQ(f.battleRamsPlaces.size(), 2u);
  ExpectAt(FromP(f.battleRamsPlaces[0]->position), 0, 0.5f, "first ram");
  // Two goblin lines and the ladder row take depths 0 to 2, the orcs 3 and 4. The second ram
  // stands halfway between the orc lines.
  ExpectAt(FromP(f.battleRamsPlaces[1]->position), 0, 3.5f, "second ram in the second block");
}

TEST(WaveFormation, Wave20WorkedExample) {
  const WaveCounts wave{14, 6, 2, 2, 1, 1, 0};
  for (int sideDraw : {0, 99}) {
    // Tower side; the orcs' coin (2 lines); ladder candidates 1 and 4.
    ScriptedDraws draws({sideDraw, 0, 0, 3});
    const auto f = Lay(wave, 14, 6, draws);
    const bool left = sideDraw < 50;
    ASSERT_EQ(f.linesFirstBlock, 2);
    // Fourteen goblins in two lines need seven slots; the ram and the tower together add four.
    EXPECT_EQ(f.rowsFirstBlock, 11);
    // Of slots 0 to 10 the ram's lane removes 0 and 1. A tower on side 1 removes 6 and 8, at -3.5
    // and -4.5; on side 2 it removes 7 and 9. Seven places remain per line, exactly enough for
    // fourteen goblins in two lines.
    const std::vector<float> lineSide1{-1.5f, 1.5f, -2.5f, 2.5f, 3.5f, 4.5f, -5.5f};
    const std::vector<float> lineSide2{-1.5f, 1.5f, -2.5f, 2.5f, -3.5f, -4.5f, -5.5f};
    for (const auto& line : f.armyMarchPlacesFirstBlock) EXPECT_EQ(LineOffsets(line), left ? lineSide1 : lineSide2);
    ASSERT_EQ(f.battleRamsPlaces.size(), 1u);
    ExpectAt(FromP(f.battleRamsPlaces[0]->position), 0, 0.5f, "ram");
    ASSERT_EQ(f.siegeTowersPlaces.size(), 1u);
    ExpectAt(FromP(f.siegeTowersPlaces[0]->position), left ? -4.0f : 4.0f, 0.5f, "tower");
    ASSERT_EQ(f.laddersPlaces.size(), 2u);
    ExpectAt(FromP(f.laddersPlaces[0]->position), -2.5f, 2, "ladder 1");
    ExpectAt(FromP(f.laddersPlaces[1]->position), 5.5f, 2, "ladder 4");
    EXPECT_EQ(f.laddersPlaces[0]->positionNumber, 1);
    EXPECT_EQ(f.laddersPlaces[1]->positionNumber, 4);
    ASSERT_EQ(f.linesSecondBlock, 2);
    // Six orcs in two lines need three slots. With one ram and one tower, both in the first block,
    // nothing widens the second, and its centre slots stay in use.
    EXPECT_EQ(f.rowsSecondBlock, 3);
    ASSERT_EQ(f.armyMarchPlacesSecondBlock.size(), 2u);
    for (int k = 0; k < 2; ++k) {
      const auto& line = f.armyMarchPlacesSecondBlock[std::size_t(k)];
      EXPECT_EQ(LineOffsets(line), (std::vector<float>{-0.5f, 0.5f, -1.5f}));
      ExpectAt(FromP(line[0]->position), -0.5f, 3.0f + float(k), "orc line");
    }
    ASSERT_EQ(f.catapultsBallistasPlaces.size(), 2u);
    // The artillery stands 1.7 lines behind the last orc line at depth 4. An even count straddles
    // the centre, with pieces 1.8 spacings apart.
    ExpectAt(FromP(f.catapultsBallistasPlaces[0]->position), -0.9f, 5.7f, "catapult 1");
    ExpectAt(FromP(f.catapultsBallistasPlaces[1]->position), 0.9f, 5.7f, "catapult 2");
    // Four lines of foot soldiers plus the usual 2.5 make 6.5, and the artillery row pushes the
    // portal back another 1.5.
    ExpectAt(FromP(f.portalPosition), 0, 8, "portal");
    // The boss waits one line nearer the castle than the portal and six spacings to the right, at
    // x 19, z -34.
    ExpectAt(FromP(f.bossStandAsidePoint), 6, 7, "boss");
    EXPECT_FLOAT_EQ(f.bossStandAsidePoint.y, kP.y) << "not dropped onto the ground";
    EXPECT_EQ(draws.Left(), 0u);
  }
}

TEST(WaveFormation, EightLaddersFillBothRowsAndRedrawTakenCandidates) {
  const WaveCounts wave{8, 8, 8, 0, 0, 0, 0};
  // Coins of both blocks (2 lines each), then first row 3, 3 (taken), 0, 2, 1; second row 1, 1, 0, 3, 2.
  ScriptedDraws draws({0, 0, 2, 2, 0, 3, 1, 1, 1, 0, 3, 2});
  const auto f = Lay(wave, 8, 8, draws);
  EXPECT_EQ(f.laddersInFirstRow, 4);
  EXPECT_EQ(f.laddersInSecondRow, 4);
  ASSERT_EQ(f.laddersPlaces.size(), 8u);
  std::vector<int> first, second;
  for (int i = 0; i < 4; ++i) first.push_back(f.laddersPlaces[std::size_t(i)]->positionNumber);
  for (int i = 4; i < 8; ++i) second.push_back(f.laddersPlaces[std::size_t(i)]->positionNumber);
  EXPECT_EQ(first, (std::vector<int>{3, 1, 4, 2}));
  EXPECT_EQ(second, (std::vector<int>{2, 1, 4, 3}));
  // Two lines, a ladder row and two more lines fill depths 0 to 4, so the second ladder row is at
  // 5.
  for (int i = 4; i < 8; ++i) EXPECT_NEAR(FromP(f.laddersPlaces[std::size_t(i)]->position).depth, 5, 1e-4);
  // Only the second row has first positions, one for each of its four ladders and in the same
  // order as their places.
  ASSERT_EQ(f.laddersFirstPositions.size(), 4u);
  ExpectAt(FromP(f.laddersFirstPositions[0]), 2.5f, 3, "first position of the second-row ladder 2");
  // Three lines short of the stop line, z 2 with these spacings.
  EXPECT_FLOAT_EQ(f.secondRowLaddersCloseToWallsZpos, kW.z - 3 * kL);
  // A second ladder row moves the portal one line back.
  ExpectAt(FromP(f.portalPosition), 0, 2 + 2 + 2.5f + 1, "portal");
  EXPECT_EQ(draws.Left(), 0u);
}

TEST(WaveFormation, ArtilleryRowCentresAnOddCount) {
  const WaveCounts wave{5, 0, 0, 2, 0, 0, 1};
  ScriptedDraws draws({10});
  const auto f = Lay(wave, 5, 0, draws);
  ASSERT_EQ(f.catapultsBallistasPlaces.size(), 3u);
  // No ladders: one line in their stead; 2 lines, so depth 2 - 1 + 1 + 1.7.
  const float xs[] = {0, 1.8f, -1.8f};
  for (int i = 0; i < 3; ++i) {
    ExpectAt(FromP(f.catapultsBallistasPlaces[std::size_t(i)]->position), xs[i], 3.7f, "artillery");
    EXPECT_EQ(f.catapultsBallistasPlaces[std::size_t(i)]->positionNumber, i + 1);
  }
  ExpectAt(FromP(f.portalPosition), 0, 1.5f + 2 + 2.5f, "portal behind the artillery");
}

// A side is drawn only when a row holds a single tower, which happens with an odd total.
struct TowerSplitCase {
  int towers;
  int first, second;
  bool drawsSide;
};

TEST(WaveFormation, TowerSplitAndSideDraw) {
  const TowerSplitCase cases[] = {{0, 0, 0, false}, {1, 1, 0, true}, {2, 2, 0, false}, {3, 2, 1, true}, {4, 2, 2, false}};
  for (const auto& c : cases) {
    // The draw of 50 is the lowest that gives side 2. Cases without a draw get an empty script and
    // must keep side 1.
    ScriptedDraws draws(c.drawsSide ? std::vector<int>{50} : std::vector<int>{});
    WaveFormation f;
    f.SiegeTowersStructure(c.towers, draws.Fn());
    EXPECT_EQ(f.siegeTowersInFirstRow, c.first) << c.towers;
    EXPECT_EQ(f.siegeTowersInSecondRow, c.second) << c.towers;
    EXPECT_EQ(f.siegeTowerSide, c.drawsSide ? 2 : 1) << c.towers;
    EXPECT_EQ(draws.Left(), 0u) << c.towers;
  }
}

// The slot count is the width before lanes are left out: units divided by lines, rounded up, plus
// the extra for rams and towers. It is not the number of places in a line.
struct BlockCase {
  int units;
  int rams;
  int towers;
  int coin;  // -1: no coin is drawn
  int lines;
  int slots;
};

TEST(WaveFormation, FirstBlockTableBoundaries) {
  // Rows come in pairs around each limit. The line count does not simply grow with the units: with
  // two towers, 18 units form three lines, 19 and 20 form two, and 21 form three again. For 17
  // units with a ram and a tower, three lines need six slots, plus four, which makes ten.
  const BlockCase cases[] = {
      // no rams, no towers
      {4, 0, 0, -1, 1, 4},
      {5, 0, 0, 49, 2, 3},
      {5, 0, 0, 50, 3, 2},
      {20, 0, 0, 50, 3, 7},
      {21, 0, 0, -1, 3, 7},
      // towers only: +2 with one first-row tower, +4 with two
      {12, 0, 1, -1, 2, 8},
      {13, 0, 1, -1, 3, 7},
      {18, 0, 2, -1, 3, 10},
      {19, 0, 2, -1, 2, 14},
      {20, 0, 2, -1, 2, 14},
      {21, 0, 2, -1, 3, 11},
      // rams only
      {12, 1, 0, -1, 2, 8},
      {13, 1, 0, 30, 2, 9},
      {20, 1, 0, 70, 3, 9},
      {21, 1, 0, -1, 3, 9},
      // both: +4 with one tower, +6 with two
      {16, 1, 1, -1, 2, 12},
      {17, 1, 1, -1, 3, 10},
      {17, 2, 2, -1, 3, 12},
  };
  for (const auto& c : cases) {
    ScriptedDraws draws;
    if (c.coin >= 0) draws.Push(c.coin);
    WaveFormation f;
    // The sizing reads the first-row count, which SiegeTowersStructure normally sets. Setting it
    // by hand keeps the side draw out of the script, so a coin is the only draw a case can hold.
    f.siegeTowersInFirstRow = c.towers;
    WaveCounts w;
    w.rams = c.rams;
    w.siegeTowers = c.towers;
    f.CountEnemyPlaces_BothBlocks(c.units, 0, w, draws.Fn());
    EXPECT_EQ(f.linesFirstBlock, c.lines) << c.units << " units, " << c.rams << " rams, " << c.towers << " towers";
    EXPECT_EQ(f.rowsFirstBlock, c.slots) << c.units << " units, " << c.rams << " rams, " << c.towers << " towers";
    EXPECT_EQ(draws.Left(), 0u) << c.units << " units";
  }
}

TEST(WaveFormation, SecondBlockOwnsARamOnlyWithTwoAndTowersOnlyWithASecondRow) {
  // One ram and three towers: the second block follows the towers-only rule.
  {
    ScriptedDraws draws({20});  // the side of the second row's single tower
    WaveFormation f;
    // Three towers split into two and one, and the single ram goes to the first block. The second
    // block thus has a tower but no ram, and its eight orcs form two lines without a coin.
    WaveCounts w{8, 8, 0, 0, 1, 3, 0};
    f.SiegeTowersStructure(w.siegeTowers, draws.Fn());
    f.CountEnemyPlaces_BothBlocks(8, 8, w, draws.Fn());
    EXPECT_EQ(f.linesSecondBlock, 2);
    EXPECT_EQ(f.rowsSecondBlock, 6);  // 4 + 2 for one second-row tower
    EXPECT_EQ(draws.Left(), 0u);
  }
  // Two rams and two towers: the rams-only rule, with its coin.
  {
    ScriptedDraws draws({80});
    WaveFormation f;
    // Both towers fit in the first row, so no side is drawn and the second block has only its ram.
    // Fourteen units with a ram need a coin, and 80 gives three lines.
    WaveCounts w{8, 14, 0, 0, 2, 2, 0};
    f.SiegeTowersStructure(w.siegeTowers, draws.Fn());
    f.CountEnemyPlaces_BothBlocks(8, 14, w, draws.Fn());
    EXPECT_EQ(f.linesFirstBlock, 2);
    // Eight units in two lines need four slots; a ram and two first-row towers add six.
    EXPECT_EQ(f.rowsFirstBlock, 10);  // 4 + 6
    EXPECT_EQ(f.linesSecondBlock, 3);
    EXPECT_EQ(f.rowsSecondBlock, 7);  // 5 + 2
    EXPECT_EQ(draws.Left(), 0u);
  }
}

}  // namespace

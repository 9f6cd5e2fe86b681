// The wave of the day: which number is called and what each wave holds.

#include <gtest/gtest.h>

#include "scripted_draws.h"
#include "war/waves/wave_table.h"

namespace {

using war::ChooseWaveNumber;
using war::WaveCounts;
using war::WaveFor;
using war::WaveTemplates;
using wartest::ScriptedDraws;

// One row for ChooseWaveNumber: the middle four fields are its arguments in call order, and
// expected is the number it must return.
struct ChoiceCase {
  const char* name;
  // Held only when above 0: 5 beats a stored 9, while 0 and -3 fall through to the tutorial check.
  int current;
  bool tutorialActive;
  bool tutorialCompleted;
  // Ignored only while the tutorial is active and not completed, which gives wave 0. Otherwise it
  // is returned with no upper limit.
  int stored;
  int expected;
};

TEST(WaveChoice, FollowsMemoryThenTutorialThenSaves) {
  const ChoiceCase cases[] = {
      {"first play in the tutorial ignores the stored number", 0, true, false, 7, 0},
      {"tutorial completed reads the stored number", 0, true, true, 1, 1},
      {"tutorial off reads the stored number", 0, false, false, 12, 12},
      {"a stored 0 calls the tutorial's wave", 0, false, true, 0, 0},
      {"the number held in memory wins over everything", 5, true, false, 9, 5},
      {"a stored number past the table is used as it is", 0, false, true, 41, 41},
      {"a negative number in memory is not held", -3, false, true, 4, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseWaveNumber(c.current, c.tutorialActive, c.tutorialCompleted, c.stored), c.expected) << c.name;
}

// Both lists run goblins, orcs, ladders, catapults, rams, towers, ballistas, so wave 14 is 14
// goblins, one orc, one ladder and one tower.
struct HandMadeCase {
  int wave;
  WaveCounts counts;
  WaveTemplates types;
};

TEST(WaveTable, HandMadeWavesHoldTheirCompositionAndDrawNothing) {
  const HandMadeCase cases[] = {
      {0, {3, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}},
      {1, {6, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}},
      {4, {0, 5, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}},
      {14, {14, 1, 1, 0, 0, 1, 0}, {1, 1, 1, 1, 1, 1, 1}},
      {20, {14, 6, 2, 2, 1, 1, 0}, {3, 2, 1, 1, 2, 1, 1}},
      {26, {0, 15, 4, 0, 1, 2, 0}, {1, 2, 2, 1, 2, 1, 1}},
      // Ram type stays 1 on the last hand-made wave.
      {30, {6, 8, 1, 2, 2, 0, 0}, {3, 4, 1, 1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    // A fresh script for each wave keeps Asked() to that wave's own draws.
    ScriptedDraws draws;
    const auto w = WaveFor(c.wave, draws.Fn());
    EXPECT_EQ(w.number, c.wave);
    EXPECT_EQ(w.counts, c.counts) << "wave " << c.wave;
    EXPECT_EQ(w.types, c.types) << "wave " << c.wave;
    // Comparing counts and types would miss a draw whose result was thrown away; the empty list
    // catches it.
    EXPECT_TRUE(draws.Asked().empty()) << "wave " << c.wave;
  }
}

TEST(WaveTable, RepeatedWavesAreIdentical) {
  ScriptedDraws draws;
  EXPECT_EQ(WaveFor(2, draws.Fn()).counts, WaveFor(11, draws.Fn()).counts);
  EXPECT_EQ(WaveFor(15, draws.Fn()).counts, WaveFor(16, draws.Fn()).counts);
  EXPECT_EQ(WaveFor(15, draws.Fn()).types, WaveFor(16, draws.Fn()).types);
}

TEST(WaveTable, EveryWaveHasFootSoldiers) {
  ScriptedDraws draws;
  // The last hand-made wave is included, so the loop covers 0 to 30; 31 is the first generated
  // one.
  for (int n = 0; n <= war::kLastHandMadeWave; ++n) {
    const auto w = WaveFor(n, draws.Fn());
    EXPECT_GT(w.counts.goblins + w.counts.orcs, 0) << "wave " << n;
    EXPECT_LE(w.counts.ladders, 8) << "wave " << n;
    EXPECT_LE(w.counts.siegeTowers, 4) << "wave " << n;
  }
}

TEST(WaveTable, Wave31IsGeneratedByTheFirstRuleInDrawOrder) {
  // goblin type, orc type, ladder type, goblins, orcs, ladders, catapults, rams, towers, ballistas
  ScriptedDraws draws({2, 3, 1, 9, 5, 4, 1, 0, 2, 1});
  const auto w = WaveFor(31, draws.Fn());
  // The first three types are the drawn 2, 3 and 1. The other four, 1, 2, 2 and 1, are fixed by
  // the rule and take no draw.
  EXPECT_EQ(w.types, (WaveTemplates{2, 3, 1, 1, 2, 2, 1}));
  EXPECT_EQ(w.counts, (WaveCounts{9, 5, 4, 1, 0, 2, 1}));
  const std::vector<std::pair<int, int>> bounds{{1, 4}, {1, 4}, {1, 3}, {5, 10}, {5, 10},
                                                {0, 5}, {0, 2}, {0, 2}, {0, 3}, {0, 2}};
  // Values are handed out by position, so swapping two draws in the generator would put numbers in
  // the wrong fields. Each scripted value lies below the second number of its pair.
  EXPECT_EQ(draws.Asked(), bounds);
  EXPECT_EQ(draws.Left(), 0u);
}

TEST(WaveTable, Wave40IsALargeAssaultFromTheFourthTemplates) {
  // No type draws: goblins, orcs, ladders, catapults, rams, towers, ballistas.
  ScriptedDraws draws({11, 8, 8, 3, 2, 4, 1});
  const auto w = WaveFor(40, draws.Fn());
  // All seven types are fixed here, so the first scripted value, 11, is already the goblin count.
  EXPECT_EQ(w.types, (WaveTemplates{4, 4, 4, 1, 2, 2, 1}));
  EXPECT_EQ(w.counts, (WaveCounts{11, 8, 8, 3, 2, 4, 1}));
  const std::vector<std::pair<int, int>> bounds{{8, 12}, {8, 12}, {4, 9}, {1, 4}, {1, 3}, {1, 5}, {1, 4}};
  EXPECT_EQ(draws.Asked(), bounds);
}

TEST(WaveTable, NumbersBelowZeroAreGeneratedToo) {
  // Ten values are used, as for wave 31: three types of 1, then 5 goblins, 5 orcs and no siege
  // equipment.
  ScriptedDraws draws({1, 1, 1, 5, 5, 0, 0, 0, 0, 0});
  const auto w = WaveFor(-1, draws.Fn());
  EXPECT_EQ(w.counts, (WaveCounts{5, 5, 0, 0, 0, 0, 0}));
  EXPECT_EQ(draws.Left(), 0u);
}

}  // namespace

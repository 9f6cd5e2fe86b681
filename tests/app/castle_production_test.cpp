// castle with no script: the hero stands still all day, and still the
// buildings' goods come in, brought by the carts when the next peace begins.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "castle_run.h"
#include "temp_dir.h"

TEST(CastleProduction, TwoDaysWithNoScriptShowTheGoodsCollectedAtDawn) {
  testing_support::TempDir dir;
  const auto run = testing_support::RunCastle("--skip-tutorial --days 2 --data-dir " + dir / "data");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  // One preparation (59 s: its first second counts at once): two farm stacks
  // of 2 coins (20 s each), one fortress stack of 5 (30 s), an arrow each 12 s.
  const std::regex dawn(R"(day 2  \d\d:\d\d peace\n(       \d\d:\d\d \d+ chests in town\n)?(       \d\d:\d\d [a-z]+: \d+ [a-z]+ collected\n){3})");
  EXPECT_TRUE(std::regex_search(run.out, dawn)) << run.out;
  EXPECT_TRUE(run.Has(" farm: 4 coins collected\n")) << run.out;
  EXPECT_TRUE(run.Has(" fortress: 5 coins collected\n")) << run.out;
  EXPECT_TRUE(run.Has(" blacksmith: 4 arrows collected\n")) << run.out;
}

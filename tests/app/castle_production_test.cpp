// castle and the buildings' goods: they wait for the hero, who fetches each
// building's at its zone; with no script moving him nobody fetches them.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "castle_run.h"
#include "temp_dir.h"

TEST(CastleProduction, GoodsComeInOnlyWhereTheHeroFetchesThem) {
  testing_support::TempDir dir;
  const auto still = testing_support::RunCastle("--skip-tutorial --days 2 --data-dir " + dir / "still");
  ASSERT_EQ(still.exitCode, 0) << still.out;
  EXPECT_FALSE(still.Has(" collected\n")) << still.out;

  // The README's run past the blacksmith, the keep and the farm, late in the
  // first preparation: one preparation's 2 arrows (12 s each so far), one
  // fortress stack of 5 (30 s), two farm stacks of 2 coins (20 s each).
  const std::string script = dir / "walk.jsonl";
  std::ofstream(script) << R"({"t": 262, "button": "Run"}
{"t": 262, "joystick": [0, 1]}
{"t": 263.4, "joystick": [1, 0]}
{"t": 264.8, "joystick": [0, 1]}
{"t": 266.1, "joystick": [1, 0]}
{"t": 267, "joystick": [-1, 0]}
{"t": 269.7, "joystick": [0, 1]}
{"t": 270.7, "joystick": [0, -1]}
{"t": 273, "joystick": [1, 0]}
{"t": 279.15, "joystick": [0, -1]}
{"t": 281.8, "joystick": [1, 0]}
{"t": 282.2, "joystick": [0, 0]}
)";
  const auto walked =
      testing_support::RunCastle("--skip-tutorial --seed 1 --seconds 300 --input " + script + " --data-dir " + dir / "walked");
  ASSERT_EQ(walked.exitCode, 0) << walked.out;
  EXPECT_TRUE(walked.Has("04:25 blacksmith: 2 arrows collected\n")) << walked.out;
  EXPECT_TRUE(walked.Has("04:29 fortress: 5 coins collected\n")) << walked.out;
  EXPECT_TRUE(walked.Has("04:40 farm: 4 coins collected\n")) << walked.out;
}

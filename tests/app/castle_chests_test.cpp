// castle with a script that walks the hero from his start point into the
// chest a few steps west of it: one line for the chest with its loot once
// the loot is out, and the count of chests each peace puts out.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "castle_run.h"
#include "temp_dir.h"

using testing_support::TempDir;

TEST(CastleChests, AScriptedWalkIntoAChestTellsItsLoot) {
  TempDir dir;
  const std::string script = dir / "chest.jsonl";
  std::ofstream(script) << "{\"t\": 2, \"joystick\": [-1, 0]}\n"
                           "{\"t\": 3.4, \"joystick\": [0, 0]}\n";
  const auto run = testing_support::RunCastle("--skip-tutorial --seconds 10 --input " + script + " --data-dir " +
                                              dir / "data");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const std::regex opened(R"(\n       00:0\d chest opened \(common\): \d beans?(, [a-z0-9 ,A-Z]+)?\n)");
  EXPECT_TRUE(std::regex_search(run.out, opened)) << run.out;
  std::size_t n = 0;
  for (auto at = run.out.find("chest opened"); at != std::string::npos; at = run.out.find("chest opened", at + 1)) ++n;
  EXPECT_EQ(n, 1u) << run.out;
}

TEST(CastleChests, EachPeaceTellsTheChestsItPutOut) {
  TempDir dir;
  const auto run = testing_support::RunCastle("--skip-tutorial --days 2 --data-dir " + dir / "data");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  // Three permanent, two one-time and the day's three random chests (the tomb is not built).
  EXPECT_NE(run.out.find(" 8 chests in town\n"), std::string::npos) << run.out;
}

// castle's "upgrade" and "beans" input lines as a player's script gives
// them: an Id that no building of the town has is told and the run goes on;
// malformed lines stop the run naming their line and the reason.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "castle_run.h"
#include "temp_dir.h"

namespace {

std::string Script(const testing_support::TempDir& dir, const std::string& text) {
  const std::string path = dir / "upgrades.jsonl";
  std::ofstream(path) << text;
  return path;
}

}  // namespace

TEST(CastleUpgradeLines, AnUnknownBuildingIsToldAndTheRunGoesOn) {
  testing_support::TempDir dir;
  const auto script = Script(dir, "{\"t\": 1, \"beans\": 20}\n{\"t\": 2, \"upgrade\": \"Farm9\"}\n");
  const auto r = testing_support::RunCastle("--skip-tutorial --seconds 5 --input " + script + " --data-dir " +
                                            dir / "data");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(r.Has(" upgrade: no building Farm9\n")) << r.out;
  EXPECT_FALSE(r.Has("window UpgradeBuildingWindowContext opened")) << r.out;
}

TEST(CastleUpgradeLines, AMalformedLineStopsTheRunNamingItsLine) {
  testing_support::TempDir dir;
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"{\"t\": 1, \"upgrade\": 7}", "\"upgrade\" expects a building's Id"},
      {"{\"t\": 1, \"upgrade\": \"\"}", "\"upgrade\" expects a building's Id"},
      {"{\"t\": 1, \"beans\": -5}", "\"beans\" expects a whole number from 1 to 1000000"},
      {"{\"t\": 1, \"beans\": \"many\"}", "\"beans\" expects a whole number from 1 to 1000000"},
  };
  for (const auto& c : cases) {
    const auto script = Script(dir, std::string("\n") + c.line + "\n");
    const auto r = testing_support::RunCastle("--seconds 5 --input " + script + " --data-dir " + dir / "data");
    EXPECT_EQ(r.exitCode, 2) << c.line << "\n" << r.out;
    EXPECT_TRUE(r.Has("line 2: " + std::string(c.message))) << c.line << "\n" << r.out;
  }
}

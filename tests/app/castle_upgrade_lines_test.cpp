// castle's "upgrade" and "beans" input lines as a player's script gives
// them: an Id that no building of the town has is told and the run goes on;
// malformed lines stop the run naming their line and the reason.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "castle_run.h"
#include "temp_dir.h"

namespace {

// Each call writes to the same file name, so a second script in one test replaces the first; the
// run that reads the first must have ended by then.
std::string Script(const testing_support::TempDir& dir, const std::string& text) {
  const std::string path = dir / "upgrades.jsonl";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before castle opens it.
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
  // The unknown Id must be turned down before a window is opened for it.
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
    // EXPECT rather than ASSERT lets the remaining cases run after one fails.
    EXPECT_EQ(r.exitCode, 2) << c.line << "\n" << r.out;
    EXPECT_TRUE(r.Has("line 2: " + std::string(c.message))) << c.line << "\n" << r.out;
  }
}

TEST(CastleUpgradeLines, TheFarmsUpgradeIsTappedInItsWindowAndItsEndIsToldAlsoAfterARestart) {
  testing_support::TempDir dir;
  const std::string data = dir / "data";
  const auto first = Script(dir,
                            "{\"t\": 1, \"beans\": 20}\n"
                            "{\"t\": 3, \"upgrade\": \"Farm\"}\n"
                            "{\"t\": 4, \"upgrade\": \"Farm\"}\n");
  // The upgrade starts at about second 3 and takes a minute, so a run of 20 seconds ends with some
  // 43 seconds of it left.
  const auto r = testing_support::RunCastle("--skip-tutorial --seconds 20 --input " + first + " --data-dir " + data);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const char* const lines[] = {
      " window UpgradeBuildingWindowContext opened\n",
      " upgrade: Farm to level 2 started (6 beans), ready in 1 min\n",
      " upgrade: Farm refused (Building is currently upgrading)\n",
      " window UpgradeBuildingWindowContext closed\n",
  };
  std::size_t at = 0;
  for (const char* line : lines) {
    // Each search starts where the last line was found, which makes this a check of order and not
    // just of presence.
    at = r.out.find(line, at);
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << r.out;
  }
  EXPECT_FALSE(r.Has("Farm upgraded to level 2")) << r.out;

  // The game comes back in the middle of the upgrade: the rest of the minute, then the end.
  const auto second = Script(dir, "{\"t\": 1, \"beans\": 1}\n");
  // The same data folder carries the unfinished upgrade over, and 90 seconds is longer than the
  // whole minute it could still need.
  const auto r2 = testing_support::RunCastle("--skip-tutorial --seconds 90 --input " + second + " --data-dir " + data);
  ASSERT_EQ(r2.exitCode, 0) << r2.out;
  EXPECT_TRUE(r2.Has(" Farm upgraded to level 2\n")) << r2.out;
  EXPECT_FALSE(r2.Has("upgrade: Farm to level")) << "not started again\n" << r2.out;
}

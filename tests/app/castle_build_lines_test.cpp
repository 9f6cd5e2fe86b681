// castle's "build" input line: a build place bought through the build window
// as a player's taps would, told with its price; bought again, unknown, or
// malformed, told or refused as such.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "castle_run.h"
#include "temp_dir.h"

namespace {

// Writes the text to builds.jsonl in the test's folder and returns the path. The stream is a
// temporary that closes at the end of its statement, so the file is complete before a run reads
// it. A second call in the same test replaces the first script.
std::string Script(const testing_support::TempDir& dir, const std::string& text) {
  const std::string path = dir / "builds.jsonl";
  std::ofstream(path) << text;
  return path;
}

}  // namespace

TEST(CastleBuildLines, ABuildIsBoughtOnceThroughTheWindowAndKeptAfterARestart) {
  testing_support::TempDir dir;
  const std::string data = dir / "data";
  // The coins come one second before the first purchase, so 1000 covers the price of 200. The
  // repeated Yard_Tomb line is then answered as already built, not as too expensive.
  const auto script = Script(dir,
                             "{\"t\": 1, \"coins\": 1000}\n"
                             "{\"t\": 2, \"build\": \"Yard_Tomb\"}\n"
                             "{\"t\": 3, \"build\": \"Yard_Tomb\"}\n"
                             "{\"t\": 4, \"build\": \"Nowhere\"}\n");
  const auto r = testing_support::RunCastle("--skip-tutorial --seconds 6 --input " + script + " --data-dir " + data);
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(r.Has(" build bought: Yard_Tomb (200 coins)\n")) << r.out;
  EXPECT_TRUE(r.Has(" build: Yard_Tomb already built\n")) << r.out;
  EXPECT_TRUE(r.Has(" build: no build place Nowhere\n")) << r.out;
  const auto again = Script(dir, "{\"t\": 1, \"build\": \"Yard_Tomb\"}\n");
  // Same data folder, but no coins and no earlier purchase in this script: the tomb can be known
  // as built only from what the first run saved.
  const auto r2 = testing_support::RunCastle("--seconds 3 --input " + again + " --data-dir " + data);
  ASSERT_EQ(r2.exitCode, 0) << r2.out;
  EXPECT_TRUE(r2.Has(" build: Yard_Tomb already built\n")) << r2.out;
}

TEST(CastleBuildLines, ABuildThePlayerCannotPayForIsRefusedWithTheReason) {
  testing_support::TempDir dir;
  // The room decorations are priced in beans; a new purse has too few for two.
  const auto script = Script(dir,
                             "{\"t\": 2, \"build\": \"Room_Carpet\"}\n"
                             "{\"t\": 3, \"build\": \"Room_Armchair\"}\n");
  const auto r = testing_support::RunCastle("--skip-tutorial --seconds 5 --input " + script + " --data-dir " +
                                            dir / "data");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // Only the second purchase is checked, as it is the one the purse can't cover after the carpet.
  EXPECT_TRUE(r.Has(" build: Room_Armchair refused (Not enough beans)\n")) << r.out;
}

TEST(CastleBuildLines, AMalformedLineStopsTheRunNamingItsLine) {
  testing_support::TempDir dir;
  for (const char* line : {"{\"t\": 1, \"build\": 7}", "{\"t\": 1, \"build\": \"\"}"}) {
    const auto script = Script(dir, std::string("\n") + line + "\n");
    const auto r = testing_support::RunCastle("--seconds 5 --input " + script + " --data-dir " + dir / "data");
    EXPECT_EQ(r.exitCode, 2) << line << "\n" << r.out;
    EXPECT_TRUE(r.Has("line 2: \"build\" expects a build place's name")) << line << "\n" << r.out;
  }
}

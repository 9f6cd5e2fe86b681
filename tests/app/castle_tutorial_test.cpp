// castle from a new data folder plays the tutorial's first day and tells its
// steps; --skip-tutorial starts as a returning player, in peace.

#include <gtest/gtest.h>

#include <string>

#include "castle_run.h"
#include "temp_dir.h"

namespace {

using testing_support::TempDir;

/// Where text is found in out after from, or npos.
std::size_t After(const std::string& out, const std::string& text, std::size_t from) {
  return from == std::string::npos ? from : out.find(text, from);
}

TEST(CastleTutorial, ANewGamePlaysTheTutorialWaveThenTheNextDaysPeaceAndWaveOne) {
  TempDir dir;
  const auto run = testing_support::RunCastle("--days 2 --data-dir " + dir / "data");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const std::string& out = run.out;
  // In the order they happen.
  const char* const lines[] = {
      "day 1  00:00 preparation\n",
      " tutorial step 2 started\n",
      " tutorial: \"Quick, grab a sword!\"\n",
      " war\n",
      " tutorial step 11 started\n",
      " wave 0: victory, 3 enemies killed",
      " tutorial: \"Victory! Good job, captain!\"\n",
      "day 2  ",
      " peace\n",
      " tutorial step 13 started\n",
      " wave 1: 6 goblins",
      " wave 1: victory",
  };
  std::size_t at = 0;
  for (const char* line : lines) {
    at = After(out, line, at);
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << out;
  }
  EXPECT_EQ(out.find("tutorial step 2 started"), out.rfind("tutorial step 2 started")) << "once\n" << out;
  EXPECT_TRUE(run.Has(", 0 error lines")) << out;
}

TEST(CastleTutorial, SkipTutorialStartsInPeaceWithoutTheTutorialSteps) {
  TempDir dir;
  const auto run = testing_support::RunCastle("--days 1 --skip-tutorial --data-dir " + dir / "data");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(run.Has("start screen: play\nday 1  00:00 peace\n")) << run.out;
  for (const char* step : {"tutorial step 2 ", "tutorial step 13 ", "Quick, grab a sword!"})
    EXPECT_FALSE(run.Has(step)) << step << "\n" << run.out;
  EXPECT_TRUE(run.Has(" wave 1: victory")) << "the saved wave, not the tutorial's\n" << run.out;
  EXPECT_FALSE(run.Has("wave 0")) << run.out;
}

}  // namespace

// Saves on a data folder that stops taking writes: the game plays on, tells
// the failure without flooding the log, tries again at the next change and
// knows which files are behind.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "engine/world.h"
#include "temp_dir.h"

using namespace engine;
using testing_support::TempDir;
using ::testing::HasSubstr;

namespace {

/// A world whose data folder is swapped for a plain file after it starts:
/// every write under it fails, for root too.
struct FailingFolder : ::testing::Test {
  FailingFolder() : world(testing_support::TestOptions(dir)) {}
  void Break() {
    std::filesystem::remove_all(dir / "data");
    std::ofstream(dir / "data") << "not a folder";
  }
  void Mend() {
    std::filesystem::remove(dir / "data");
    std::filesystem::create_directories(dir / "data");
  }
  std::vector<std::string> Errors() { return world.GetLog().LinesAt(LogLevel::Error); }

  TempDir dir;
  World world;
};

}  // namespace

TEST_F(FailingFolder, APreferenceChangedEveryFrameIsToldOnceAMinute) {
  Break();
  // 150 s of frames, each changing a preference: 9000 failed saves.
  for (int frame = 0; frame < 9000; ++frame) {
    world.Prefs().SetInt("Frame", frame);
    world.Step();
  }
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 3u) << "at 0, 60 and 120 s";
  EXPECT_THAT(errors[0], HasSubstr("Can't save prefs.json"));
  EXPECT_THAT(errors[0], HasSubstr("plays on"));
  // A frame's time is a float sum of 1/60: the minute ends within a frame of 3600.
  EXPECT_THAT(errors[1], ::testing::ContainsRegex("\\(3(599|600) more failed saves since the last line\\)"));
  EXPECT_EQ(world.Files().Unsaved().size(), 1u);
  EXPECT_TRUE(world.Prefs().Dirty());
}

TEST_F(FailingFolder, AFailedSaveIsTriedAgainAtTheNextChangeNotEveryFrame) {
  Break();
  world.Prefs().SetInt("Wave", 1);
  world.Step();
  world.RunSeconds(61);  // nothing changes: nothing is tried
  world.Prefs().SetInt("Wave", 2);
  world.Step();
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_THAT(errors[1], HasSubstr("(0 more failed saves since the last line)"));

  // The folder is back: the next change is saved, and the files are whole again.
  Mend();
  world.Prefs().SetInt("Wave", 3);
  world.Step();
  EXPECT_FALSE(world.Prefs().Dirty());
  EXPECT_TRUE(world.Files().Unsaved().empty());
  EXPECT_THAT(dir.Read("data/prefs.json"), HasSubstr("\"Wave\":3"));

  // A later failure is told at once, not a minute after the last line.
  Break();
  world.Prefs().SetInt("Wave", 4);
  world.Step();
  ASSERT_EQ(Errors().size(), 3u);
  EXPECT_THAT(Errors()[2], HasSubstr("plays on"));
}

TEST_F(FailingFolder, SaveAtTheEndStillTriesWhatIsBehind) {
  Break();
  world.Prefs().SetInt("Coins", 5);
  world.Step();
  Mend();
  world.RunSeconds(1);
  EXPECT_TRUE(world.Prefs().Dirty()) << "no change since the failure: not tried every frame";
  EXPECT_TRUE(world.Prefs().Save());
  EXPECT_TRUE(world.Files().Unsaved().empty());
  EXPECT_THAT(dir.Read("data/prefs.json"), HasSubstr("\"Coins\":5"));
}

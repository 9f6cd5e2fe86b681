// The preference store and atomic saves.

#include <gtest/gtest.h>

#include "engine/world.h"
#include "temp_dir.h"

using namespace engine;
using testing_support::TempDir;

namespace {
struct SimulatedCrash {};
}  // namespace

TEST(Preferences, ValuesSurviveARestartOfTheWorld) {
  TempDir dir;
  {
    World world(testing_support::TestOptions(dir));
    auto& p = world.Prefs();
    p.SetInt("CurrentWaveNumber0", 7);
    p.SetFloat("SavedGameTime0", 12.5f);
    p.SetString("Name", "Hero \"one\"");
    p.SetInt("Gone", 1);
    p.DeleteKey("Gone");
    world.Step();  // changes are written at the end of the frame
  }
  World again(testing_support::TestOptions(dir));
  auto& p = again.Prefs();
  EXPECT_EQ(p.GetInt("CurrentWaveNumber0"), 7);
  EXPECT_FLOAT_EQ(p.GetFloat("SavedGameTime0"), 12.5f);
  EXPECT_EQ(p.GetString("Name"), "Hero \"one\"");
  EXPECT_FALSE(p.HasKey("Gone"));
  EXPECT_EQ(p.GetInt("Missing", -3), -3);
  EXPECT_EQ(p.GetInt("SavedGameTime0", -1), -1) << "a float key is not an int";
  p.DeleteAll();
  EXPECT_EQ(p.Count(), 0u);
}

TEST(Preferences, ATornWriteNeverLeavesABrokenFile) {
  // Crash at each stage of a save: the next start always reads a whole file,
  // the old one before the rename and the new one after it.
  const SaveStage stages[] = {SaveStage::TempWritten, SaveStage::BackupMade, SaveStage::Renamed};
  for (SaveStage stage : stages) {
    TempDir dir;
    {
      World world(testing_support::TestOptions(dir));
      world.Prefs().SetInt("Coins", 100);
      ASSERT_TRUE(world.Prefs().Save());
      world.Files().SetFaultHook([stage](SaveStage s, const std::string&) {
        if (s == stage) throw SimulatedCrash{};
      });
      world.Prefs().SetInt("Coins", 250);
      EXPECT_THROW(world.Prefs().Save(), SimulatedCrash);
      world.Files().SetFaultHook(nullptr);
      world.Prefs().Load();  // drop the unsaved change so the destructor writes nothing
    }
    World again(testing_support::TestOptions(dir));
    const int coins = again.Prefs().GetInt("Coins");
    EXPECT_EQ(coins, stage == SaveStage::Renamed ? 250 : 100) << int(stage);
    EXPECT_EQ(again.GetLog().ErrorCount(), 0) << int(stage);
  }
}

TEST(Preferences, ADamagedFileIsKeptAsideAndTheBackupUsed) {
  TempDir dir;
  {
    World world(testing_support::TestOptions(dir));
    world.Prefs().SetInt("Coins", 1);
    world.Prefs().Save();
    world.Prefs().SetInt("Coins", 2);
    world.Prefs().Save();  // the file holds 2, the backup 1
  }
  dir.Write("data/prefs.json", "{\"int\": {\"Coins\": 2");  // torn by something outside the game
  World world(testing_support::TestOptions(dir));
  EXPECT_EQ(world.Prefs().GetInt("Coins"), 1);
  auto errors = world.GetLog().LinesAt(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("prefs.json is damaged; kept as"), std::string::npos) << errors[0];
  EXPECT_TRUE(dir.Exists("data/prefs.json.damaged-1"));
}

TEST(Preferences, DamagedWithoutBackupStartsFresh) {
  TempDir dir;
  dir.Write("data/prefs.json", "not json");
  World world(testing_support::TestOptions(dir));
  EXPECT_EQ(world.Prefs().Count(), 0u);
  EXPECT_EQ(world.GetLog().ErrorCount(), 1);
}

TEST(FileStore, AtomicWriteKeepsThePreviousFileAsBackup) {
  TempDir dir;
  Log log;
  log.SetEcho(false);
  FileStore files(dir / "data", log);
  const std::string path = files.PathOf("State.json");
  ASSERT_TRUE(files.WriteAtomic(path, "one"));
  EXPECT_FALSE(files.Exists(files.BackupPathOf(path)));
  ASSERT_TRUE(files.WriteAtomic(path, "two"));
  EXPECT_EQ(*files.ReadText(path), "two");
  EXPECT_EQ(*files.ReadText(files.BackupPathOf(path)), "one");
  EXPECT_FALSE(files.Exists(path + ".tmp"));
}

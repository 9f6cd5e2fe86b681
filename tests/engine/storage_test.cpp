// The preference store, atomic saves, recovery from damaged files and the
// data folder's lock.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/world.h"
#include "temp_dir.h"

using namespace engine;
using testing_support::TempDir;

namespace {
// Thrown from a fault hook to cut a save short at a chosen stage. It is a type of its own, so
// EXPECT_THROW cannot take a real storage error for the staged stop.
struct SimulatedCrash {};
}  // namespace

// Both worlds use the same temporary folder, and the inner scope destroys the first before the
// second is built. The second can therefore learn the values only from what reached the disk.
TEST(Preferences, ValuesSurviveARestartOfTheWorld) {
  TempDir dir;
  {
    World world(testing_support::TestOptions(dir));
    auto& p = world.Prefs();
    p.SetInt("CurrentWaveNumber0", 7);
    p.SetFloat("SavedGameTime0", 12.5f);
    // The quotes have to be escaped in the JSON text and come back unescaped, which a plain word
    // would not test.
    p.SetString("Name", "Hero \"one\"");
    // Set and deleted within one frame, before the Step below, so the key must leave no trace in
    // the file.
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
  // Each stage gets its own folder, so leftovers of one stopped save cannot help or spoil the next
  // case.
  for (SaveStage stage : stages) {
    TempDir dir;
    {
      World world(testing_support::TestOptions(dir));
      world.Prefs().SetInt("Coins", 100);
      // This save runs before the hook is set, so 100 is wholly on disk when the second save is
      // cut short.
      ASSERT_TRUE(world.Prefs().Save());
      // The hook is called with the stage a save has reached. Throwing from it leaves Save at
      // once, so the remaining steps are skipped as they would be in a real stop.
      world.Files().SetFaultHook([stage](SaveStage s, const std::string&) {
        if (s == stage) throw SimulatedCrash{};
      });
      world.Prefs().SetInt("Coins", 250);
      EXPECT_THROW(world.Prefs().Save(), SimulatedCrash);
      // Cleared so that nothing this world still writes runs into the hook and throws again.
      world.Files().SetFaultHook(nullptr);
      world.Prefs().Load();  // drop the unsaved change so the destructor writes nothing
    }
    World again(testing_support::TestOptions(dir));
    const int coins = again.Prefs().GetInt("Coins");
    // Renamed is told after the new file has taken the name, so only that case reads 250. At
    // TempWritten and BackupMade the name still gives the file with 100.
    EXPECT_EQ(coins, stage == SaveStage::Renamed ? 250 : 100) << int(stage);
    // Leftovers of a stopped save are an expected state, so the next start must not report them as
    // errors.
    EXPECT_EQ(again.GetLog().ErrorCount(), 0) << int(stage);
  }
}

// Two saves are needed to set this up, since a backup exists only once a save has replaced an
// earlier file.
TEST(Preferences, ADamagedFileIsKeptAsideAndTheBackupUsed) {
  TempDir dir;
  {
    World world(testing_support::TestOptions(dir));
    world.Prefs().SetInt("Coins", 1);
    world.Prefs().Save();
    world.Prefs().SetInt("Coins", 2);
    world.Prefs().Save();  // the file holds 2, the backup 1
  }
  // Both closing braces are missing, so the text does not parse. The 2 is still legible in it, but
  // the start must fall back to the backup's 1 and not salvage part of a file.
  dir.Write("data/prefs.json", "{\"int\": {\"Coins\": 2");  // torn by something outside the game
  World world(testing_support::TestOptions(dir));
  EXPECT_EQ(world.Prefs().GetInt("Coins"), 1);
  auto errors = world.GetLog().LinesAt(LogLevel::Error);
  // ASSERT stops the test here, so errors[0] is never read from an empty list.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("prefs.json is damaged; kept as"), std::string::npos) << errors[0];
  EXPECT_TRUE(dir.Exists("data/prefs.json.damaged-1"));
}

// With neither a readable file nor a backup the world must still start, with an empty store.
TEST(Preferences, DamagedWithoutBackupStartsFresh) {
  TempDir dir;
  dir.Write("data/prefs.json", "not json");
  World world(testing_support::TestOptions(dir));
  EXPECT_EQ(world.Prefs().Count(), 0u);
  // An empty store alone looks like a first run. The single error is what tells the player's lost
  // values apart from it.
  EXPECT_EQ(world.GetLog().ErrorCount(), 1);
}

// Uses FileStore directly, without a world, so only the two writes below touch the folder.
TEST(FileStore, AtomicWriteKeepsThePreviousFileAsBackup) {
  TempDir dir;
  Log log;
  log.SetEcho(false);
  FileStore files(dir / "data", log);
  const std::string path = files.PathOf("State.json");
  ASSERT_TRUE(files.WriteAtomic(path, "one"));
  // The first write replaces nothing, so there is nothing to keep and no backup may appear.
  EXPECT_FALSE(files.Exists(files.BackupPathOf(path)));
  ASSERT_TRUE(files.WriteAtomic(path, "two"));
  EXPECT_EQ(*files.ReadText(path), "two");
  // The backup is the content from just before the last write: after "one" and then "two" it holds
  // "one".
  EXPECT_EQ(*files.ReadText(files.BackupPathOf(path)), "one");
  EXPECT_FALSE(files.Exists(path + ".tmp"));
}

// --- Recovery never costs the good copy ---

namespace {

// The same text goes into the file and its backup, so reading Coins as 7 shows that a good copy
// was used, whichever it was. Name is never set by the test, so it can only come from this text.
constexpr const char* kGoodPrefs = R"({"int":{"Coins":7,"WallArchers0":3},"float":{},"string":{"Name":"kept"}})";

/// A preference file in some damaged state, and what the next start must make of it.
struct PrefsDamage {
  const char* name;
  std::function<void(const TempDir&)> damage;  ///< On top of prefs.json and its backup holding kGoodPrefs.
  // 7 where a good copy survives the damage and 0 where none does. The test also branches on it to
  // decide whether the backup and Name can be checked.
  int coins;                                    ///< Read at the start after the damage.
  // Log lines expected from the first start only; the second start must log neither kind.
  int errors, warnings;
  std::vector<std::string> keptAside;           ///< Files under data/ that must hold what was there.
  bool needsNonRoot = false;                    ///< Permissions do not stop root.
};

// Puts a folder where a file was. The file has to go first, because create_directories cannot make
// a folder over it. The inner folder keeps the new one from being empty, so neither a simple
// remove nor a rename of another folder over it can make it vanish.
void MakeFolderAt(const TempDir& dir, const std::string& rel) {
  std::filesystem::remove(dir / rel);
  std::filesystem::create_directories(dir / (rel + "/inside"));
}

}  // namespace

TEST(Preferences, DamagedMissingOrUnreadableFilesFallBackToTheGoodCopyAndKeepTheRest) {
  const PrefsDamage cases[] = {
      {"a folder in place of the file", [](const TempDir& d) { MakeFolderAt(d, "data/prefs.json"); }, 7, 1, 0,
       {"prefs.json.damaged-1/inside"}},
      {"the file missing", [](const TempDir& d) { std::filesystem::remove(d / "data/prefs.json"); }, 7, 0, 1, {}},
      {"the file unreadable",
       [](const TempDir& d) { std::filesystem::permissions(d / "data/prefs.json", std::filesystem::perms::none); }, 7, 1, 0,
       {"prefs.json.damaged-1"}, true},
      {"both damaged",
       [](const TempDir& d) {
         d.Write("data/prefs.json", "{\"int\":");
         d.Write("data/prefs.json.bak", "[1]");
       },
       0, 2, 0, {"prefs.json.damaged-1", "prefs.json.bak.damaged-1"}},
      {"the file damaged, a folder in place of the backup",
       [](const TempDir& d) {
         d.Write("data/prefs.json", "nope");
         MakeFolderAt(d, "data/prefs.json.bak");
       },
       0, 2, 0, {"prefs.json.damaged-1", "prefs.json.bak.damaged-1/inside"}},
  };
  // Each case runs through the damage, a start that must recover and save, and a second start that
  // must find everything in order.
  for (const PrefsDamage& c : cases) {
    SCOPED_TRACE(c.name);
    // Root ignores permission bits, so for root the file would be read normally and the expected
    // error would never come.
    if (c.needsNonRoot && ::geteuid() == 0) {
      std::printf("[   NOTE   ] skipped \"%s\": root reads any file\n", c.name);
      continue;
    }
    TempDir dir;
    dir.Write("data/prefs.json", kGoodPrefs);
    dir.Write("data/prefs.json.bak", kGoodPrefs);
    c.damage(dir);
    {
      World world(testing_support::TestOptions(dir));
      EXPECT_EQ(world.Prefs().GetInt("Coins"), c.coins);
      EXPECT_EQ(world.GetLog().ErrorCount(), c.errors);
      const auto warnings = world.GetLog().LinesAt(LogLevel::Warning);
      EXPECT_EQ(int(warnings.size()), c.warnings);
      // Whatever the cause, each error has to name the preference file, so that a reader of the
      // log knows what was affected.
      for (const auto& line : world.GetLog().LinesAt(LogLevel::Error)) EXPECT_NE(line.find("prefs.json"), std::string::npos) << line;
      for (const auto& kept : c.keptAside) EXPECT_TRUE(dir.Exists("data/" + kept)) << kept;
      // One more than what was loaded, so 8 after a recovery and 1 after a fresh start. The second
      // start can then tell this save from the old content.
      world.Prefs().SetInt("Coins", c.coins + 1);
      ASSERT_TRUE(world.Prefs().Save());
      // The copy the start used is still there after the first save.
      if (c.coins == 7) {
        // The file now says 8 and the backup must still say 7. A save that blindly moved the
        // current file to the backup would have put the damaged one over the only good copy.
        EXPECT_EQ(nlohmann::json::parse(dir.Read("data/prefs.json.bak"))["int"]["Coins"], 7);
      }
    }
    World again(testing_support::TestOptions(dir));
    EXPECT_EQ(again.Prefs().GetInt("Coins"), c.coins + 1);
    if (c.coins == 7) {
      // Only Coins was set after the recovery, so Name survives only if the whole good copy was
      // loaded and written back.
      EXPECT_EQ(again.Prefs().GetString("Name"), "kept");
    }
    // The damage was moved aside or replaced during the first run, so a second report would mean
    // it had been left in place.
    EXPECT_EQ(again.GetLog().ErrorCount(), 0);
    EXPECT_TRUE(again.GetLog().LinesAt(LogLevel::Warning).empty());
  }
}

TEST(Preferences, ValuesOutOfRangeOrOfTheWrongTypeReadAsTheirDefaultsWithOneWarning) {
  TempDir dir;
  // Low and High are the limits of a 32-bit int, and Past and Under lie one beyond them. Huge is
  // the largest unsigned 64-bit value, which a careless cast would turn into -1. Wide fits a
  // double but not a float, whose largest value is about 3.4e38.
  const std::string text =
      R"({"int":{"Good":5,"Low":-2147483648,"High":2147483647,"Past":2147483648,"Under":-2147483649,)"
      R"("Huge":18446744073709551615,"Half":1.5,"Word":"x"},)"
      R"("float":{"Ok":0.25,"Wide":1e300,"Nope":[1]},"string":{"S":"s","T":7}})";
  dir.Write("data/prefs.json", text);
  World world(testing_support::TestOptions(dir));
  auto& p = world.Prefs();
  EXPECT_EQ(p.GetInt("Good"), 5);
  // Written as a subtraction because 2147483648 does not fit an int, so the literal -2147483648
  // would have a wider type.
  EXPECT_EQ(p.GetInt("Low"), -2147483647 - 1);
  EXPECT_EQ(p.GetInt("High"), 2147483647);
  for (const char* key : {"Past", "Under", "Huge", "Half", "Word"}) {
    // A rejected value counts as absent, not as 0 or a clamped limit. The default -7 appears
    // nowhere in the file, so getting it back shows that the default was used.
    EXPECT_FALSE(p.HasKey(key)) << key;
    EXPECT_EQ(p.GetInt(key, -7), -7) << key;
  }
  EXPECT_FLOAT_EQ(p.GetFloat("Ok"), 0.25f);
  EXPECT_FALSE(p.HasKey("Wide"));
  EXPECT_FALSE(p.HasKey("Nope"));
  EXPECT_EQ(p.GetString("S"), "s");
  EXPECT_FALSE(p.HasKey("T"));
  const auto warnings = world.GetLog().LinesAt(LogLevel::Warning);
  // Eight values are rejected here, from Past to T, yet they share one line, so a badly edited
  // file cannot flood the log.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("\"Past\""), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("prefs.json.damaged-1"), std::string::npos) << warnings[0];
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
  // The text is kept byte for byte, so the rejected values can still be looked up after the store
  // has dropped them.
  EXPECT_EQ(dir.Read("data/prefs.json.damaged-1"), text);
}

TEST(Preferences, ACountHeldAtTheLargestIntStaysThereInsteadOfWrapping) {
  // The kill counters: an edited file may hold the largest int, which one
  // more kill must not turn negative.
  TempDir dir;
  World world(testing_support::TestOptions(dir));
  auto& p = world.Prefs();
  EXPECT_EQ(p.Increment("Kills"), 1) << "a missing count starts from 0";
  // One below the limit: the next Increment reaches 2147483647 and the one after must stay there.
  // Adding to a signed int at its limit would be undefined behaviour.
  p.SetInt("Kills", 2147483646);
  EXPECT_EQ(p.Increment("Kills"), 2147483647);
  EXPECT_EQ(p.Increment("Kills"), 2147483647);
  // Reads the stored value as well, since a clamped return value alone could hide a wrong one in
  // the store.
  EXPECT_EQ(p.GetInt("Kills"), 2147483647);
}

TEST(FileStore, AFolderInPlaceOfTheFileNeverCostsTheBackup) {
  TempDir dir;
  Log log;
  log.SetEcho(false);
  log.SetCapture(true);
  FileStore files(dir / "data", log);
  const std::string path = files.PathOf("State.json");
  // The backup is the only good copy here, as the name itself leads to a folder.
  dir.Write("data/State.json.bak", "good");
  std::filesystem::create_directories(path + "/inside");
  // A file cannot be renamed over a folder, so the write has to fail. Had it first moved the
  // folder to the backup's name, "good" would have been lost for a save that never happened.
  EXPECT_FALSE(files.WriteAtomic(path, "new"));
  EXPECT_EQ(dir.Read("data/State.json.bak"), "good");
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_NE(files.LastWriteError().find(path), std::string::npos) << "the caller reports it: " << files.LastWriteError();
}

TEST(FileStore, TheDataFolderLockRefusesASecondCopyAndClearsWhatKilledCopiesLeft) {
  TempDir dir;
  Log log;
  log.SetEcho(false);
  log.SetCapture(true);
  // Temporaries of other processes and of older versions; other files stay.
  for (const char* name : {"prefs.json.4242.tmp", "State.json.bak.17.tmp", "ArmyData.json.tmp", "notes.tmp", "State.json"})
    dir.Write(std::string("data/") + name, "x");
  {
    FileStore first(dir / "data", log);
    // The working temporary differs from the plain ".tmp" name, which is why the clearing below
    // has to know more than one form.
    EXPECT_NE(first.TempPathOf(first.PathOf("prefs.json")), first.PathOf("prefs.json") + ".tmp");
    first.LockDataDir();
    EXPECT_TRUE(first.Locked());
    for (const char* gone : {"prefs.json.4242.tmp", "State.json.bak.17.tmp", "ArmyData.json.tmp"})
      EXPECT_FALSE(dir.Exists(std::string("data/") + gone)) << gone;
    // Ends in ".tmp" like the others but must stay, so the clearing cannot go by the ending alone.
    EXPECT_TRUE(dir.Exists("data/notes.tmp"));
    EXPECT_TRUE(dir.Exists("data/State.json"));

    // Both stores live in one process, so the lock has to hold between two opens of the same
    // process. Classic fcntl record locks belong to the process and would let this one in.
    FileStore second(dir / "data", log);
    EXPECT_THROW(second.LockDataDir(), DataFolderInUse);
    // A refused store must not believe it holds the lock after the throw.
    EXPECT_FALSE(second.Locked());
    // A world asked to lock the folder refuses to start on it.
    auto options = testing_support::TestOptions(dir);
    options.lockDataDir = true;
    EXPECT_THROW(World{options}, DataFolderInUse);
  }
  // The scope above has ended and the first store's lock with it, so a later store can take the
  // folder without any clean-up by hand.
  FileStore later(dir / "data", log);
  later.LockDataDir();
  EXPECT_TRUE(later.Locked());
  // A refusal reaches the caller as an exception and must not also be logged as an error.
  EXPECT_EQ(log.ErrorCount(), 0);
}

TEST(FileStore, ALockFileRemovedOrReplacedWhileTheGameRunsStopsItsSaves) {
  // Removed, a second copy may make a new one and lock it; replaced, the
  // name gives a file nobody here locked. Either way the first copy no longer
  // knows who writes the folder.
  struct Case {
    const char* name;
    // Gets the full path of the lock file and changes what that name gives, while the first store
    // still runs.
    std::function<void(const std::string& lock)> change;
  };
  const std::vector<Case> cases = {
      {"removed", [](const std::string& lock) { std::filesystem::remove(lock); }},
      {"replaced",
       [](const std::string& lock) {
         // Made under another name and then renamed over the lock, so the name passes straight to
         // a different file and is never missing in between.
         std::FILE* f = std::fopen((lock + ".new").c_str(), "w");
         std::fclose(f);
         std::filesystem::rename(lock + ".new", lock);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Log log;
    log.SetEcho(false);
    log.SetCapture(true);
    FileStore first(dir / "data", log);
    first.LockDataDir();
    ASSERT_TRUE(first.Locked());
    const std::string state = first.PathOf("State.json");
    ASSERT_TRUE(first.WriteAtomic(state, "first"));
    // A file that is open lives on when its name is removed or replaced, so the first store still
    // holds a lock on it. Only a look at what the name gives now can show that this lock guards
    // nothing.
    c.change(first.PathOf(FileStore::kLockFileName));

    FileStore second(dir / "data", log);
    second.LockDataDir();  // gets in: the name no longer gives the first copy's lock
    ASSERT_TRUE(second.Locked());
    ASSERT_TRUE(second.WriteAtomic(state, "second"));
    // Three failed saves in a row, because the error must come once for the lost lock and not once
    // for each attempt.
    for (int save = 0; save < 3; ++save) {
      EXPECT_FALSE(first.WriteAtomic(state, "first again"));
      first.ReportUnsaved(state, "Can't save State.json (" + first.LastWriteError() + ")");
    }
    // One stray write by the first copy would show here twice: the file would read "first again"
    // and the backup "second".
    EXPECT_EQ(dir.Read("data/State.json"), "second");
    EXPECT_EQ(dir.Read("data/State.json.bak"), "first") << "the second copy's backup stands too";
    // The failed writes are what made the first store notice. Locked was true until the lock file
    // changed.
    EXPECT_FALSE(first.Locked());
    EXPECT_TRUE(second.Locked());
    EXPECT_EQ(first.Unsaved().count(state), 1u) << "the run ends telling it was not saved";
    EXPECT_NE(first.LastWriteError().find(FileStore::kLockFileName), std::string::npos) << first.LastWriteError();
    const auto errors = log.LinesAt(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << "one line, not one a save";
    EXPECT_NE(errors[0].find(first.PathOf(FileStore::kLockFileName)), std::string::npos) << errors[0];
  }
}

TEST(FileStore, ACopyThatGetsInBetweenTheLockCheckAndTheRenameIsToldAsTheLostLock) {
  // The second copy clears the first one's temporaries as it starts, so the
  // first's rename fails: that is the lost lock, told once, not a disk error.
  for (const bool savePoint : {false, true}) {
    SCOPED_TRACE(savePoint ? "a save point's files" : "one file");
    TempDir dir;
    Log log;
    log.SetEcho(false);
    log.SetCapture(true);
    FileStore first(dir / "data", log);
    first.LockDataDir();
    ASSERT_TRUE(first.Locked());
    const std::string state = first.PathOf("State.json"), bank = first.PathOf("Bank.json");
    ASSERT_TRUE(first.WriteAtomic(state, "first"));
    // Plays the second copy's start inside a running save. Once the backup is made it removes the
    // lock file and the temporary, so the rename that follows has nothing to move. It may run for
    // more than one file, as removing a missing file is no error.
    first.SetFaultHook([&](SaveStage s, const std::string& path) {
      if (s != SaveStage::BackupMade) return;
      std::filesystem::remove(first.PathOf(FileStore::kLockFileName));
      std::filesystem::remove(first.TempPathOf(path));
    });
    if (savePoint) {
      // Inside a save point the files are only collected, so the result that counts is that of
      // CloseSavePoint and not those of the two writes.
      first.OpenSavePoint();
      first.WriteAtomic(state, "first again");
      first.WriteAtomic(bank, "paid");
      EXPECT_FALSE(first.CloseSavePoint());
    } else {
      EXPECT_FALSE(first.WriteAtomic(state, "first again"));
      first.ReportUnsaved(state, "Can't save State.json (" + first.LastWriteError() + ")");
    }
    first.SetFaultHook(nullptr);
    EXPECT_FALSE(first.Locked());
    // The interrupted save must leave the earlier content under the name, not a missing file.
    EXPECT_EQ(dir.Read("data/State.json"), "first");
    const auto errors = log.LinesAt(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << errors.front();
    EXPECT_NE(errors[0].find("was removed or replaced"), std::string::npos) << errors[0];
  }
}

TEST(FileStore, ALockThatCannotBeMadeIsToldWithTheReasonOfTheFirstTry) {
  // The lock's name leads where no file can be made and none is: the second
  // try (open what is there) finds nothing, but that is not why it failed.
  TempDir dir;
  std::filesystem::create_directories(dir / "data");
  // Sysfs takes no new files, not even from root, so the refusal does not depend on who runs the
  // test.
  const std::string nowhere = "/sys/castle-test-lock";
  // Makes the same attempt by hand to learn which error this machine gives, so the expected text
  // below is not tied to one code.
  const int probe = ::open(nowhere.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // Read at once, because any later library call may overwrite errno.
  const int why = errno;
  if (probe >= 0) {
    ::close(probe);
    ::unlink(nowhere.c_str());
    GTEST_SKIP() << nowhere << " takes new files here";
  }
  // If the folder itself were missing, the first try would fail with ENOENT too, and the checks
  // below could not tell the two tries apart.
  if (why == ENOENT) GTEST_SKIP() << "no sysfs to refuse the file";
  // A link to a file that does not exist. Opening it with O_CREAT tries to create the target and
  // is refused, while opening it without finds nothing and gives ENOENT.
  std::filesystem::create_symlink(nowhere, dir / "data/castle.lock");
  Log log;
  log.SetEcho(false);
  log.SetCapture(true);
  FileStore files(dir / "data", log);
  // Unlike a folder in use, a lock that cannot be made does not throw: the store carries on
  // unlocked and leaves a warning.
  files.LockDataDir();
  EXPECT_FALSE(files.Locked());
  const auto warnings = log.LinesAt(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(std::strerror(why)), std::string::npos) << warnings[0];
  EXPECT_EQ(warnings[0].find(std::strerror(ENOENT)), std::string::npos) << warnings[0];
}

namespace {

// Reads in binary and byte by byte, so line ends and control characters compare exactly. A missing
// file gives an empty string, the same as an empty one.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(SavePoint, ItsFilesReachTheDiskTogetherAndAStopMidwayIsFinishedAtTheNextStart) {
  // The bank's file and the preferences, stopped at every step of their
  // commit: the next start holds both old values or both new ones.
  const SaveStage stops[] = {SaveStage::TempWritten, SaveStage::BackupMade, SaveStage::Journaled, SaveStage::Renamed};
  for (SaveStage stop : stops) {
    // The commit covers two files, so a stage told for each file comes twice: 1 stops it at the
    // first file and 2 at the second.
    for (int nth = 1; nth <= 2; ++nth) {
      if (stop == SaveStage::Journaled && nth == 2) continue;  // one journal a commit
      SCOPED_TRACE(std::to_string(int(stop)) + " #" + std::to_string(nth));
      TempDir dir;
      std::string bank;
      {
        World world(testing_support::TestOptions(dir));
        bank = world.Files().PathOf("Bank.json");
        // The newline and the control byte check that content is carried as raw bytes and not line
        // by line.
        ASSERT_TRUE(world.Files().WriteAtomic(bank, "old \n\x01 bytes"));
        world.Prefs().SetInt("Paid", 0);
        ASSERT_TRUE(world.Prefs().Save());
        int seen = 0;
        world.Files().SetFaultHook([&](SaveStage s, const std::string&) {
          // Only calls for the chosen stage are counted. With TempWritten and nth 2, the first
          // file passes as seen becomes 1 and the second throws as it becomes 2.
          if (s == stop && ++seen == nth) throw SimulatedCrash{};
        });
        // No call in this block ends the point, so the commit runs in its destructor at the
        // closing brace. The throw has to be able to leave from there.
        EXPECT_THROW(
            {
              SavePoint point(world.Files(), world.Prefs());
              ASSERT_TRUE(world.Files().WriteAtomic(bank, "new\n7\nbytes"));
              EXPECT_TRUE(ReadAll(bank) == "old \n\x01 bytes") << "held until the point ends";
              world.Prefs().SetInt("Paid", 1);
            },
            SimulatedCrash);
        world.Files().SetFaultHook(nullptr);
        world.Prefs().Load();  // as a stop: the destructor writes nothing
      }
      World again(testing_support::TestOptions(dir));
      // The temporaries come before the journal: a stop there keeps both old
      // files; after the journal the start finishes the commit.
      const bool done = stop != SaveStage::TempWritten;
      // BackupMade counts as done although the list above names it before Journaled: backups are
      // made once the journal is on disk, so the next start can finish from there.
      EXPECT_EQ(again.Prefs().GetInt("Paid", -1), done ? 1 : 0);
      EXPECT_EQ(ReadAll(bank), done ? "new\n7\nbytes" : "old \n\x01 bytes");
      // Finishing a commit leaves one warning. A stop before the journal changed neither file, so
      // there is nothing to tell.
      EXPECT_EQ(again.GetLog().LinesAt(LogLevel::Warning).size(), done ? 1u : 0u);
      // A journal left behind would be applied again at a later start and undo newer saves.
      EXPECT_FALSE(again.Files().Exists(again.Files().PathOf(FileStore::kJournalFileName)));
    }
  }
}

TEST(SavePoint, ADamagedJournalIsKeptAsideWithOneLineAndTheFilesStayAsTheyAre) {
  TempDir dir;
  {
    World world(testing_support::TestOptions(dir));
    world.Prefs().SetInt("Paid", 3);
    ASSERT_TRUE(world.Prefs().Save());
  }
  // The stream is a temporary, so it is closed and its text on disk by the end of this statement,
  // before the next world starts. Were the "{}" taken as the new preferences, Paid would be gone,
  // so reading 3 shows that nothing of the journal was applied.
  std::ofstream(dir / "data/saves.journal") << "castle save point 1\nprefs.json\n999\n{}";
  World again(testing_support::TestOptions(dir));
  EXPECT_EQ(again.Prefs().GetInt("Paid"), 3);
  const auto errors = again.GetLog().LinesAt(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("saves.journal"), std::string::npos) << errors[0];
  EXPECT_TRUE(again.Files().Exists(again.Files().PathOf("saves.journal.damaged-1")));
}

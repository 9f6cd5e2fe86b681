// Two copies of castle on one data folder: the second refuses to start, and
// a copy whose lock was taken from under it saves nothing more.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "castle_child.h"
#include "castle_run.h"
#include "engine/storage.h"
#include "temp_dir.h"

namespace {

using testing_support::RunCastle;
using testing_support::TempDir;

/// Someone holds the folder's lock (a probe that takes it lets it go at once).
bool LockHeld(const std::string& dataDir) {
  const int fd = ::open((dataDir + "/" + engine::FileStore::kLockFileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

}  // namespace

TEST(CastleDataFolder, ASecondCopyOnTheFolderRefusesWithOneLine) {
  TempDir dir;
  const std::string data = dir / "data";
  const std::string assets = testing_support::ProjectAssets();
  // The first copy: a long run, ended by the test.
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    ::execl(CASTLE_BINARY, CASTLE_BINARY, "--scene", "Sample", "--frames", "100000000", "--assets", assets.c_str(),
            "--data-dir", data.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!LockHeld(data) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(LockHeld(data)) << "the first copy never locked the folder";

  const auto second = RunCastle("--scene Sample --frames 10 --assets " + assets + " --data-dir " + data);
  EXPECT_NE(second.exitCode, 0) << second.out;
  EXPECT_EQ(std::count(second.out.begin(), second.out.end(), '\n'), 1) << second.out;
  EXPECT_TRUE(second.Has("castle: the data folder " + data + " is in use by another copy of the game")) << second.out;

  ::kill(first, SIGKILL);
  int status = 0;
  ::waitpid(first, &status, 0);
  // A killed copy's lock goes with it, and so do the temporaries it left.
  dir.Write("data/prefs.json." + std::to_string(first) + ".tmp", "torn");
  const auto after = RunCastle("--scene Sample --frames 10 --assets " + assets + " --data-dir " + data);
  EXPECT_EQ(after.exitCode, 0) << after.out;
  EXPECT_FALSE(dir.Exists("data/prefs.json." + std::to_string(first) + ".tmp"));
}

TEST(CastleDataFolder, ACopyWhoseLockFileWasRemovedSavesNothingMoreAndEndsWithExit4) {
  TempDir dir;
  const std::string data = dir / "data";
  // The game time is saved every second of play.
  testing_support::CastleChild first({CASTLE_BINARY, "--skip-tutorial", "--seconds", "300", "--data-dir", data},
                                     {dir.Path(), "", std::nullopt, true});
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(first.ReadUntil("day 1  00:00 peace", std::chrono::steady_clock::now() + std::chrono::seconds(60)))
      << first.Out();
  ASSERT_TRUE(LockHeld(data));
  ASSERT_EQ(::unlink((data + "/" + engine::FileStore::kLockFileName).c_str()), 0);
  // A second copy now gets in, as nothing tells it of the first; the first
  // waits meanwhile, so that it still has saves to make after.
  first.Signal(SIGSTOP);
  const auto second = RunCastle("--skip-tutorial --frames 10 --data-dir " + data, dir.Path());
  const std::string prefs = dir.Read("data/prefs.json"), state = dir.Read("data/State.json");
  first.Signal(SIGCONT);
  ASSERT_EQ(second.exitCode, 0) << second.out;

  const int status = first.Reap();
  const std::string& out = first.Out();
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 4) << out;
  EXPECT_TRUE(out.find("played 05:00") != std::string::npos) << "the run plays to its end:\n" << out;
  const std::string lost = data + "/" + engine::FileStore::kLockFileName + " was removed or replaced";
  const auto told = out.find(lost);
  EXPECT_NE(told, std::string::npos) << out;
  EXPECT_EQ(out.find(lost, told + 1), std::string::npos) << "one line, not one a save:\n" << out;
  EXPECT_EQ(out.find("saves again at the next save point"), std::string::npos) << out;
  EXPECT_NE(out.find("castle: the progress was not saved: "), std::string::npos) << out;
  EXPECT_EQ(dir.Read("data/prefs.json"), prefs) << "the second copy's saves stand";
  EXPECT_EQ(dir.Read("data/State.json"), state);
}

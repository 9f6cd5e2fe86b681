// Two copies of castle on one data folder: the second refuses to start.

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

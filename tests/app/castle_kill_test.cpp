// castle killed with SIGKILL at random moments, many of them inside saves:
// every restart starts, and finds each file as its last completed save left
// it (or as the save under way at the kill had made it).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "short_day_assets.h"
#include "temp_dir.h"

using testing_support::TempDir;
using Clock = std::chrono::steady_clock;

namespace {

using testing_support::ShortDayAssets;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kKills = 30;  // a sanitizer build starts several times slower
#else
constexpr int kKills = 200;
#endif

/// A running castle whose stdout is read through a pipe and stderr goes to a file.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::string& errFile) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv;
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(fds[1]);
    fd_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      Reap();
    }
    if (fd_ >= 0) close(fd_);
  }
  bool Started() const { return pid_ > 0 && fd_ >= 0; }

  /// Reads what is there until the text appears, the deadline passes or the pipe closes.
  bool ReadUntil(const std::string& text, Clock::time_point deadline, std::size_t from = 0) {
    while (out_.find(text, from) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0 || !ReadSome(int(left))) return out_.find(text, from) != std::string::npos;
    }
    return true;
  }
  /// Kills it and reads the rest of what it wrote.
  int KillAndReap() {
    kill(pid_, SIGKILL);
    return Reap();
  }
  int Reap() {
    while (ReadSome(-1)) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }
  const std::string& Out() const { return out_; }

 private:
  bool ReadSome(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[8192];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    out_.append(buf, std::size_t(n));
    return true;
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  bool reaped_ = false;
  std::string out_;
};

/// What the runs so far say each file must hold at the next start.
struct Expected {
  std::string saved;              ///< Content fingerprint of the last completed save.
  std::set<std::string> underWay; ///< Saves begun after it, cut short or not.
};

/// Checks a run's "loaded" lines against the expectations, then follows its saves.
void Follow(const std::string& out, std::map<std::string, Expected>& files, int run, bool& checkedStart) {
  std::istringstream in(out);
  std::string word, name, hash;
  std::map<std::string, std::string> loaded;
  std::string line;
  checkedStart = false;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    if (!(l >> word >> name >> hash) || hash.size() != 16) continue;
    if (word == "loaded") {
      loaded[name] = hash;
    } else if (word == "play") {
      break;
    }
  }
  // The loaded lines come first; a run killed before them said nothing.
  if (out.find("loaded ") != std::string::npos || out.find("play from") != std::string::npos) {
    checkedStart = true;
    for (auto& [file, want] : files) {
      if (want.saved.empty()) continue;
      auto it = loaded.find(file);
      ASSERT_NE(it, loaded.end()) << "run " << run << ": " << file << " was saved but is gone";
      const bool ok = it->second == want.saved || want.underWay.count(it->second) != 0;
      ASSERT_TRUE(ok) << "run " << run << ": " << file << " holds " << it->second << ", its last completed save was "
                      << want.saved;
      want.saved = it->second;
      want.underWay.clear();
    }
  }
  std::istringstream again(out);
  while (std::getline(again, line)) {
    std::istringstream l(line);
    if (!(l >> word >> name >> hash)) continue;
    if (word == "saving") files[name].underWay.insert(hash);
    if (word == "saved") {
      files[name].saved = hash;
      files[name].underWay.clear();
    }
  }
}

bool HasErrorLines(const std::string& errFile) {
  std::ifstream in(errFile);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("[error]", 0) == 0) return true;
  return false;
}

}  // namespace

TEST(CastleKilled, EveryRestartStartsAndNoCompletedSaveIsLost) {
  TempDir dir;
  const std::string assets = ShortDayAssets(dir);
  const std::vector<std::string> args = {CASTLE_BINARY, "--assets", assets, "--data-dir", dir / "data",
                                         "--days", "100000", "--war-limit", "100000", "--report-saves"};
  std::mt19937 rng(20261227);
  std::map<std::string, Expected> files;
  int insideSaves = 0, beforePlay = 0, saves = 0;
  double startupMs = 50;
  const auto began = Clock::now();
  for (int run = 0; run < kKills; ++run) {
    const std::string errFile = dir / ("err-" + std::to_string(run));
    Child child(args, errFile);
    ASSERT_TRUE(child.Started());
    const auto spawned = Clock::now();
    auto sleepFor = [&](double ms) { child.ReadUntil("\x01", Clock::now() + std::chrono::microseconds(long(ms * 1000))); };
    // One kill in eight lands during the start; of the others, half come at
    // any moment of play and half just after a save has begun.
    const unsigned kind = rng() % 8;
    if (kind == 0) {
      sleepFor(std::uniform_real_distribution<double>(0, startupMs)(rng));
      ++beforePlay;
    } else {
      ASSERT_TRUE(child.ReadUntil("play from", spawned + std::chrono::seconds(60)))
          << "run " << run << " did not start:\n" << child.Out();
      startupMs = std::chrono::duration<double, std::milli>(Clock::now() - spawned).count();
      if (kind <= 4) {
        sleepFor(std::uniform_real_distribution<double>(0, 120)(rng));
      } else {
        sleepFor(std::uniform_real_distribution<double>(0, 60)(rng));
        child.ReadUntil("saving ", Clock::now() + std::chrono::milliseconds(150), child.Out().size());
        sleepFor(std::uniform_real_distribution<double>(0, 1.5)(rng));
      }
    }
    const int status = child.KillAndReap();
    ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run << " ended by itself:\n" << child.Out();
    const std::string& out = child.Out();
    const auto lastSaving = out.rfind("saving "), lastSaved = out.rfind("saved ");
    if (lastSaving != std::string::npos && (lastSaved == std::string::npos || lastSaved < lastSaving)) ++insideSaves;
    for (std::size_t at = out.find("saved "); at != std::string::npos; at = out.find("saved ", at + 1)) ++saves;
    bool checked = false;
    Follow(out, files, run, checked);
    if (HasFatalFailure()) return;
    EXPECT_FALSE(HasErrorLines(errFile)) << "run " << run << " logged errors";
  }
  // A last run plays to its end.
  Child last({CASTLE_BINARY, "--assets", assets, "--data-dir", dir / "data", "--frames", "10", "--report-saves"},
             dir / "err-last");
  const int status = last.Reap();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << last.Out();
  bool checked = false;
  Follow(last.Out(), files, kKills, checked);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(HasErrorLines(dir / "err-last"));
  EXPECT_GT(files["prefs.json"].saved.size(), 0u);
  const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
  std::printf("%d kills in %.1f s: %d inside a save, %d before play; %d completed saves\n", kKills, seconds, insideSaves,
              beforePlay, saves);
  EXPECT_GT(insideSaves, kKills / 8) << "too few kills landed inside a save to tell";
}

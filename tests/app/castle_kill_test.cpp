// castle killed with SIGKILL at random moments, many of them inside saves:
// every restart starts, and finds each file as its last completed save left
// it (or as the save under way at the kill had made it).

#include <gtest/gtest.h>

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
#include "castle_child.h"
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
struct Child : testing_support::CastleChild {
  Child(const std::vector<std::string>& args, const std::string& errFile) : CastleChild(args, ErrorsTo(errFile)) {}
  static Options ErrorsTo(const std::string& errFile) {
    Options o;
    o.errFile = errFile;
    return o;
  }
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

// castle on a data folder that takes no writes, and stopped by the signals a
// terminal, a service manager or a closed session sends.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <ostream>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "castle_child.h"
#include "castle_run.h"
#include "temp_dir.h"

using testing_support::TempDir;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

/// castle run as a shell started from a terminal runs it, its output and
/// errors on one pipe.
struct Castle : testing_support::CastleChild {
  Castle(const std::vector<std::string>& args, const std::string& workDir, std::optional<rlim_t> fileSize = {})
      : CastleChild(WithBinary(args), Options{workDir, "", fileSize, true}) {}
  static std::vector<std::string> WithBinary(std::vector<std::string> args) {
    args.insert(args.begin(), CASTLE_BINARY);
    return args;
  }
  int Wait() { return Reap(); }
};

/// "N error lines" of the summary line, or -1 when the run printed none.
int SummaryErrorLines(const std::string& out) {
  std::smatch m;
  if (!std::regex_search(out, m, std::regex(R"(objects alive, (\d+) error lines)"))) return -1;
  return std::stoi(m[1]);
}

/// Names in the folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

bool AnyTemporary(const std::string& folder) {
  for (const auto& n : Names(folder))
    if (n.find(".tmp") != std::string::npos) return true;
  return false;
}

std::string StatusText(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace

/// Ways a data folder stops taking writes.
struct NoWrites {
  const char* name;
  bool readOnly;                   ///< chmod a-w on the folder: root writes all the same, so it is skipped there.
  std::optional<rlim_t> fileSize;  ///< ulimit -f: every write of a byte fails (SIGXFSZ, then EFBIG), for root too.
};
void PrintTo(const NoWrites& c, std::ostream* os) { *os << c.name; }

class CastleDisks : public ::testing::TestWithParam<NoWrites> {};

TEST_P(CastleDisks, AFolderThatTakesNoWritesIsToldBoundedlyAndTheRunEndsNonZero) {
  const NoWrites& c = GetParam();
  TempDir dir;
  const std::string data = dir / "data";
  // A game saved once, so the run starts from saves it cannot replace.
  {
    Castle first({"--seconds", "3", "--data-dir", data}, dir.Path());
    ASSERT_EQ(StatusText(first.Wait()), "exit 0") << first.Out();
  }
  const auto before = Names(data);
  const std::string prefsBefore = dir.Read("data/prefs.json");
  if (c.readOnly) {
    chmod(data.c_str(), 0555);
    const std::string probe = data + "/probe";
    if (std::ofstream(probe).good()) {
      fs::remove(probe);
      chmod(data.c_str(), 0755);
      GTEST_SKIP() << "writes to a read-only folder still succeed here (root); the file size limit case stands in";
    }
  }
  // 30 s of play: the game time is saved every second.
  Castle run({"--seconds", "30", "--data-dir", data}, dir.Path(), c.fileSize);
  ASSERT_TRUE(run.Started());
  const int status = run.Wait();
  chmod(data.c_str(), 0755);
  const std::string& out = run.Out();
  EXPECT_EQ(StatusText(status), "exit 4") << out;
  EXPECT_NE(out.find("played 00:30"), std::string::npos) << "the run plays to its end:\n" << out;
  const int errors = SummaryErrorLines(out);
  EXPECT_GE(errors, 1) << out;
  EXPECT_LE(errors, 3) << "a line for the saves and one for the message log, not one a frame:\n" << out;
  EXPECT_NE(out.find("castle: the progress was not saved: "), std::string::npos) << out;
  EXPECT_NE(out.find("prefs.json"), std::string::npos) << out;
  EXPECT_EQ(Names(data), before) << "nothing left behind:\n" << out;
  EXPECT_EQ(dir.Read("data/prefs.json"), prefsBefore);
}

INSTANTIATE_TEST_SUITE_P(Folders, CastleDisks,
                         ::testing::Values(NoWrites{"ReadOnlyFolder", true, std::nullopt},
                                           NoWrites{"FileSizeLimitOfZero", false, rlim_t(0)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CastleSignals, TermIntAndHupFinishTheFrameSaveAndEndByTheSignal) {
  for (int s : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string name = s == SIGTERM ? "SIGTERM" : s == SIGINT ? "SIGINT" : "SIGHUP";
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string data = dir / "data";
    Castle run({"--days", "3", "--skip-tutorial", "--data-dir", data}, dir.Path());
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.ReadUntil("day 1  00:00 peace", Clock::now() + std::chrono::seconds(60))) << run.Out();
    // Into play, where the game time is saved every second; a short wait, so
    // that the signal comes within the first peace: half a second let a fast
    // run reach the frame where a won war had saved the next day and the
    // mode had not yet changed, and the next start then rightly went on in peace.
    usleep(100'000);
    run.Signal(s);
    const int status = run.Wait();
    const std::string& out = run.Out();
    ASSERT_TRUE(WIFSIGNALED(status)) << StatusText(status) << "\n" << out;
    EXPECT_EQ(WTERMSIG(status), s) << out;
    EXPECT_NE(out.find("; stopped: " + name + ", once the frame was done"), std::string::npos) << out;
    EXPECT_NE(out.find("castle: stopped by " + name), std::string::npos) << out;
    EXPECT_FALSE(AnyTemporary(data)) << out;
    EXPECT_EQ(SummaryErrorLines(out), 0) << out;
    const auto prefs = nlohmann::json::parse(dir.Read("data/prefs.json"), nullptr, false);
    ASSERT_TRUE(prefs.is_object()) << dir.Read("data/prefs.json");
    // The pending game time was written: the next start goes on from where it stopped.
    std::smatch now;
    ASSERT_TRUE(std::regex_search(out, now, std::regex(R"(now (\w+)( at \d+ s)?; stopped)"))) << out;
    Castle next({"--frames", "10", "--data-dir", data}, dir.Path());
    EXPECT_EQ(StatusText(next.Wait()), "exit 0") << next.Out();
    const std::string from = "play from saved " + now[1].str() + (now[1] == "peace" ? now[2].str() : "");
    EXPECT_NE(next.Out().find(from), std::string::npos) << from << "\n" << next.Out();
  }
}

TEST(CastleSignals, LinesPrintedBeforeAKillAreInTheOutput) {
  // A line is out the moment it is printed, not when a buffer fills or the
  // run ends: a copy that aborts (or is killed) keeps what it told so far.
  TempDir dir;
  const std::string picture = dir / "picture.png";
  Castle run({"--scene", "Sample", "--assets", testing_support::ProjectAssets(), "--frames", "100000000", "--snapshot", picture,
              "--snapshot-at", "1", "--data-dir", dir / "data"},
             dir.Path());
  ASSERT_TRUE(run.Started());
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!fs::exists(picture) && Clock::now() < deadline) usleep(20'000);
  ASSERT_TRUE(fs::exists(picture));
  usleep(500'000);  // the line follows the picture at once; the run goes on
  const int status = run.KillAndReap();
  ASSERT_TRUE(WIFSIGNALED(status)) << StatusText(status) << "\n" << run.Out();
  EXPECT_NE(run.Out().find("snapshot at 1.00 game seconds: " + picture), std::string::npos) << run.Out();
}

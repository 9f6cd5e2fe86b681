// castle --hash: two runs with the same seed and inputs end in the same state
// and write the same message log; another seed plays differently.

#include <gtest/gtest.h>


#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "short_day_assets.h"
#include "castle_run.h"
#include "temp_dir.h"

using testing_support::TempDir;

namespace {

using testing_support::ShortDayAssets;

struct CastleRun {
  int exitCode = -1;
  std::string out;
  std::string hash;
  std::string messageLog;
  std::string roster;  ///< ArmyData.json at the end.
};

/// Runs castle in a folder of its own (the message log goes to the working folder).
CastleRun Castle(const std::string& folder, const std::string& args) {
  std::filesystem::create_directories(folder);
  const auto run = testing_support::RunCastle(args + " --skip-tutorial --data-dir data", folder);
  CastleRun r;
  r.exitCode = run.exitCode;
  r.out = run.out;
  std::smatch m;
  if (std::regex_search(r.out, m, std::regex("hash ([0-9a-f]{16})"))) r.hash = m[1];
  std::ifstream in(folder + "/my_log_0.txt", std::ios::binary);
  r.messageLog.assign(std::istreambuf_iterator<char>(in), {});
  std::ifstream army(folder + "/data/ArmyData.json", std::ios::binary);
  r.roster.assign(std::istreambuf_iterator<char>(army), {});
  return r;
}

/// The run's lines without the wall-clock figures.
std::string PlayLines(const std::string& out) {
  return std::regex_replace(out, std::regex(R"(, [0-9.]+ wall seconds \([0-9]+x\))"), "");
}

}  // namespace

TEST(CastleReproducible, SameSeedSameEndStateAndMessageLogOtherSeedDiffers) {
  TempDir dir;
  const std::string assets = ShortDayAssets(dir);
  const std::string args = "--assets " + assets + " --seconds 60 --hash";
  const CastleRun a = Castle(dir / "a", args + " --seed 7");
  const CastleRun b = Castle(dir / "b", args + " --seed 7");
  const CastleRun c = Castle(dir / "c", args + " --seed 8");
  for (const CastleRun* r : {&a, &b, &c}) {
    ASSERT_EQ(r->exitCode, 0) << r->out;
    ASSERT_FALSE(r->hash.empty()) << r->out;
    EXPECT_NE(r->out.find(" war\n"), std::string::npos) << "the run should reach the war\n" << r->out;
  }
  EXPECT_EQ(a.hash, b.hash);
  EXPECT_EQ(PlayLines(a.out), PlayLines(b.out));
  EXPECT_FALSE(a.messageLog.empty());
  EXPECT_EQ(a.messageLog, b.messageLog);
  EXPECT_NE(a.hash, c.hash) << "the wave is drawn from the seed";
}

TEST(CastleReproducible, WholeDaysRepeatAndTheSavesGoOnFromTheSameState) {
  TempDir dir;
  const std::string assets = ShortDayAssets(dir);
  const std::string args = "--assets " + assets + " --days 1 --war-limit 20 --hash --seed 3";
  const CastleRun a = Castle(dir / "a", args);
  const CastleRun b = Castle(dir / "b", args);
  ASSERT_EQ(a.exitCode, 0) << a.out;
  ASSERT_EQ(b.exitCode, 0) << b.out;
  EXPECT_EQ(a.hash, b.hash);
  EXPECT_EQ(a.messageLog, b.messageLog);
  // The second run of each folder starts from its saves: still alike.
  const CastleRun a2 = Castle(dir / "a", args);
  const CastleRun b2 = Castle(dir / "b", args);
  EXPECT_EQ(a2.hash, b2.hash);
  EXPECT_NE(a2.hash, a.hash);
  EXPECT_EQ(a2.messageLog, b2.messageLog);
}

TEST(CastleReproducible, RunsWithPurchasesRepeatTheirRosterLogAndHash) {
  // Bought units get roster ids; they are saved, sent on the bus and hashed.
  TempDir dir;
  const std::string script = dir / "buy.jsonl";
  std::ofstream(script) << "{\"t\": 1, \"coins\": 200}\n"
                           "{\"t\": 5, \"buy\": \"swordsman\", \"post\": \"wall\", \"count\": 2}\n";
  const std::string args = "--seed 7 --days 2 --hash --input " + script;
  const CastleRun a = Castle(dir / "a", args);
  const CastleRun b = Castle(dir / "b", args);
  for (const CastleRun* r : {&a, &b}) {
    ASSERT_EQ(r->exitCode, 0) << r->out;
    ASSERT_FALSE(r->hash.empty()) << r->out;
    EXPECT_NE(r->out.find("trained swordsman for the wall"), std::string::npos) << r->out;
  }
  const auto units = nlohmann::json::parse(a.roster)["Units"];
  EXPECT_EQ(units.size(), 2u) << a.roster;
  EXPECT_EQ(a.roster, b.roster);
  EXPECT_EQ(PlayLines(a.out), PlayLines(b.out));
  EXPECT_EQ(a.messageLog, b.messageLog);
  EXPECT_EQ(a.hash, b.hash);
}

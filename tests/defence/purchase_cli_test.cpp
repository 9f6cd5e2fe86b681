// castle with an input script that buys units: each line is the barracks
// window's taps, printed as the window shows them, and each unit is printed
// as it is trained and posted; malformed purchase lines stop the run with
// the script's file and line.

#include <gtest/gtest.h>


#include <cstdio>
#include <fstream>
#include <string>

#include "castle_run.h"
#include "temp_dir.h"

namespace {

using Run = testing_support::CastleResult;
Run Castle(const std::string& args) { return testing_support::RunCastle(args); }


std::string Script(const testing_support::TempDir& dir, const std::string& text) {
  const std::string path = dir / "buy.jsonl";
  std::ofstream(path) << text;
  return path;
}

}  // namespace

TEST(CastlePurchases, UnitsBoughtByTheScriptArePrintedAsTrainedAndPosted) {
  testing_support::TempDir dir;
  // A new game has the game data's 150 coins; with the 30 granted they pay
  // for two swordsmen (25 each) and two archers (30 each), 70 left, not for
  // the knight (75).
  const auto script = Script(dir,
                             "# the start of play\n"
                             "{\"t\": 1, \"coins\": 30}\n"
                             "{\"t\": 2, \"buy\": \"swordsman\", \"post\": \"wall\", \"count\": 2}\n"
                             "{\"t\": 3, \"buy\": \"archer\", \"post\": \"castle\", \"count\": 2}\n"
                             "{\"t\": 4, \"buy\": \"knight\", \"post\": \"guard\"}\n");
  const auto r = Castle("--seconds 80 --input " + script + " --data-dir " + dir / "data");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_TRUE(r.Has("trained swordsman for the wall, posted to the wall")) << r.out;
  EXPECT_TRUE(r.Has("trained archer for the castle, posted to the castle")) << r.out;
  EXPECT_FALSE(r.Has("trained knight")) << r.out;
  EXPECT_TRUE(r.Has("barracks: 2 swordsmen for the wall, 6 / 8 empty places")) << r.out;
  EXPECT_TRUE(r.Has("barracks: 2 archers for the castle, 4 / 6 empty places")) << r.out;
  EXPECT_TRUE(r.Has("barracks: 0 of 1 knight for the guard")) << r.out;
  EXPECT_TRUE(r.Has("(Not enough coins)")) << r.out;
  EXPECT_FALSE(r.Has("Not enough funds to buy unit")) << "the window offers no purchase the bank cannot pay\n" << r.out;
  std::size_t trained = 0;
  for (std::size_t at = r.out.find("trained "); at != std::string::npos; at = r.out.find("trained ", at + 1)) ++trained;
  EXPECT_EQ(trained, 4u) << r.out;
}

TEST(CastlePurchases, AMalformedPurchaseLineStopsTheRunNamingItsLine) {
  testing_support::TempDir dir;
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"{\"t\": 1, \"buy\": \"dragon\", \"post\": \"wall\"}", "\"buy\" expects swordsman, archer or knight"},
      {"{\"t\": 1, \"buy\": \"archer\"}", "\"buy\" needs a \"post\""},
      {"{\"t\": 1, \"buy\": \"archer\", \"post\": \"moat\"}", "\"post\" expects wall, castle, guard, patrol or rest"},
      {"{\"t\": 1, \"buy\": \"archer\", \"post\": \"wall\", \"count\": 0}", "\"count\" expects a whole number from 1 to 100"},
      {"{\"t\": 1, \"buy\": \"archer\", \"post\": \"wall\", \"price\": 1}", "unknown key \"price\" for buy"},
      {"{\"t\": 1, \"coins\": -5}", "\"coins\" expects a whole number from 1 to 1000000"},
  };
  for (const auto& c : cases) {
    const auto script = Script(dir, std::string("\n") + c.line + "\n");
    const auto r = Castle("--seconds 5 --input " + script + " --data-dir " + dir / "data");
    EXPECT_EQ(r.exitCode, 2) << c.line << "\n" << r.out;
    EXPECT_TRUE(r.Has("line 2: " + std::string(c.message))) << c.line << "\n" << r.out;
  }
}

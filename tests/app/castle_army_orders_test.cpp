// castle with an input script that buys archers and then moves them with the
// army window: the purchase and the move are printed as the game carries
// them out, the units stand where they were sent (the saved counters of the
// posts follow them), and malformed "send" lines stop the run naming their line.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "castle_run.h"
#include "engine/reflect.h"
#include "temp_dir.h"

namespace {

std::string Script(const testing_support::TempDir& dir, const std::string& text) {
  const std::string path = dir / "orders.jsonl";
  std::ofstream(path) << text;
  return path;
}

}  // namespace

TEST(CastleArmyOrders, ArchersBoughtForTheWallAreSentToRestThroughTheArmyWindowAndStayThere) {
  testing_support::TempDir dir;
  // The new game's garrison holds three more archers on the wall and two
  // swordsmen at the castle; the patrol has no place for an archer.
  const auto script = Script(dir,
                             "{\"t\": 2, \"buy\": \"archer\", \"post\": \"wall\", \"count\": 2}\n"
                             "{\"t\": 60, \"send\": 2, \"from\": \"wall\", \"to\": \"rest\", \"type\": \"archer\"}\n"
                             "{\"t\": 62, \"send\": 5, \"from\": \"rest\", \"to\": \"patrol\"}\n"
                             "{\"t\": 64, \"send\": 1, \"from\": \"wall\", \"to\": \"castle\"}\n");
  const auto r = testing_support::RunCastle("--skip-tutorial --seconds 80 --input " + script + " --data-dir " +
                                            dir / "data");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const char* const lines[] = {
      "trained archer for the wall, posted to the wall\n",
      "trained archer for the wall, posted to the wall\n",
      "window ArmyManagementWidowContext opened\n",
      "army: sent 2 archers from the wall to rest (wall 3, rest 2)\n",
      "window ArmyManagementWidowContext closed\n",
      "army: sent nothing from rest to the patrol: no free place at the patrol (rest 2, patrol 0)\n",
      "army: sent 1 from the wall to the castle (wall 2, castle 3)\n",
  };
  std::size_t at = 0;
  for (const char* line : lines) {
    at = r.out.find(line, at);
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << r.out;
    ++at;
  }
  // The archers stand where they were sent: the saved counters of the posts say so.
  std::ifstream prefsFile(dir / "data/prefs.json");
  const engine::Json prefs = engine::Json::parse(prefsFile);
  EXPECT_EQ(prefs["int"].value("WallArchers0", -1), 2) << prefs.dump(1);
  EXPECT_EQ(prefs["int"].value("RestArchers0", -1), 2) << prefs.dump(1);
  EXPECT_EQ(prefs["int"].value("CastleArchers0", -1), 1) << prefs.dump(1);
  EXPECT_TRUE(r.Has(", 0 error lines")) << r.out;
}

TEST(CastleArmyOrders, AMalformedSendLineStopsTheRunNamingItsLine) {
  testing_support::TempDir dir;
  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"{\"t\": 1, \"send\": 0, \"from\": \"wall\", \"to\": \"rest\"}",
       "\"send\" expects a whole number from 1 to 100 or \"everyone\""},
      {"{\"t\": 1, \"send\": 2, \"to\": \"rest\"}", "\"send\" needs a \"from\""},
      {"{\"t\": 1, \"send\": 2, \"from\": \"wall\", \"to\": \"moat\"}",
       "\"to\" expects wall, castle, guard, patrol or rest"},
      {"{\"t\": 1, \"send\": 2, \"from\": \"rest\", \"to\": \"rest\"}", "\"from\" and \"to\" are the same post"},
      {"{\"t\": 1, \"send\": 2, \"from\": \"wall\", \"to\": \"rest\", \"type\": \"dragon\"}",
       "\"type\" expects swordsman, archer or knight"},
      {"{\"t\": 1, \"send\": \"everyone\", \"to\": \"rest\"}", "\"send\": \"everyone\" takes no \"to\""},
  };
  for (const auto& c : cases) {
    const auto script = Script(dir, std::string("\n") + c.line + "\n");
    const auto r = testing_support::RunCastle("--seconds 5 --input " + script + " --data-dir " + dir / "data");
    EXPECT_EQ(r.exitCode, 2) << c.line << "\n" << r.out;
    EXPECT_TRUE(r.Has("line 2: " + std::string(c.message))) << c.line << "\n" << r.out;
  }
}

// The tutorial's first peace shows the army button; the window's first close
// saves the tutorial's second part and starts its mode step.
TEST(CastleArmyOrders, TheFirstPeacesArmyWindowEndsTheTutorialsSecondPart) {
  testing_support::TempDir dir;
  const auto script = Script(dir, "{\"t\": 150, \"send\": 1, \"from\": \"wall\", \"to\": \"rest\"}\n");
  const auto r = testing_support::RunCastle("--seconds 170 --input " + script + " --data-dir " + dir / "data");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const char* const lines[] = {
      " peace\n",
      " tutorial step 13 started\n",
      " window ArmyManagementWidowContext opened\n",
      " army: sent 1 from the wall to rest (",
      " tutorial step 14 started\n",
      " window ArmyManagementWidowContext closed\n",
  };
  std::size_t at = 0;
  for (const char* line : lines) {
    at = r.out.find(line, at);
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << r.out;
  }
  std::ifstream prefsFile(dir / "data/prefs.json");
  const engine::Json prefs = engine::Json::parse(prefsFile);
  EXPECT_EQ(prefs["int"].value("TutorialPart2Complete0", 0), 1) << prefs.dump(1);
}

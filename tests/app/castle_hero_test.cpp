// castle played with a script that walks the hero, stops him and runs him
// back, or takes him up a ladder: one line for each thing he takes up, with
// the time he began it, and a picture of the town with the way he went; each
// level he reaches, and his kills in the war's line.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "castle_run.h"
#include "temp_dir.h"

using testing_support::TempDir;

namespace {

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

/// The output without the windows' opened and closed lines, which fall
/// between the hero's lines whenever a window comes or goes.
std::string WithoutWindowLines(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  while (std::getline(in, line))
    if (line.find(" window ") == std::string::npos) out += line + "\n";
  return out;
}

TEST(CastleHero, AScriptedWalkAndRunPrintTheHerosDoingsAndDrawHisWay) {
  TempDir dir;
  const std::string script = dir / "walk.jsonl";
  std::ofstream(script) << "{\"t\": 2, \"joystick\": [0, 1]}\n"
                           // a stop too short to be told
                           "{\"t\": 3.5, \"joystick\": [0, 0]}\n"
                           "{\"t\": 3.8, \"joystick\": [0, 1]}\n"
                           "{\"t\": 5, \"joystick\": [0, 0]}\n"
                           "{\"t\": 7, \"button\": \"Run\"}\n"
                           "{\"t\": 7.5, \"joystick\": [0, -1]}\n"
                           "{\"t\": 9.5, \"joystick\": [0, 0]}\n";
  const std::string picture = dir / "hero.png";
  const auto run = testing_support::RunCastle("--skip-tutorial --seconds 12 --input " + script + " --snapshot " + picture +
                                              " --data-dir " + dir / "data");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  // The script's times count from the program's start, the lines' from the
  // start of play a little over a second later.
  const std::string told = WithoutWindowLines(run.out);
  EXPECT_NE(told.find("       00:00 hero walks\n       00:03 hero stands\n       00:06 hero runs\n"
                      "       00:08 hero stands\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(Count(run.out, " hero "), 4) << "the short stop and the first stand are not told\n" << run.out;
  ASSERT_TRUE(std::filesystem::exists(picture)) << run.out;
  EXPECT_GT(std::filesystem::file_size(picture), 1000u);
}

// From his start point round the houses to the foot of the right-hand ladder
// of the front wall (x 30), pushed against the wall's face so that he stands
// in its volume, then a tap of the climb button and the joystick up at half
// speed, so the climb lasts long enough to be told; he leaves at the top
// onto the wall walk and stands there.
TEST(CastleHero, AScriptedClimbTakesTheHeroUpALadderOntoTheWallWalk) {
  TempDir dir;
  const std::string script = dir / "climb.jsonl";
  std::ofstream(script) << "{\"t\": 2, \"button\": \"Run\"}\n"
                           "{\"t\": 2, \"joystick\": [1, 0]}\n"
                           // down the street between the houses and the barracks
                           "{\"t\": 3.2, \"joystick\": [0, -1]}\n"
                           // across the barracks yard, clear of the stairs
                           "{\"t\": 6.7, \"joystick\": [1, 0]}\n"
                           // into the wall's face below the ladder
                           "{\"t\": 8.2, \"joystick\": [0, -1]}\n"
                           "{\"t\": 9.2, \"joystick\": [0, 0]}\n"
                           "{\"t\": 9.5, \"button\": \"Climb\"}\n"
                           "{\"t\": 10, \"joystick\": [0, 0.5]}\n"
                           "{\"t\": 12.2, \"joystick\": [0, 0]}\n";
  const std::string picture = dir / "climb.png";
  const auto run = testing_support::RunCastle("--skip-tutorial --seconds 15 --input " + script + " --snapshot " + picture +
                                              " --data-dir " + dir / "data");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(WithoutWindowLines(run.out).find("       00:00 hero runs\n       00:08 hero climbs\n       00:11 hero stands\n"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(Count(run.out, " hero "), 3) << run.out;
  ASSERT_TRUE(std::filesystem::exists(picture)) << run.out;
  EXPECT_GT(std::filesystem::file_size(picture), 1000u);
}

// The test key raises one level a press: each level is told with its rank's
// title, and nothing else of the hero (he stands where he began).
TEST(CastleHero, TheTestKeyLPrintsEachLevelTheHeroReaches) {
  TempDir dir;
  const std::string script = dir / "levels.jsonl";
  std::ofstream(script) << "{\"t\": 2, \"key\": \"L\"}\n"
                           "{\"t\": 3, \"key\": \"L\"}\n";
  const auto run = testing_support::RunCastle("--skip-tutorial --seconds 5 --input " + script + " --data-dir " + dir / "data");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const std::regex levels(R"(\n       \d\d:\d\d hero reaches level 2 \(New Captain\)\n)"
                          R"(       \d\d:\d\d hero reaches level 3 \(New Captain\)\n)");
  EXPECT_TRUE(std::regex_search(WithoutWindowLines(run.out), levels)) << run.out;
  EXPECT_EQ(Count(run.out, " hero "), 2) << run.out;
}

// An idle hero kills nobody: the war's line counts his kills beside the archers'.
TEST(CastleHero, ADayPrintsTheHerosKillsBesideTheArchers) {
  TempDir dir;
  const auto run = testing_support::RunCastle("--skip-tutorial --days 1 --seed 1 --data-dir " + dir / "data");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const std::regex line(R"(\nday 1  \d\d:\d\d wave 1: victory, \d+ enemies killed )"
                        R"(\(\d+ by archers, 0 by the hero\), \d+ defenders lost\n)");
  EXPECT_TRUE(std::regex_search(run.out, line)) << run.out;
}

// Wave 14 brings a ladder and a siege tower: goblins come over the wall and
// down its stairs. Once the war has begun the hero runs from his start point
// straight to the inner foot of the wall by the gate, where they come down,
// and swings there every 1.2 s until after the war: he fells some of them
// himself with the tutorial's sword, and the war's line counts them.
TEST(CastleHero, AHeroSwingingAtTheFootOfTheWallKillsGoblinsComingOverIt) {
  TempDir dir;
  dir.Write("data/prefs.json", R"({"int":{"CurrentWaveNumber0":14,"EquippedWeaponNum":1},"float":{},"string":{}})");
  std::ostringstream script;
  // The war begins just before the script's 300th second (its times count from the program's start).
  script << "{\"t\": 300, \"button\": \"Run\"}\n"
            "{\"t\": 300, \"joystick\": [0, -1]}\n"
            "{\"t\": 304.2, \"joystick\": [0, 0]}\n";
  for (int tenths = 3500; tenths < 4600; tenths += 12)
    script << "{\"t\": " << tenths / 10 << "." << tenths % 10 << ", \"button\": \"Attack\"}\n";
  const std::string input = dir.Write("fight.jsonl", script.str());
  const auto run = testing_support::RunCastle("--skip-tutorial --seed 5 --days 1 --input " + input + " --data-dir " + dir / "data");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_TRUE(run.Has(" wave 14: 14 goblins, 1 orcs, 1 ladders, ")) << run.out;
  EXPECT_TRUE(run.Has(" hero attacks\n")) << run.out;
  std::smatch end;
  const std::regex line(R"(\nday 1  \d\d:\d\d wave 14: \w+, (\d+) enemies killed )"
                        R"(\((\d+) by archers, (\d+) by the hero\), \d+ defenders lost\n)");
  ASSERT_TRUE(std::regex_search(run.out, end, line)) << run.out;
  const int killed = std::stoi(end[1]), byArchers = std::stoi(end[2]), byHero = std::stoi(end[3]);
  EXPECT_GE(byHero, 1) << run.out;
  EXPECT_LE(byArchers + byHero, killed) << run.out;
}

TEST(CastleHero, WithoutAScriptTheHeroStandsAndIsNotTold) {
  TempDir dir;
  const auto run = testing_support::RunCastle("--skip-tutorial --seconds 20 --data-dir " + dir / "data");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(Count(run.out, " hero "), 0) << run.out;
}

}  // namespace

// castle plays through the start screen and the defeat window as a player
// does: it confirms the language while the language tab is forced, presses
// play, and presses a lost war's replay a second after the window opened.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets.h"

#include "castle_run.h"
#include "temp_dir.h"

namespace {

using testing_support::TempDir;

/// A fresh data folder that starts as a stored run does: "lost_wave_and_replay"
/// (wave 18, too much for the start garrison) or "siege_wave" (wave 14, the hero falls).
std::string LostWaveFolder(const TempDir& dir, const std::string& run = "lost_wave_and_replay") {
  const std::string data = dir / "data";
  std::filesystem::create_directories(data);
  std::filesystem::copy(std::string(CASTLE_TEST_ASSETS) + "/../regression/" + run + "/data", data,
                        std::filesystem::copy_options::recursive);
  return data;
}

/// A fresh data folder at a wave the start garrison cannot hold by any seed
/// or town (wave 26: it loses within two minutes, killing almost nothing).
std::string HopelessWaveFolder(const TempDir& dir) {
  dir.Write("data/prefs.json", R"({"int":{"CurrentWaveNumber0":26,"TutorialPart1Complete0":1,"TutorialPart2Complete0":1,)"
                               R"("TutorialPart3Complete0":1},"float":{},"string":{}})");
  return dir / "data";
}

/// "mm:ss" of a line "       mm:ss <rest>" in the output, or -1.
int SecondOf(const std::string& out, const std::string& rest) {
  std::smatch m;
  if (!std::regex_search(out, m, std::regex(R"((\d\d):(\d\d) )" + rest + "\n"))) return -1;
  return std::stoi(m[1]) * 60 + std::stoi(m[2]);
}

TEST(CastleStartScreen, ANewGameStartsOnTheStartScreenAndCastleSaysItPressedPlay) {
  TempDir dir;
  const auto first = testing_support::RunCastle("--seconds 2 --data-dir " + dir / "data");
  ASSERT_EQ(first.exitCode, 0) << first.out;
  EXPECT_TRUE(first.Has("play from a new game (data folder " + dir / "data" + ")\n"
                        "start screen: language English\n"
                        "start screen: play\n"
                        "day 1  00:00 preparation\n"))
      << first.out;
  EXPECT_FALSE(first.Has("window StartUIContext")) << "the screen was closed as play began\n" << first.out;

  // The language was confirmed once: the next start opens on the main tab.
  const auto second = testing_support::RunCastle("--seconds 2 --data-dir " + dir / "data");
  ASSERT_EQ(second.exitCode, 0) << second.out;
  EXPECT_TRUE(second.Has(")\nstart screen: play\nday 1  00:00 preparation\n")) << "the tutorial again\n" << second.out;
  EXPECT_FALSE(second.Has("start screen: language")) << second.out;
  EXPECT_FALSE(second.Has("warning")) << second.out;
}

TEST(CastleStartScreen, AGameSceneWithoutItFailsWithOneLine) {
  TempDir dir;
  namespace fs = std::filesystem;
  const std::string assets = dir / "assets";
  fs::copy(engine::AssetStore::DefaultRoot(), assets, fs::copy_options::recursive);
  const std::string path = assets + "/scenes/LogicScene.json";
  nlohmann::json scene;
  {
    std::ifstream in(path);
    scene = nlohmann::json::parse(in);
  }
  auto& objects = scene["objects"];
  int removed = 0;
  for (auto& o : objects) {
    if (!o.contains("components")) continue;
    auto& components = o["components"];
    for (auto it = components.begin(); it != components.end();)
      if ((*it).value("contextClass", "") == "StartUIContext") {
        it = components.erase(it);
        ++removed;
      } else {
        ++it;
      }
  }
  ASSERT_EQ(removed, 1);
  std::ofstream(path) << scene.dump(1);
  const auto run = testing_support::RunCastle("--seconds 2 --assets " + assets + " --data-dir " + dir / "data");
  EXPECT_EQ(run.exitCode, 2) << run.out;
  EXPECT_TRUE(run.Has("castle: the game scene has no start screen\n")) << run.out;
  EXPECT_FALSE(run.Has("day 1")) << run.out;
}

TEST(CastleDefeat, ALostWarOpensTheDefeatWindowAndCastlePressesItsReplay) {
  TempDir dir;
  const std::string data = HopelessWaveFolder(dir);
  const auto run = testing_support::RunCastle("--seed 7 --days 2 --data-dir " + data);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const int opened = SecondOf(run.out, "window DefeatUIContext opened");
  ASSERT_GE(opened, 0) << run.out;
  EXPECT_TRUE(run.Has("window DefeatUIContext opened\nday 1  ")) << "the war's defeat line follows\n" << run.out;
  EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(day 1  \d\d:\d\d wave 26: defeat, )"))) << run.out;
  // A second later, castle presses the replay: the window goes, the overlay comes for 4 s, then the preparation.
  // Who falls first (the princess or the hero) is the war's to decide; either loses it.
  const int pressed = SecondOf(run.out, "defeat \\(the (princess|hero) fell\\): replay");
  ASSERT_GE(pressed, 0) << run.out;
  EXPECT_GE(pressed - opened, 1) << run.out;
  EXPECT_LE(pressed - opened, 2) << run.out;
  EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(       (\d\d:\d\d) defeat \(the (?:princess|hero) fell\): replay\n)"
                                                   R"(       \1 window DefeatUIContext closed\n)")))
      << run.out;
  const int loading = SecondOf(run.out, "window SimpleLoadingUIContext opened");
  const int loaded = SecondOf(run.out, "window SimpleLoadingUIContext closed");
  EXPECT_EQ(loading, pressed) << run.out;
  EXPECT_GE(loaded - loading, 3) << run.out;
  EXPECT_LE(loaded - loading, 4) << run.out;
  EXPECT_TRUE(run.Has("window SimpleLoadingUIContext closed\n")) << run.out;
  const auto after = run.out.substr(run.out.find("window SimpleLoadingUIContext closed"));
  EXPECT_NE(after.find(" preparation\n"), std::string::npos) << "the wave is replayed from its preparation\n" << run.out;
  EXPECT_TRUE(run.Has(" 0 error lines")) << run.out;
}

// Three days as a player meets them from a game that has not confirmed its
// language: the start screen, a banner for every mode, and every lost wave's
// defeat and replay; the replay counts as a day played, and the run ends at
// the third defeat with its window open.
TEST(CastleDefeat, ThreeDaysWithALostWaveTellTheStartScreenTheBannersTheDefeatAndTheReplay) {
  TempDir dir;
  const std::string data = HopelessWaveFolder(dir);
  const auto run = testing_support::RunCastle("--seed 4 --days 3 --data-dir " + data);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(run.Has("start screen: language English\nstart screen: play\nday 1  00:00 peace\n")) << run.out;
  const auto count = [&](const std::string& pattern) {
    const std::regex re(pattern);
    return int(std::distance(std::sregex_iterator(run.out.begin(), run.out.end(), re), std::sregex_iterator()));
  };
  EXPECT_EQ(count(R"(\d\d:\d\d peace\n)"), 1) << run.out;
  EXPECT_EQ(count(R"(\d\d:\d\d preparation\n)"), 3) << run.out;
  EXPECT_EQ(count(R"(\d\d:\d\d war\n)"), 3) << run.out;
  EXPECT_EQ(count("window ModeChangeContext opened\n"), 7) << "a banner for every mode\n" << run.out;
  EXPECT_EQ(count("window ModeChangeContext closed\n"), 7) << run.out;
  EXPECT_EQ(count(R"(day 1  \d\d:\d\d wave 26: defeat, )"), 3) << run.out;
  EXPECT_EQ(count("window DefeatUIContext opened\n"), 3) << run.out;
  EXPECT_EQ(count(R"(\d\d:\d\d defeat \(the (princess|hero) fell\): replay\n)"), 2) << run.out;
  EXPECT_EQ(count("window SimpleLoadingUIContext closed\n"), 2) << run.out;
  EXPECT_EQ(count("window DefeatUIContext closed\n"), 2) << "the last defeat's window stays open\n" << run.out;
  EXPECT_TRUE(run.Has(" 0 error lines")) << run.out;
}

TEST(CastleDefeat, AWarLostByTheHerosFallIsToldSoAtTheReplay) {
  TempDir dir;
  const std::string data = LostWaveFolder(dir, "siege_wave");
  const auto run = testing_support::RunCastle("--seed 5 --seconds 400 --data-dir " + data);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(run.Has(" hero dies\n")) << run.out;
  EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(       \d\d:\d\d defeat \(the hero fell\): replay\n)"))) << run.out;
  EXPECT_FALSE(run.Has("the princess fell")) << run.out;
}

TEST(CastleDefeat, ARunEndingAtItsDefeatShowsTheWindowAndPressesNothing) {
  TempDir dir;
  const std::string data = HopelessWaveFolder(dir);
  const auto run = testing_support::RunCastle("--seed 7 --days 1 --data-dir " + data);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(run.Has("window DefeatUIContext opened\n")) << run.out;
  EXPECT_TRUE(std::regex_search(run.out, std::regex(R"(day 1  \d\d:\d\d wave 26: defeat, )"))) << run.out;
  EXPECT_FALSE(run.Has("): replay")) << run.out;
  EXPECT_FALSE(run.Has("SimpleLoadingUIContext")) << run.out;
}

}  // namespace

// castle started as a player starts the game: the default town, the day
// cycle's lines, and a second run that goes on from the saves.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "castle_run.h"
#include "temp_dir.h"

using testing_support::TempDir;

namespace {

using Run = testing_support::CastleResult;
// The days of a returning player: the tutorial has its own tests.
Run Castle(const std::string& args) { return testing_support::RunCastle("--skip-tutorial " + args); }

/// Processor seconds used by the finished runs so far.
double ChildSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}


std::string MmSs(int s) {
  char t[16];
  std::snprintf(t, sizeof t, "%02d:%02d", s / 60, s % 60);
  return t;
}

/// The shipped mode lengths, seconds.
std::pair<int, int> ModeLengths() {
  std::ifstream in(engine::AssetStore::DefaultRoot() + "/config/GameData.json");
  const auto j = nlohmann::json::parse(in)["ModeSettings"];
  return {int(j["PeaceModeLengthSeconds"].get<float>()), int(j["PrepModeLengthSeconds"].get<float>())};
}

}  // namespace

TEST(CastleGame, ANewGameRunsPeacePreparationAndWarThenTheNextRunGoesOn) {
  TempDir dir;
  const auto [peace, prepare] = ModeLengths();
  const int seconds = peace + prepare + 20;
  auto first = Castle("--seconds " + std::to_string(seconds) + " --data-dir " + dir / "data");
  ASSERT_EQ(first.exitCode, 0) << first.out;
  EXPECT_TRUE(first.Has("play from a new game")) << first.out;
  // Each mode ends one second short of its length: its first second counts at once.
  EXPECT_TRUE(first.Has("day 1  00:00 peace\n")) << first.out;
  EXPECT_TRUE(first.Has("       " + MmSs(peace - 1) + " preparation\n")) << first.out;
  EXPECT_TRUE(first.Has("       " + MmSs(peace + prepare - 2) + " war\n")) << first.out;
  EXPECT_TRUE(first.Has("2 mode changes, now war")) << first.out;
  EXPECT_TRUE(first.Has(" 0 error lines")) << first.out;

  // A saved war starts again as preparation.
  auto second = Castle("--seconds 10 --data-dir " + dir / "data");
  ASSERT_EQ(second.exitCode, 0) << second.out;
  EXPECT_TRUE(second.Has("play from saved war")) << second.out;
  EXPECT_TRUE(second.Has("day 1  00:00 preparation\n")) << second.out;
  EXPECT_TRUE(second.Has("now preparation at 10 s")) << second.out;
}

TEST(CastleGame, ASavedPeaceResumesAtItsSecond) {
  TempDir dir;
  auto first = Castle("--seconds 50 --data-dir " + dir / "data");
  ASSERT_EQ(first.exitCode, 0) << first.out;
  EXPECT_TRUE(first.Has("now peace at 51 s")) << first.out;
  auto second = Castle("--seconds 5 --data-dir " + dir / "data");
  ASSERT_EQ(second.exitCode, 0) << second.out;
  EXPECT_TRUE(second.Has("play from saved peace at 51 s")) << second.out;
  EXPECT_TRUE(second.Has("day 1  00:00 peace (from 52 s)")) << second.out;
  EXPECT_TRUE(second.Has("now peace at 57 s")) << second.out;
}

TEST(CastleGame, ADayCallsItsWaveAndTheWarSendsItToTheWall) {
  TempDir dir;
  auto r = Castle("--war-limit 90 --data-dir " + dir / "data");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  const auto [peace, prepare] = ModeLengths();
  EXPECT_TRUE(r.Has("       " + MmSs(peace - 1) + " preparation\n       " + MmSs(peace - 1) +
                         " wave 1: 6 goblins, 0 orcs, 0 ladders, 0 catapults, 0 rams, 0 siege towers, 0 ballistas\n"))
      << r.out;
  const std::size_t war = r.out.find(" war\n");
  ASSERT_NE(war, std::string::npos) << r.out;
  const std::string afterWar = r.out.substr(war);
  // The first goblin through gets to the wall; the garrison meets the rest
  // before it (the start army's swordsmen stand before the gate).
  EXPECT_NE(afterWar.find(" at the wall: Goblin1 (1 of 6)\n"), std::string::npos) << r.out;
  EXPECT_FALSE(r.Has(" at the wall: Goblin1 (6 of 6)\n")) << r.out;
  // The garrison kills the whole wave and the war ends, well within the limit,
  // with its line; the next day begins in peace.
  std::smatch end;
  ASSERT_TRUE(std::regex_search(afterWar, end,
                                std::regex(R"(\nday 1  \d\d:\d\d wave 1: victory, 6 enemies killed \(\d+ by archers, \d+ by the hero\), \d+ defenders lost\n)")))
      << r.out;
  EXPECT_LT(afterWar.find(" at the wall: "), std::size_t(end.position(0))) << "the wall is reached before the end";
  // Only the victory's tutorial text (every new day has it) comes between.
  EXPECT_TRUE(std::regex_search(end.suffix().str(), std::regex(R"(^(       \d\d:\d\d tutorial.*\n)*day 2  \d\d:\d\d peace\n)")))
      << r.out;
  EXPECT_FALSE(r.Has("stopped:")) << r.out;
  EXPECT_TRUE(r.Has(" 0 error lines")) << r.out;
}

TEST(CastleGame, DaysArePlayedWholeEachWithItsLineAndTheNextRunGoesOnFromThem) {
  TempDir dir;
  // Processor time, not wall time, so that a busy machine does not fail the run.
  const double before = ChildSeconds();
  auto first = Castle("--days 3 --data-dir " + dir / "data");
  const double took = ChildSeconds() - before;
  ASSERT_EQ(first.exitCode, 0) << first.out;
#ifndef __SANITIZE_ADDRESS__  // the sanitizers' own slowness is not the game's
  EXPECT_LT(took, 40) << "three days in well under a minute";
#else
  (void)took;
#endif
  const std::regex dayLine(R"(day (\d+)  \d\d:\d\d wave (\d+): (victory|defeat), (\d+) enemies killed \((\d+) by archers, (\d+) by the hero\), (\d+) defenders lost\n)");
  struct Day {
    int day, wave;
    bool won;
  };
  auto days = [&](const std::string& out) {
    std::vector<Day> d;
    for (std::sregex_iterator it(out.begin(), out.end(), dayLine), end; it != end; ++it)
      d.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), (*it)[3] == "victory"});
    return d;
  };
  const auto played = days(first.out);
  ASSERT_EQ(played.size(), 3u) << first.out;
  EXPECT_EQ(played[0].day, 1);
  EXPECT_EQ(played[0].wave, 1);
  for (std::size_t i = 1; i < played.size(); ++i) {
    // A won day brings the next day and wave; a lost one is replayed.
    EXPECT_EQ(played[i].day, played[i - 1].day + (played[i - 1].won ? 1 : 0)) << first.out;
    EXPECT_EQ(played[i].wave, played[i - 1].wave + (played[i - 1].won ? 1 : 0)) << first.out;
  }
  if (!played.back().won) {
    EXPECT_TRUE(first.Has("now war")) << "a lost day ends the run at its defeat";
  }
  EXPECT_TRUE(first.Has(" 0 error lines")) << first.out;

  auto second = Castle("--days 1 --data-dir " + dir / "data");
  ASSERT_EQ(second.exitCode, 0) << second.out;
  const auto next = days(second.out);
  ASSERT_EQ(next.size(), 1u) << second.out;
  EXPECT_EQ(next[0].day, played.back().day + (played.back().won ? 1 : 0)) << second.out;
  EXPECT_EQ(next[0].wave, played.back().wave + (played.back().won ? 1 : 0)) << second.out;
}

TEST(CastleGame, AGameWithoutItsLoadingSceneFailsWithOneLine) {
  TempDir dir;
  dir.Write("assets/scenes/Other.json", R"({"objects": []})");
  auto r = Castle("--assets " + dir / "assets" + " --data-dir " + dir / "data");
  EXPECT_EQ(r.exitCode, 2) << r.out;
  EXPECT_TRUE(r.Has("LoadingScene")) << r.out;
}

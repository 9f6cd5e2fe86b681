// The castle executable, run as a player or a script would run it.

#include <gtest/gtest.h>


#include <cstdio>
#include <string>

#include "castle_run.h"
#include "temp_dir.h"

using testing_support::TempDir;

namespace {

using testing_support::RunCastle;

int Lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

}  // namespace

TEST(CastleCli, RunsTheSampleSceneAndPrintsItsSummary) {
  TempDir dir;
  auto r = RunCastle("--scene Sample --seconds 600 --assets " + testing_support::ProjectAssets() + " --data-dir " +
                     dir / "data");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("36000 frames"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("600.00 game seconds"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("objects alive"), std::string::npos) << r.out;
}

TEST(CastleCli, FramesAndSeedsAreAccepted) {
  TempDir dir;
  auto r = RunCastle("--scene Sample --frames 120 --seed 9 --assets " + testing_support::ProjectAssets() +
                     " --data-dir " + dir / "data");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find("120 frames"), std::string::npos) << r.out;
}

TEST(CastleCli, MalformedScenesGiveOneErrorLineAndFail) {
  struct Case {
    const char* name;
    const char* text;
    const char* path;
  };
  const Case cases[] = {
      {"BadJson", "{\n  \"objects\": [\n    { \"name\": \"A\" ,, }\n  ]\n}", "invalid JSON at line 3"},
      {"UnknownComponent", R"({"objects":[{"components":[{"type":"Teleporter9000"}]}]})", "/objects/0/components/0/type"},
      {"UnknownField", R"({"objects":[{"components":[{"type":"Spinner","degreesPerSecnd":1}]}]})",
       "/objects/0/components/0/degreesPerSecnd"},
      {"MissingTemplate", R"({"objects":[{"template":"NoSuchThing"}]})", "/objects/0/template"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write(std::string("assets/scenes/") + c.name + ".json", c.text);
    auto r = RunCastle(std::string("--scene ") + c.name + " --seconds 1 --assets " + dir / "assets" + " --data-dir " +
                       dir / "data");
    EXPECT_NE(r.exitCode, 0) << c.name;
    EXPECT_EQ(Lines(r.out), 1) << c.name << ":\n" << r.out;
    EXPECT_NE(r.out.find(std::string(c.name) + ".json"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.path), std::string::npos) << r.out;
  }
}

TEST(CastleCli, HelpListsTheOptions) {
  auto r = RunCastle("--help");
  EXPECT_EQ(r.exitCode, 0);
  for (const char* opt : {"--scene", "--seconds", "--frames", "--seed", "--data-dir", "--assets"})
    EXPECT_NE(r.out.find(opt), std::string::npos) << opt;
}

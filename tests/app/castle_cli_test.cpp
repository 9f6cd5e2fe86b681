// The castle executable, run as a player or a script would run it.

#include <gtest/gtest.h>


#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "castle_run.h"
#include "temp_dir.h"

using testing_support::TempDir;

namespace {

using testing_support::RunCastle;

// Counts newline characters, so a last line without one is not counted. A result of 1 therefore
// means one finished line, not just some text.
int Lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

}  // namespace

TEST(CastleCli, RunsTheSampleSceneAndPrintsItsSummary) {
  TempDir dir;
  // The / of TempDir binds tighter than +, so dir / "data" becomes a path before it is appended to
  // the options.
  auto r = RunCastle("--scene Sample --seconds 600 --assets " + testing_support::ProjectAssets() + " --data-dir " +
                     dir / "data");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // 600 game seconds at 60 frames each give 36000 frames, so this also pins the length of a frame.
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
    // The scene goes where --scene looks for it under --assets: the name given to the option, plus
    // .json, in the scenes folder.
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

TEST(CastleCli, OptionsOutOfTheirRangeAreRefusedWithOneLine) {
  TempDir dir;
  dir.Write("a-file", "x");
  dir.Write("script-folder/keep", "");
  struct Case {
    std::string args;
    const char* names;  ///< What the line must name.
  };
  // Values just past a range stand beside ones that don't parse: 18446744073709551616 is 2^64, one
  // more than 64 bits hold, and 1e400 is too large for a double. Of the paths, a-file/below would
  // need a folder inside a regular file, and /dev/zero can be opened but has no end.
  const Case cases[] = {
      {"--days 1073741824", "--days"},
      {"--days 0", "--days"},
      {"--days -1", "--days"},
      {"--frames -5", "--frames"},
      {"--frames 0", "--frames"},
      {"--frames 1.5", "--frames"},
      {"--seconds nan", "--seconds"},
      {"--seconds inf", "--seconds"},
      {"--seconds 0", "--seconds"},
      {"--seconds -3", "--seconds"},
      {"--seconds 1e400", "--seconds"},
      {"--war-limit nan", "--war-limit"},
      {"--war-limit 0", "--war-limit"},
      {"--seed -1", "--seed"},
      {"--seed 18446744073709551616", "--seed"},
      {"--seed 99999999999999999999999", "--seed"},
      {"--seed 12abc", "--seed"},
      {"--snapshot " + dir / "p.png" + " --snapshot-at nan", "--snapshot-at"},
      {"--data-dir ''", "--data-dir"},
      {"--data-dir " + dir / "a-file", "a-file"},
      {"--data-dir " + dir / "a-file/below", "a-file/below"},
      {"--input " + dir / "script-folder", "script-folder"},
      {"--input /dev/zero", "/dev/zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // Where a run would go ahead, it is one short scene run.
    std::string args = c.args;
    // Defaults are added only for options the case lacks, so the value under test is not
    // overridden or given twice.
    if (args.find("--data-dir") == std::string::npos) args += " --data-dir " + dir / "data";
    if (args.find("--frames") == std::string::npos && args.find("--seconds") == std::string::npos &&
        args.find("--days") == std::string::npos)
      args += " --frames 2";
    const auto r = RunCastle("--scene Sample --assets " + testing_support::ProjectAssets() + " " + args);
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_EQ(Lines(r.out), 1) << r.out;
    // rfind with position 0 looks only at the start, so the line must begin with "castle: ".
    EXPECT_EQ(r.out.rfind("castle: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(c.names), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("1797693"), std::string::npos) << "no raw limits of a double:\n" << r.out;
  }
}

TEST(CastleCli, AFileToWriteIsRefusedWhenItIsInTheDataFolder) {
  // Every option that writes a file would replace a save: the bank went to
  // zero under a screens' dump written over State.json.
  TempDir dir;
  const std::string data = dir / "data";
  dir.Write("data/State.json", "bank");
  dir.Write("data/x/keep", "");
  dir.Write("elsewhere/keep", "");
  std::filesystem::create_symlink(data, dir / "link-to-data");
  // This name lies outside the data folder but is the same file as State.json, so comparing
  // folders alone would not catch it.
  std::filesystem::create_hard_link(data + "/State.json", dir / "elsewhere/State-again.json");
  // The paths reach the folder directly, through dot segments, through the symbolic link and
  // through the hard link. ArmyData.json and x/picture.png are not written by the test, so a
  // target is refused even before it exists.
  const std::string paths[] = {
      data + "/State.json",           data + "/./x/../State.json", dir / "link-to-data/State.json",
      data + "/ArmyData.json",        data + "/castle.lock",       dir / "elsewhere/State-again.json",
      data + "/x/picture.png",
  };
  for (const char* option : {"--dump-screens", "--snapshot", "--screenshot"})
    for (const auto& path : paths) {
      SCOPED_TRACE(std::string(option) + " " + path);
      const auto r = RunCastle("--skip-tutorial --frames 2 --data-dir " + data + " " + option + " " + path, dir.Path());
      EXPECT_EQ(r.exitCode, 2) << r.out;
      EXPECT_EQ(Lines(r.out), 1) << r.out;
      EXPECT_EQ(r.out.rfind(std::string("castle: ") + option + " " + path, 0), 0u) << r.out;
      // Checked after every run, so a failure is traced to the option and path that overwrote the
      // save.
      EXPECT_EQ(dir.Read("data/State.json"), "bank");
    }
  // The user's own data folder, when none is given.
  const auto r = testing_support::RunCommand("cd " + dir.Path() + " && env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" +
                                             dir / "home" + " " + CASTLE_BINARY + " --frames 2 --dump-screens " +
                                             dir / "home/castle/prefs.json");
  EXPECT_EQ(r.exitCode, 2) << r.out;
  EXPECT_EQ(Lines(r.out), 1) << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir / "home/castle/prefs.json"));
  // Beside the folder is not in it.
  const auto beside = RunCastle("--skip-tutorial --frames 2 --data-dir " + data + " --dump-screens " + dir / "data-screens.json",
                                dir.Path());
  EXPECT_EQ(beside.exitCode, 0) << beside.out;
}

TEST(CastleCli, TheEndsOfEachRangeAreTaken) {
  TempDir dir;
  const std::string common = "--scene Sample --assets " + testing_support::ProjectAssets() + " --data-dir " + dir / "data";
  // 18446744073709551615 is 2^64 - 1, the largest seed; the refused list above has the next number
  // up.
  const std::string ends[] = {"--frames 1 --seed 18446744073709551615", "--frames 1 --seed 0", "--seconds 0.5",
                              "--frames 1 --snapshot " + dir / "p.png" + " --snapshot-at 0"};
  for (const std::string& args : ends) {
    const auto r = RunCastle(common + " " + args);
    EXPECT_EQ(r.exitCode, 0) << args << ":\n" << r.out;
  }
}

TEST(CastleScript, LinesDueWhileTheTownLoadsWaitForPlayInsteadOfBeingLost) {
  // The new game's start replaces the state: a grant or a purchase made
  // before it would be lost without a word.
  TempDir dir;
  // The last argument turns exceptions off: a missing or torn file gives a discarded value, which
  // is_object() rejects, and the test fails on its comparison instead of throwing.
  const auto json = [&](const std::string& file) { return nlohmann::json::parse(dir.Read(file), nullptr, false); };
  // Returns -1 when the save can't be read. Two unreadable saves still fail the test, since -1 is
  // not -1 + 300.
  const auto coins = [&](const std::string& data) {
    const auto state = json(data + "/State.json");
    return state.is_object() ? state["Bank"].value("Coins", -1) : -1;
  };
  // Adds units in training to finished ones, so the count doesn't depend on whether the bought
  // swordsman is ready when the run ends.
  const auto trained = [&](const std::string& data) {
    const auto army = json(data + "/ArmyData.json");
    return army.is_object() ? army.value("Units", nlohmann::json::array()).size() +
                                  army.value("UnitsInProgress", nlohmann::json::array()).size()
                            : 0;
  };
  const std::string grant = dir.Write("grant.jsonl", "{\"t\": 0, \"coins\": 300}\n");
  // The grant comes before the purchase, so a lost grant could also cost the unit.
  const std::string buy = dir.Write("buy.jsonl", "{\"t\": 0, \"coins\": 300}\n{\"t\": 0.5, \"buy\": \"swordsman\", \"post\": \"rest\"}\n");
  const auto plain = RunCastle("--skip-tutorial --seconds 20 --hash --data-dir " + dir / "plain", dir.Path());
  // The literal holds both the folder name and the next option: the text becomes the path to
  // granted, then --input, then the script's path.
  const auto granted = RunCastle("--skip-tutorial --seconds 20 --hash --data-dir " + dir / "granted --input " + grant, dir.Path());
  const auto bought = RunCastle("--skip-tutorial --seconds 20 --hash --data-dir " + dir / "bought --input " + buy, dir.Path());
  ASSERT_EQ(plain.exitCode, 0) << plain.out;
  ASSERT_EQ(granted.exitCode, 0) << granted.out;
  ASSERT_EQ(bought.exitCode, 0) << bought.out;
  // Measured against a run without a script, so the new game's own coins cancel out and needn't be
  // known here.
  EXPECT_EQ(coins("granted"), coins("plain") + 300);
  EXPECT_EQ(trained("bought"), trained("plain") + 1);
}

TEST(CastleScript, ThousandsOfLinesAtOneMomentAreAllDeliveredWithOneLineOfTheFullMessageLog) {
  TempDir dir;
  std::string lines;
  // Far more than the log's worker can take in one of its cycles, however
  // slow the machine makes the burst.
  for (int i = 0; i < 4000; ++i) lines += "{\"t\": 10, \"coins\": 1}\n";
  const std::string script = dir.Write("coins.jsonl", lines);
  const auto coins = [&](const std::string& data) {
    const auto state = nlohmann::json::parse(dir.Read(data + "/State.json"), nullptr, false);
    return state.is_object() ? state["Bank"].value("Coins", -1) : -1;
  };
  const auto without = RunCastle("--skip-tutorial --seconds 20 --hash --data-dir " + dir / "plain", dir.Path());
  ASSERT_EQ(without.exitCode, 0) << without.out;
  const auto with = RunCastle("--skip-tutorial --seconds 20 --hash --data-dir " + dir / "scripted --input " + script, dir.Path());
  ASSERT_EQ(with.exitCode, 0) << with.out;
  // The full log may drop messages but not grants: all 4000 coins must arrive, while the overflow
  // is reported as a single error line.
  EXPECT_EQ(coins("scripted"), coins("plain") + 4000);
  EXPECT_TRUE(with.Has(" 1 error lines")) << with.out;
  EXPECT_TRUE(with.Has("Message log: can't add message, buffer is full")) << with.out;
  EXPECT_TRUE(with.Has("messages were left out of")) << with.out;
}

// The game's start on a copy of its assets with one file taken away: each
// file it ships, missing, is the one error the start ends with, naming it,
// before any scene is loaded. And every screen is held against its view
// file as it is made.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/game_assets.h"
#include "app/play_session.h"
#include "engine/assets.h"
#include "short_day_assets.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

app::SessionOptions Options(const TempDir& dir, const std::string& assets) {
  app::SessionOptions o;
  o.world = testing_support::TestOptions(dir);
  o.world.assetsDir = assets;
  o.data = app::DataFolder::FreshMemory;
  // The bus options are optional and must be created here before their log folder can be set on
  // the next line.
  o.bus.emplace();
  o.bus->log.folder = dir.Path();
  return o;
}

/// The data error the start as a player ends with; "" when it went on into the town.
std::string StartError(const TempDir& dir, const std::string& assets) {
  // Both making the session and loading it are inside the try, so a data error from either is
  // returned as its bare text. A load that fails without throwing gets a prefix, so it can't pass
  // for one of the expected data errors.
  try {
    app::PlaySession session(Options(dir, assets));
    std::string error;
    if (!session.LoadAsAPlayer(error)) return "no data error but: " + error;
  } catch (const engine::LoadError& e) {
    return e.what();
  }
  return "";
}

TEST(ShippedAssets, AreTheFilesOfTheAssetsFolder) {
  // A set, so the order in which the folder is walked doesn't matter. Comparing whole sets fails
  // both on a file the list lacks and on a listed file the folder lacks.
  std::set<std::string> inFolder;
  const fs::path root = engine::AssetStore::DefaultRoot();
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) inFolder.insert(fs::relative(entry.path(), root).generic_string());
  const auto& shipped = app::ShippedAssetFiles();
  EXPECT_EQ(std::set<std::string>(shipped.begin(), shipped.end()), inFolder);
  // Two empty sets would be equal too; this keeps the comparison from passing on nothing.
  EXPECT_GT(shipped.size(), 150u);
}

// The parameter is the name of a top folder of the assets, so each folder is a test of its own.
class EachShippedFile : public ::testing::TestWithParam<const char*> {};

TEST_P(EachShippedFile, MissingIsTheOneErrorOfTheStartAndNamesIt) {
  TempDir dir;
  // One copy serves the whole loop: each file is moved aside and put back, so just one is missing
  // at each start.
  const std::string assets = testing_support::AssetsCopy(dir);
  const std::string folder = std::string(GetParam()) + "/";
  const fs::path aside = dir / "aside.json";
  int files = 0;
  for (const std::string& file : app::ShippedAssetFiles()) {
    // Searching backwards from position 0 can match only at the start, so this keeps the files
    // whose path begins with the folder. The slash in it stops "views" from matching a folder such
    // as "views2".
    if (file.rfind(folder, 0) != 0) continue;
    ++files;
    const fs::path path = fs::path(assets) / file;
    fs::rename(path, aside);
    const std::string error = StartError(dir, assets);
    // Put back before the checks, so the copy is whole again for the next file whatever they find.
    fs::rename(aside, path);
    // The loading scene's own reader names it first; the rest, the start's check.
    if (file == "scenes/LoadingScene.json")
      EXPECT_EQ(error, path.string() + ": /: no such scene \"LoadingScene\"");
    else
      EXPECT_EQ(error, path.string() + ": /: the game's file is missing") << file;
  }
  // A folder name that matches no shipped file would otherwise pass without a single start.
  EXPECT_GT(files, 0);
}

// Files are tried only under the folders named here, so a new asset folder needs its name added.
INSTANTIATE_TEST_SUITE_P(Folders, EachShippedFile,
                         ::testing::Values("config", "localisation", "scenes", "templates", "views"));

TEST(ShippedAssets, SeveralMissingAreOneLineNamingTheFirst) {
  TempDir dir;
  const std::string assets = testing_support::AssetsCopy(dir);
  // Three files go: the message names one and counts the others, 3 - 1 = 2.
  fs::remove(fs::path(assets) / "localisation/Russian.json");
  fs::remove(fs::path(assets) / "localisation/Ukrainian.json");
  fs::remove(fs::path(assets) / "views/MainUIContext.json");
  EXPECT_EQ(StartError(dir, assets),
            assets + "/localisation/Russian.json: /: the game's file is missing (and 2 more of its files)");
}

/// A world on a copy of the assets whose view files `edit` changed, with the check made.
class Views : public ::testing::Test {
 protected:
  void SetUp() override { assets = testing_support::AssetsCopy(dir); }
  // Truncating lets a test either replace a view file of the copy or add a new one.
  void Write(const std::string& file, const std::string& text) {
    std::ofstream(fs::path(assets) / "views" / file, std::ios::trunc) << text;
  }
  engine::WorldOptions WorldOptions() const {
    engine::WorldOptions o = testing_support::TestOptions(dir);
    o.assetsDir = assets;
    return o;
  }
  TempDir dir;
  std::string assets;
};

TEST_F(Views, AScreenWithoutItsViewFileIsADataErrorAsItIsMade) {
  fs::remove(fs::path(assets) / "views/LoadingContext.json");
  engine::World world(WorldOptions());
  // The check has to exist before the scene is loaded, since it looks at screens as they are made.
  app::ViewCheck check(world);
  EXPECT_EQ(world.DataFailure(), nullptr) << "nothing is wrong before the screen is made";
  world.LoadScene(app::kLoadingScene);
  // ASSERT, because the next check reads through this pointer.
  ASSERT_NE(world.DataFailure(), nullptr);
  EXPECT_EQ(std::string(world.DataFailure()->what()),
            assets + "/views/LoadingContext.json: /: no view file of the screen LoadingContext");
}

TEST_F(Views, AViewNamingWhatItsScreenLacksIsADataErrorAsTheScreenIsMade) {
  Write("LoadingContext.json", R"({"context": "LoadingContext", "window": {"open": "IsEnabled", "seconds": 0},
      "widgets": [{"kind": "bar", "value": "Progres"}, {"kind": "text", "value": "HasLoaded"}]})");
  engine::World world(WorldOptions());
  app::ViewCheck check(world);
  world.LoadScene(app::kLoadingScene);
  ASSERT_NE(world.DataFailure(), nullptr);
  EXPECT_EQ(std::string(world.DataFailure()->what()),
            assets + "/views/LoadingContext.json: /: Progres: no value of LoadingContext (and 1 more)");
}

// Here the error is thrown while the check is being made, with no scene loaded, unlike the errors
// above that the world keeps as its data failure.
TEST_F(Views, AViewOfNoScreenOrInAnotherScreensFileIsRefusedAtOnce) {
  struct Case {
    const char* file;
    const char* text;
    const char* error;
  } cases[] = {
      {"Nowhere.json", R"({"context": "NowhereContext", "widgets": []})",
       "/views/Nowhere.json: /context: no screen context class \"NowhereContext\""},
      {"Other.json", R"({"context": "LoadingContext", "widgets": []})",
       "/views/Other.json: /context: the view of LoadingContext belongs in LoadingContext.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Write(c.file, c.text);
    engine::World world(WorldOptions());
    try {
      app::ViewCheck check(world);
      ADD_FAILURE() << "no error";
    } catch (const engine::LoadError& e) {
      EXPECT_EQ(std::string(e.what()), assets + c.error);
    }
    // Without this the first case's bad file would still be there for the second, whose check
    // might then stop at the wrong one.
    fs::remove(fs::path(assets) / "views" / c.file);
  }
}

TEST(ViewsOfTheGame, EveryScreenOfTheStartedTownMatchesItsViewFile) {
  TempDir dir;
  app::SessionOptions o = Options(dir, engine::AssetStore::DefaultRoot());
  app::PlaySession session(o);
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  // The condition is never true, so the world runs on to the limit given as the second argument.
  session.World().RunUntil([] { return false; }, 2);
  // The message is evaluated only when the check fails, and then the pointer is not null.
  EXPECT_EQ(session.World().DataFailure(), nullptr) << session.World().DataFailure()->what();
}

}  // namespace

// The game started on a copy of its assets with one file broken: whatever the
// damage, the start ends with one line that names the broken file (and the
// JSON path where there is one) and exit code 2, before any play.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "castle_run.h"
#include "engine/reflect.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

using Breaker = std::function<void(const fs::path&)>;

// Binary mode keeps the bytes as given on every platform. The stream is a temporary, so the file
// is flushed and closed when the statement ends, before the game is started on it.
void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary | std::ios::trunc) << text; }

// Leaves a file of zero bytes in place, which the start must tell apart from a missing one.
Breaker Emptied() {
  return [](const fs::path& p) { WriteText(p, ""); };
}
// The text is captured by value because the breaker sits in the parameter list and runs long after
// this call has returned.
Breaker Replaced(std::string text) {
  return [text](const fs::path& p) { WriteText(p, text); };
}
Breaker Removed() {
  return [](const fs::path& p) { fs::remove(p); };
}
// The file has to go first, since a folder cannot be created under a name still in use. The path
// then exists but cannot be read as a file.
Breaker MadeAFolder() {
  return [](const fs::path& p) {
    fs::remove(p);
    fs::create_directory(p);
  };
}
/// 100,000 nested brackets: cheap to write, ruinous to parse naively.
Breaker NestedDeep() {
  // As many brackets close as open, so the 200,000 bytes are well-formed JSON and the depth alone
  // is at fault.
  return [](const fs::path& p) { WriteText(p, std::string(100000, '[') + std::string(100000, ']')); };
}
/// One value of the file set to what no author means.
Breaker Edited(const std::string& pointer, engine::Json value) {
  // The pointer counts array elements from 0: "/objects/5/children/5/position/0" is the first
  // coordinate of the sixth child of the sixth object. The rest of the document is written back
  // with its values unchanged, so the start can only object to this one.
  return [pointer, value](const fs::path& p) {
    std::ifstream in(p);
    engine::Json j = engine::Json::parse(in);
    // Closed before WriteText opens the same path for writing.
    in.close();
    j[engine::Json::json_pointer(pointer)] = value;
    WriteText(p, j.dump(1));
  };
}

// One case of the table: which file to damage, how, and what the single output line has to
// contain. The name also becomes part of the test's name.
struct BrokenAsset {
  const char* name;
  const char* file;   ///< Under the assets folder.
  Breaker breakIt;
  const char* named;  ///< What the line must name: the file, or the template for a missing one.
  const char* where;  ///< The JSON path or position it must name; empty where the file has none.
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BrokenAsset. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const BrokenAsset& b, std::ostream* os) { *os << b.name; }

// Counts line ends, not lines: a message without its final newline gives 0 and would fail the
// check for 1.
int Lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

// Holds no state of its own; it only ties the parameter type to the test below, and each case
// builds its own folder.
class CastleBrokenAsset : public ::testing::TestWithParam<BrokenAsset> {};

TEST_P(CastleBrokenAsset, IsOneLineNamingTheFileAndExitTwo) {
  const BrokenAsset& c = GetParam();
  TempDir dir;
  const fs::path assets = dir / "assets";
  // Each case damages its own copy, so neither the real assets nor another case is touched. The
  // recursive option is needed because the broken files lie in subfolders such as config and
  // templates.
  fs::copy(engine::AssetStore::DefaultRoot(), assets, fs::copy_options::recursive);
  c.breakIt(assets / c.file);

  // The slash binds tighter than the plus, so the data folder's path is built before it is joined
  // to the arguments. The five seconds bound the run should the damaged game start after all.
  auto r = testing_support::RunCastle("--assets " + assets.string() + " --data-dir " + dir / "data" + " --seconds 5");
  // These are EXPECTs so that a failing case reports every check that went wrong, each with the
  // full output. The count of 1 rules out a second message about the same damage as well as log
  // lines from a game that began to play.
  EXPECT_EQ(r.exitCode, 2) << r.out;
  EXPECT_EQ(Lines(r.out), 1) << r.out;
  EXPECT_TRUE(r.Has("castle: ")) << r.out;
  EXPECT_TRUE(r.Has(c.named)) << r.out;
  EXPECT_TRUE(r.Has(c.where)) << r.out;
}

// The trailing lambda turns each case's name into the test's name, so names must be unique and
// made of letters and digits only. Numeric edits sit outside what the start accepts: 2147483648 is
// one more than a 32-bit int holds, and 100000 beans exceed the chest's range of 0 to 100. Edits
// to an Id or BuildingId leave the JSON valid but take away a row the game looks up by name, so
// the expected text gives the absent row. For a missing template the place expected is the
// "/template" reference to it.
INSTANTIATE_TEST_SUITE_P(
    Files, CastleBrokenAsset,
    ::testing::Values(
        BrokenAsset{"LogicSceneEmpty", "scenes/LogicScene.json", Emptied(), "LogicScene.json", "the file is empty"},
        BrokenAsset{"GameSceneNestedDeep", "scenes/GameScene1.json", NestedDeep(), "GameScene1.json", "nests deeper"},
        BrokenAsset{"GameScenePositionFarOut", "scenes/GameScene1.json", Edited("/objects/5/children/5/position/0", -1e6),
                    "GameScene1.json", "/objects/5/children/5/position/0"},
        BrokenAsset{"GameDataEmpty", "config/GameData.json", Emptied(), "GameData.json", "the file is empty"},
        BrokenAsset{"GameDataNoSections", "config/GameData.json", Replaced("{}"), "GameData.json", "/DefaultCharStats"},
        BrokenAsset{"GameDataPeaceOf1e30", "config/GameData.json", Edited("/ModeSettings/PeaceModeLengthSeconds", 1e30),
                    "GameData.json", "/ModeSettings/PeaceModeLengthSeconds"},
        BrokenAsset{"GameDataNoPeace", "config/GameData.json", Edited("/ModeSettings/PeaceModeLengthSeconds", 0),
                    "GameData.json", "/ModeSettings/PeaceModeLengthSeconds"},
        BrokenAsset{"GameDataCoinsPastAnInt", "config/GameData.json", Edited("/DefaultCharStats/InitialCoins", 2147483648LL),
                    "GameData.json", "/DefaultCharStats/InitialCoins"},
        BrokenAsset{"GameDataNegativeSpots", "config/GameData.json", Edited("/UnitLocationData/0/SpotsAvailable", -5),
                    "GameData.json", "/UnitLocationData/0/SpotsAvailable"},
        BrokenAsset{"GameDataBlacksmithWithoutItsArrows", "config/GameData.json",
                    Edited("/BuildingUpgrades/1/Upgrades/0/Id", "Bolts"), "GameData.json",
                    "/BuildingUpgrades/1/Upgrades: no row \"Arrows\" for building \"Blacksmith\""},
        BrokenAsset{"GameDataNoFarmRow", "config/GameData.json", Edited("/BuildingUpgrades/2/BuildingId", "Barn"),
                    "GameData.json", "/BuildingUpgrades: no row for building \"Farm\""},
        BrokenAsset{"GameDataNestedDeep", "config/GameData.json", NestedDeep(), "GameData.json", "nests deeper"},
        BrokenAsset{"LayersMissing", "config/Layers.json", Removed(), "Layers.json", ""},
        BrokenAsset{"LayersNamesNothing", "config/Layers.json", Replaced("{}"), "Layers.json", ""},
        BrokenAsset{"LayersOutOfRange", "config/Layers.json", Edited("/Ground", 40), "Layers.json", "/Ground"},
        BrokenAsset{"InputMapMissing", "config/InputMap.json", Removed(), "InputMap.json", ""},
        BrokenAsset{"InputMapAFolder", "config/InputMap.json", MadeAFolder(), "InputMap.json", "not a file"},
        BrokenAsset{"SpritesMissing", "config/SpritesDb.json", Removed(), "SpritesDb.json", ""},
        BrokenAsset{"EnglishMissing", "localisation/English.json", Removed(), "English.json", ""},
        BrokenAsset{"EnglishAFolder", "localisation/English.json", MadeAFolder(), "English.json", "not a file"},
        BrokenAsset{"EnglishNestedDeep", "localisation/English.json", NestedDeep(), "English.json", "nests deeper"},
        BrokenAsset{"TemplateEmptyObject", "templates/TownHouse.json", Replaced("{}"), "TownHouse.json", "/name"},
        BrokenAsset{"TemplateEmpty", "templates/TownHouse.json", Emptied(), "TownHouse", "the file is empty"},
        BrokenAsset{"TemplateMissing", "templates/TownHouse.json", Removed(), "TownHouse", "/template"},
        // Files that nothing loads at the start, or nothing at all: the start names them.
        BrokenAsset{"UkrainianMissing", "localisation/Ukrainian.json", Removed(), "Ukrainian.json", "missing"},
        BrokenAsset{"AwardHelmetMissing", "templates/AwardHelmet.json", Removed(), "AwardHelmet.json", "missing"},
        BrokenAsset{"BlackArrowBundleMissing", "templates/BlackArrowBundle.json", Removed(), "BlackArrowBundle.json",
                    "missing"},
        BrokenAsset{"ViewMissing", "views/BarracksWindowContext.json", Removed(), "BarracksWindowContext.json", "missing"},
        BrokenAsset{"ViewNamesWhatItsScreenLacks", "views/MainUIContext.json", Edited("/widgets/0/value", "Coin"),
                    "MainUIContext.json", "Coin: no value of MainUIContext"},
        BrokenAsset{"LootItemOfAnotherType", "templates/Armour7.json", Edited("/components/0/_type", 1), "Armour7.json",
                    "/components/0/_type"},
        // A chest throws each piece on its own: a count past a hundred is damage, not a long shower.
        BrokenAsset{"ChestOfAHundredThousandBeans", "templates/ChestRare.json", Edited("/components/0/_beansNum", 100000),
                    "ChestRare.json", "/components/0/_beansNum: expected an integer from 0 to 100"},
        BrokenAsset{"ChestDrawingUpToAMillionBeans", "templates/ChestCommon.json", Edited("/components/0/_beansMax", 1000000),
                    "ChestCommon.json", "/components/0/_beansMax"},
        BrokenAsset{"ChestOfMinusOneStone", "templates/ChestRare.json", Edited("/components/0/_miracleStonesNum", -1),
                    "ChestRare.json", "/components/0/_miracleStonesNum"},
        BrokenAsset{"LootItemNumberPastItsType", "templates/Armour7.json", Edited("/components/0/_number", 34),
                    "Armour7.json", "/components/0/_number"}),
    [](const auto& info) { return std::string(info.param.name); });

// The table removes a language that no saved preference asks for; here the saved choice points at
// the removed file, and the outcome must be the same single line and exit code.
TEST(CastleMissingLanguage, IsNamedEvenWhenItIsTheOneThePlayerChose) {
  TempDir dir;
  const fs::path assets = dir / "assets";
  fs::copy(engine::AssetStore::DefaultRoot(), assets, fs::copy_options::recursive);
  fs::remove(assets / "localisation/Russian.json");
  // The folder is made by hand because an ofstream does not create missing folders, and the
  // preferences must be there before the game starts.
  fs::create_directories(dir / "data");
  WriteText(dir / "data/prefs.json", R"({"int":{},"float":{},"string":{"CurrentLanguage":"Russian"}})");

  auto r = testing_support::RunCastle("--assets " + assets.string() + " --data-dir " + dir / "data" + " --seconds 5");
  EXPECT_EQ(r.exitCode, 2) << r.out;
  EXPECT_EQ(Lines(r.out), 1) << r.out;
  // Stricter than the table's checks: the whole message is compared, with the file's full path.
  // The lone "/" stands where other messages give a JSON path, as a file that is gone has no inner
  // place to name.
  EXPECT_TRUE(r.Has("castle: " + (assets / "localisation/Russian.json").string() + ": /: the game's file is missing"))
      << r.out;
}

}  // namespace

// Assets over a list of folders: each file comes from the first folder that
// has it, and a scene in one folder builds templates of another.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "temp_dir.h"

namespace {

using testing_support::TempDir;

// The files hold the name of their own folder, so Get shows which copy was read and not just that
// one was found. "Both" is in the two folders and must come from game; "ExtraOnly" shows the
// search going on past a folder that lacks the file.
TEST(AssetFolders, EachFileComesFromTheFirstFolderThatHasIt) {
  TempDir dir;
  dir.Write("game/scenes/Both.json", R"({"from": "game"})");
  dir.Write("extra/scenes/Both.json", R"({"from": "extra"})");
  dir.Write("game/scenes/GameOnly.json", R"({"from": "game"})");
  dir.Write("extra/scenes/ExtraOnly.json", R"({"from": "extra"})");
  dir.Write("extra/templates/GameOnly.json", R"({"from": "extra"})");  // another kind: not the scene's

  struct Case {
    const char* kind;
    const char* name;
    const char* folder;
  };
  const Case cases[] = {
      {"scenes", "Both", "game"},
      {"scenes", "GameOnly", "game"},
      {"scenes", "ExtraOnly", "extra"},
      {"templates", "GameOnly", "extra"},
  };
  // The folders go in as one string, parted by colons and searched from left to right. The slash
  // binds tighter than the plus, so each folder is joined to dir before the strings are put
  // together.
  engine::AssetStore store(dir / "game" + ":" + dir / "extra");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + "/" + c.name);
    EXPECT_TRUE(store.Exists(c.kind, c.name));
    EXPECT_EQ(store.PathOf(c.kind, c.name), dir / c.folder + "/" + c.kind + "/" + c.name + ".json");
    EXPECT_EQ(store.Get(c.kind, c.name).at("from"), c.folder);
  }
  // Root stays the first folder, though two of the cases were found in the second.
  EXPECT_EQ(store.Root(), dir / "game");
}

// A missing file still needs one path to report, and the first folder supplies it even though no
// file was written there.
TEST(AssetFolders, AFileInNoFolderIsMissingFromTheFirst) {
  TempDir dir;
  dir.Write("extra/scenes/Other.json", "{}");
  engine::AssetStore store(dir / "game" + ":" + dir / "extra");
  EXPECT_FALSE(store.Exists("scenes", "Nowhere"));
  try {
    store.Get("scenes", "Nowhere");
    FAIL() << "a missing scene loaded";
  } catch (const engine::LoadError& e) {
    EXPECT_EQ(e.File(), dir / "game/scenes/Nowhere.json");
  }
}

TEST(AssetFolders, EmptyPartsOfTheListAreSkippedAndOneFolderIsUsedAsItIs) {
  struct Case {
    const char* roots;
    const char* root;
  };
  // ":a::b:" splits into "", "a", "", "b" and ""; with the empty parts dropped, "a" is the first
  // folder.
  const Case cases[] = {{"a", "a"}, {"a:b", "a"}, {":a::b:", "a"}, {"/x/y:/z", "/x/y"}};
  for (const auto& c : cases) {
    engine::AssetStore store(c.roots);
    EXPECT_EQ(store.Root(), c.root) << c.roots;
    EXPECT_EQ(store.PathOf("scenes", "Missing"), std::string(c.root) + "/scenes/Missing.json") << c.roots;
  }
}

// The chain crosses folders both ways: Field in extra names Orc in game, which names Shield back
// in extra. A template is thus looked up in the whole list, not just in the folder of the file
// that names it.
TEST(AssetFolders, ASceneOfOneFolderBuildsTemplatesOfEither) {
  TempDir dir;
  dir.Write("game/templates/Orc.json", R"({"name": "Orc", "children": [{"template": "Shield"}]})");
  dir.Write("extra/templates/Shield.json", R"({"name": "Shield"})");
  dir.Write("extra/templates/Boss.json", R"({"name": "Boss", "children": [{"template": "Orc"}]})");
  dir.Write("extra/scenes/Field.json", R"({"objects": [{"template": "Orc"}, {"template": "Boss"}]})");
  auto options = testing_support::TestOptions(dir);
  options.assetsDir = dir / "game" + ":" + dir / "extra";
  engine::World world(options);
  world.LoadScene("Field");
  world.Step();
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
  ASSERT_NE(world.Find("Orc"), nullptr);
  EXPECT_NE(world.Find("Orc/Shield"), nullptr) << "a game template naming one of the second folder";
  EXPECT_NE(world.Find("Boss/Orc/Shield"), nullptr);
}

}  // namespace

namespace {

/// What one damaged file does to Get: a LoadError naming the file and the
/// fault, for every kind of damage, and nothing cached.
TEST(AssetFiles, EachKindOfDamageIsOneErrorNamingTheFile) {
  struct Case {
    const char* name;
    std::string text;  ///< Written as the file; "<folder>" makes a folder in its place.
    const char* message;
  };
  const Case cases[] = {
      {"Empty", "", "the file is empty"},
      {"Blank", " \n\t\n", "the file is empty"},
      {"AFolder", "<folder>", "is not a file"},
      {"NestedDeep", "{\"a\":\n" + std::string(100000, '[') + std::string(100000, ']') + "}", "nests deeper than 256 levels at line 2"},
      {"CutShort", "{\"objects\": [\n  {\"name\": \"A\"},\n", "invalid JSON at line 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, as they share one file name and the directory made by AFolder
    // would block the next write.
    TempDir dir;
    if (c.text == "<folder>") std::filesystem::create_directories(dir / "scenes/Broken.json");
    else dir.Write("scenes/Broken.json", c.text);
    engine::AssetStore store(dir.Path());
    // Damaged is not absent: something stands at the path, even if it is a folder.
    EXPECT_FALSE(store.Absent("scenes", "Broken"));
    // The second attempt must fail like the first, which it would not if a failed load left a
    // value behind for Get to return.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        store.Get("scenes", "Broken");
        ADD_FAILURE() << "loaded";
      } catch (const engine::LoadError& e) {
        EXPECT_EQ(e.File(), dir / "scenes/Broken.json");
        EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.what();
      }
    }
  }
}

TEST(AssetFiles, NestingUpToTheLimitLoads) {
  TempDir dir;
  const int depth = engine::kMaxJsonDepth;
  dir.Write("config/Deep.json", std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'));
  // The raw strings supply the quotes around the brackets. A thousand is far above the limit, so a
  // depth count that ignored quotes would refuse this file.
  dir.Write("config/Brackets.json", R"({"text": ")" + std::string(1000, '[') + R"("})");  // brackets in a string do not nest
  engine::AssetStore store(dir.Path());
  EXPECT_TRUE(store.Get("config", "Deep").is_array());
  EXPECT_TRUE(store.Get("config", "Brackets").is_object());
  EXPECT_TRUE(store.Absent("config", "Nothing"));
}

}  // namespace

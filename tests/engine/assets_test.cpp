// Assets over a list of folders: each file comes from the first folder that
// has it, and a scene in one folder builds templates of another.

#include <gtest/gtest.h>

#include <string>

#include "engine/assets.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "temp_dir.h"

namespace {

using testing_support::TempDir;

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
  engine::AssetStore store(dir / "game" + ":" + dir / "extra");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + "/" + c.name);
    EXPECT_TRUE(store.Exists(c.kind, c.name));
    EXPECT_EQ(store.PathOf(c.kind, c.name), dir / c.folder + "/" + c.kind + "/" + c.name + ".json");
    EXPECT_EQ(store.Get(c.kind, c.name).at("from"), c.folder);
  }
  EXPECT_EQ(store.Root(), dir / "game");
}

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
  const Case cases[] = {{"a", "a"}, {"a:b", "a"}, {":a::b:", "a"}, {"/x/y:/z", "/x/y"}};
  for (const auto& c : cases) {
    engine::AssetStore store(c.roots);
    EXPECT_EQ(store.Root(), c.root) << c.roots;
    EXPECT_EQ(store.PathOf("scenes", "Missing"), std::string(c.root) + "/scenes/Missing.json") << c.roots;
  }
}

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

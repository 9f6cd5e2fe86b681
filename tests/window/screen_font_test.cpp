// Every text a player reads on the screens is a term of the three tables, and
// the screens' font has a glyph for every character of every term, so that no
// language reads as "?". Also the picture table the screens draw from.

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "engine/assets.h"
#include "engine/binding/view_file.h"
#include "engine/reflect.h"
#include "headless_gui.h"
#include "window/fonts.h"
#include "window/pictures.h"
#include "window/rich_text.h"

namespace {

// The tests read the asset tree the engine itself defaults to, so a caption, term or sprite added
// there is checked with no change here.
const std::string kAssets = engine::AssetStore::DefaultRoot();
const char* const kLanguages[] = {"English", "Russian", "Ukrainian"};

// The stream is not checked: a table file that cannot be opened reaches the parser as empty input.
engine::Json Table(const std::string& language) {
  std::ifstream in(kAssets + "/localisation/" + language + ".json");
  return engine::Json::parse(in);
}

TEST(ScreenTexts, EveryCaptionOfTheViewsIsATermOfEachTable) {
  // Sets keep each caption once, however many views use it, so the size checked below counts
  // distinct terms.
  std::set<std::string> captions, fixed;
  // Held in a std::function because the lambda calls itself: a list's item widgets have captions
  // too, at any depth.
  const std::function<void(const std::vector<engine::ViewWidget>&)> walk = [&](const auto& widgets) {
    for (const auto& w : widgets) {
      if (!w.labelTerm.empty()) captions.insert(w.labelTerm);
      if (!w.label.empty()) fixed.insert(w.label);
      walk(w.item);
    }
  };
  for (const auto& view : engine::LoadViewFolder(kAssets + "/views")) walk(view.widgets);
  // The message is streamed only when the expectation fails, so begin() is dereferenced only on a
  // set that has an element.
  EXPECT_TRUE(fixed.empty()) << "a fixed caption reads the same in every language: " << *fixed.begin();
  // Guards against an empty pass: with no views loaded, the loop below would have nothing to
  // check.
  ASSERT_GT(captions.size(), 100u);
  for (const char* language : kLanguages) {
    std::set<std::string> terms;
    // The table needs a name: looping over Table(language)["terms"] directly would leave a
    // reference into a destroyed temporary.
    const engine::Json table = Table(language);
    for (const auto& t : table["terms"]) terms.insert(t["term"].get<std::string>());
    for (const auto& c : captions) EXPECT_TRUE(terms.count(c)) << c << " is no term of " << language;
  }
}

TEST(ScreenTexts, TheScreenFontHasEveryGlyphOfEveryTerm) {
  if (!std::filesystem::exists(window::kFontPath)) GTEST_SKIP() << "no " << window::kFontPath << " (scripts/setup installs it)";
  ImGuiContext* context = ImGui::CreateContext();
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  std::string error;
  ASSERT_TRUE(window::LoadScreenFont(atlas, 18, error)) << error;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // Asking for the pixels is what builds the atlas; until then the font has no glyphs to look up.
  // The pixels themselves go unused.
  atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
  const ImFont& font = *atlas.Fonts[0];
  for (const char* language : kLanguages) {
    const engine::Json table = Table(language);
    for (const auto& t : table["terms"]) {
      const std::string text = window::PlainText(t["text"].get<std::string>());
      EXPECT_EQ(window::MissingGlyphs(font, text), "") << language << " " << t["term"] << ": " << text;
    }
  }
  // A letter the font lacks is drawn as the replacement character, never as a "?" that reads as text.
  EXPECT_EQ(font.FallbackChar, ImWchar(0xFFFD));
  ImGuiIO& io = ImGui::GetIO();
  // With no ini name ImGui keeps no settings file. No backend fills in the display size and time
  // step, which NewFrame needs.
  io.IniFilename = nullptr;
  io.DisplaySize = {400, 200};
  io.DeltaTime = 1.0f / 60;
  // Each run of three escaped bytes is one UTF-8 character, so the second text expects one
  // fallback and the third two. The real question mark in the first counts as none.
  struct Drawn {
    const char* text;
    int fallbacks;
  } drawn[] = {{"Да?", 0}, {"Да \xe6\xbc\xa2", 1}, {"\xe6\xbc\xa2\xe5\xad\x97 OK", 2}};
  // Each text gets a frame of its own, so the count after Render covers that text alone.
  for (const auto& d : drawn) {
    ImGui::NewFrame();
    ImGui::Begin("text");
    ImGui::TextUnformatted(d.text);
    ImGui::End();
    ImGui::Render();
    EXPECT_EQ(testing_support::FallbackGlyphsDrawn(font), d.fallbacks) << d.text;
  }
  // The fallback font is Latin only: the check itself sees a missing Cyrillic letter.
  ImFontAtlas latin;
  latin.AddFontDefault();
  latin.GetTexDataAsRGBA32(&pixels, &w, &h);
  EXPECT_EQ(window::MissingGlyphs(*latin.Fonts[0], "Да, OK"), "Да");
  ImGui::DestroyContext(context);
}

TEST(ScreenPictures, EveryNamedSpriteHasItsOwnLookAndOthersATile) {
  window::PictureTable table;
  std::string error;
  ASSERT_TRUE(table.Load(kAssets + "/window/Pictures.json", error)) << error;
  std::ifstream in(kAssets + "/config/SpritesDb.json");
  // A default look is also what LookOf gives for an unknown name, so equality with it marks a
  // sprite the table lacks.
  const window::PictureLook tile;
  const engine::Json sprites = engine::Json::parse(in);
  for (const auto& s : sprites["Sprites"]) {
    const std::string name = s["Name"].get<std::string>();
    EXPECT_FALSE(table.LookOf(name) == tile) << name << " is drawn as a bare tile";
  }
  EXPECT_EQ(table.LookOf("WallOverlay").shape, "ring");
  EXPECT_EQ(table.LookOf("SomebodysTumblerOnIcon").shape, "check");
  EXPECT_EQ(table.LookOf("NothingLikeIt"), tile);

  window::PictureTable broken;
  const std::string path = testing::TempDir() + "/pictures.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before Load
  // reads it.
  std::ofstream(path) << R"({"pictures": [{"name": "X", "shape": "star", "colour": [1, 1, 1, 1]}]})";
  EXPECT_FALSE(broken.Load(path, error));
  EXPECT_NE(error.find("broken"), std::string::npos) << error;
  EXPECT_TRUE(broken.Empty());
  EXPECT_FALSE(broken.Load(path + ".none", error));
}

}  // namespace

/*
 * Tests the localisation system with small tables written for the purpose, with malformed tables,
 * and with the tables the game ships. Terms are looked up in the current language, which can be
 * switched at run time, announces its changes and is remembered by the next world that uses the
 * same data directory. Tables are read when the system is first requested from a world, so each
 * test writes its files before that, and a bad table shows up there as an engine::LoadError naming
 * the file and line.
 */
#include <set>

#include <gtest/gtest.h>

#include "engine/localisation/localisation.h"
#include "presentation_test_support.h"

namespace {

using present_test::TempAssets;

// The cat phrases stand in the order 2, 1, 3 with another category in between, so a sorted list
// would not pass for table order. "Day" has no category and must not add one.
constexpr const char* kEnglish = R"({"terms": [
  {"term": "Day", "text": "Day"},
  {"term": "CatPhrase2", "text": "Purr...", "category": "Cat Phrases"},
  {"term": "CatPhrase1", "text": "Meow.", "category": "Cat Phrases"},
  {"term": "Only English", "text": "Only here", "category": "Rare"},
  {"term": "CatPhrase3", "text": "Hiss!", "category": "Cat Phrases"}
]})";
// Lacks several terms and the whole "Rare" category, which is what the fallback checks rely on.
constexpr const char* kRussian = R"({"terms": [
  {"term": "Day", "text": "День"},
  {"term": "CatPhrase1", "text": "Мяу.", "category": "Cat Phrases"}
]})";

class LocalisationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    assets.Write("localisation/English.json", kEnglish);
    assets.Write("localisation/Russian.json", kRussian);
    world = assets.MakeWorld();
    loc = &world->System<engine::Localisation>();
  }
  TempAssets assets;
  std::unique_ptr<engine::World> world;
  engine::Localisation* loc = nullptr;
};

TEST_F(LocalisationTest, TranslatesByTermAndFallsBackToTheTerm) {
  EXPECT_EQ(loc->CurrentLanguage(), "English");
  EXPECT_EQ(loc->Translate("Day"), "Day");
  EXPECT_EQ(loc->Translate("No such term"), "No such term");
  EXPECT_TRUE(loc->SetLanguage("Russian"));
  EXPECT_EQ(loc->Translate("Day"), "День");
  // Translate does not borrow the English text here, unlike TermsInCategory, which does turn to
  // the default language for a category the current table lacks.
  EXPECT_EQ(loc->Translate("Only English"), "Only English");  // missing in Russian: the term itself
  EXPECT_FALSE(loc->HasTerm("Only English"));
  // Naming a language looks in that table while the current language stays Russian.
  EXPECT_EQ(loc->Translate("Day", "English"), "Day");
}

TEST_F(LocalisationTest, CategoryListsItsTermsInTableOrder) {
  EXPECT_EQ(loc->TermsInCategory("Cat Phrases"), (std::vector<std::string>{"CatPhrase2", "CatPhrase1", "CatPhrase3"}));
  EXPECT_TRUE(loc->TermsInCategory("No such category").empty());
  EXPECT_EQ(loc->Categories(), (std::vector<std::string>{"Cat Phrases", "Rare"}));
  loc->SetLanguage("Russian");
  // No merging: the category exists in Russian, so its one term is the whole answer although
  // English has three.
  EXPECT_EQ(loc->TermsInCategory("Cat Phrases"), (std::vector<std::string>{"CatPhrase1"}));
  // A category the current table lacks comes from the default language's.
  EXPECT_EQ(loc->TermsInCategory("Rare"), (std::vector<std::string>{"Only English"}));
}

TEST_F(LocalisationTest, UnknownLanguageChangesNothingAndChoiceIsKept) {
  std::vector<std::string> changes;
  auto sub = loc->LanguageChanged.Subscribe([&](const std::string& l) { changes.push_back(l); });
  EXPECT_FALSE(loc->SetLanguage("Klingon"));
  EXPECT_EQ(loc->CurrentLanguage(), "English");
  EXPECT_TRUE(loc->SetLanguage("Russian"));
  // Choosing the current language again succeeds but raises no event, so changes holds a single
  // entry.
  EXPECT_TRUE(loc->SetLanguage("Russian"));  // no second change
  EXPECT_EQ(changes, (std::vector<std::string>{"Russian"}));
  EXPECT_EQ(loc->Languages(), (std::vector<std::string>{"English", "Russian"}));
  // Must happen before the next world is made, or that world would find no saved choice. After
  // this, loc points to a destroyed system and must not be used.
  world.reset();  // the preference is written as the run ends
  auto next = assets.MakeWorld();
  EXPECT_EQ(next->System<engine::Localisation>().CurrentLanguage(), "Russian");
}

struct BadTable {
  const char* name;
  // A std::string and not a pointer, because the deep nesting case builds its text at run time.
  std::string text;
  int line;
  const char* message;
};
void PrintTo(const BadTable& b, std::ostream* os) { *os << b.name; }

class LocalisationBadTable : public ::testing::TestWithParam<BadTable> {};

TEST_P(LocalisationBadTable, NamesTheFileAndLine) {
  TempAssets assets;
  assets.Write("localisation/Ukrainian.json", GetParam().text);
  auto world = assets.MakeWorld();
  try {
    // The tables are loaded by this first request, so the throw is expected here and not from
    // MakeWorld above.
    world->System<engine::Localisation>();
    FAIL() << "loaded";
  } catch (const engine::LoadError& e) {
    EXPECT_NE(e.File().find("Ukrainian.json"), std::string::npos) << e.what();
    // Errors in content also carry a line, not only syntax errors, so the loader has to keep the
    // position of each value.
    EXPECT_EQ(e.JsonPath(), "line " + std::to_string(GetParam().line)) << e.what();
    EXPECT_NE(e.Message().find(GetParam().message), std::string::npos) << e.Message();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalisationBadTable,
    ::testing::Values(
        BadTable{"Syntax", "{\"terms\": [\n  {\"term\": \"A\", \"text\": \"a\"},\n  {\"term\": \"B\" \"text\": \"b\"}\n]}", 3, "invalid JSON"},
        BadTable{"MissingText", "{\"terms\": [\n  {\"term\": \"A\", \"text\": \"a\"},\n\n  {\"term\": \"B\"}\n]}", 4, "\"text\""},
        BadTable{"DuplicateTerm", "{\"terms\": [\n {\"term\": \"A\", \"text\": \"a\"},\n {\"term\": \"B\", \"text\": \"b\"},\n"
                                  " {\"term\": \"A\", \"text\": \"c\"}\n]}", 4, "listed twice"},
        BadTable{"CategoryNotText", "{\"terms\": [\n  {\"term\": \"A\",\n   \"text\": \"a\",\n   \"category\": 7}\n]}", 4, "category"},
        BadTable{"UnknownKey", "{\"terms\": [\n  {\"term\": \"A\", \"txt\": \"a\"}\n]}", 2, "unknown key \"txt\""},
        BadTable{"NotAList", "{\n  \"terms\": {}\n}", 2, "array"},
        BadTable{"EmptyTerm", "{\"terms\": [{\"term\": \"\", \"text\": \"x\"}]}", 1, "non-empty"},
        // Refused before parsing: the brackets alone once took gigabytes.
        BadTable{"NestedDeep", "{\"terms\": [\n  {\"term\": \"A\", \"text\": \"a\", \"x\":\n" + std::string(300, '[') + std::string(300, ']') + "}]}", 3,
                 "nests deeper than 256"},
        // A number past a double threw past every handler and ended the game.
        BadTable{"NumberPastADouble", "{\"terms\": [\n  {\"term\": \"A\", \"text\": 1e999}]}", 2, "out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalisationShipped, ThreeTablesWithTheSameTermsAndTheTutorialTexts) {
  TempAssets data;
  engine::WorldOptions o;
  // Only the data directory is replaced, so the assets are the default ones, and a language saved
  // by an earlier run cannot change the result.
  o.dataDir = data.Data();
  o.captureLog = true;
  engine::World world(o);
  auto& loc = world.System<engine::Localisation>();
  ASSERT_EQ(loc.Languages(), (std::vector<std::string>{"English", "Russian", "Ukrainian"}));
  EXPECT_EQ(loc.Translate("TutorialText1"), "Look!\nThe enemy is coming!");
  EXPECT_EQ(loc.Translate("TutorialText4"), "Nice! There's 2 more! ");
  EXPECT_EQ(loc.Translate("TutorialText29"), "Don't do anything I wouldn't do.");
  for (int i = 1; i <= 29; ++i) EXPECT_TRUE(loc.HasTerm("TutorialText" + std::to_string(i))) << i;
  // Every language has every term, so a switch never shows a bare term.
  std::set<std::string> english;
  // Terms are gathered through their categories, so a term without a category does not take part
  // in the comparison.
  for (const auto& c : loc.Categories())
    for (const auto& t : loc.TermsInCategory(c)) english.insert(t);
  for (const char* lang : {"Russian", "Ukrainian"}) {
    loc.SetLanguage(lang);
    std::set<std::string> other;
    for (const auto& c : loc.Categories())
      for (const auto& t : loc.TermsInCategory(c)) other.insert(t);
    // Equality of sets ignores order but fails on a missing term as well as on an extra one.
    EXPECT_EQ(other, english) << lang;
    for (const auto& t : english) EXPECT_NE(loc.Translate(t), "") << lang << " " << t;
  }
  // The loop leaves Ukrainian as the current language, so this counts the phrases in that table.
  EXPECT_EQ(loc.TermsInCategory("Cat Phrases").size(), 2u);
}

}  // namespace

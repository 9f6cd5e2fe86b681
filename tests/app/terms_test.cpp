// Every localisation term the game asks for has a text in each of its three
// tables. A missing term translates to itself, so a screen shows it raw and
// no comparison with Translate(term) can notice: the terms are gathered from
// what a played day asks for, the game data's tip and building terms, the
// views' label terms, the items' names and a few calls no day reaches by
// itself, and looked up in each table.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "app/day_cycle.h"
#include "app/play_session.h"
#include "core/saves/saves_manager.h"
#include "engine/assets.h"
#include "engine/localisation/localisation.h"
#include "hero/wearing_item.h"
#include "screens/flow/defeat_ui_context.h"
#include "screens/hud/main_ui_context.h"
#include "short_day_assets.h"
#include "temp_dir.h"

namespace {

using testing_support::TempDir;

/// The terms of one played day of a new game (the tutorial's) or a returning player's.
std::set<std::string> TermsOfADay(bool newGame) {
  TempDir dir;
  app::SessionOptions o;
  o.onWorld = [newGame](engine::World& w) {
    if (!newGame) core::SavesManager::StoreTutorialCompleted(w.Prefs());
    w.System<engine::Localisation>().RecordAskedTerms(true);
  };
  o.world = testing_support::TestOptions(dir, false);
  o.world.assetsDir = testing_support::ShortDayAssets(dir);
  o.clock = app::DeviceClock::Reproducible;
  o.bus.emplace();
  o.bus->log.folder = dir.Path();
  app::PlaySession session(o);
  std::string error;
  EXPECT_TRUE(session.Start(error)) << error;
  engine::World& world = session.World();
  app::DayCycle days(world);
  days.Run({.days = 1});
  // What a day need not reach: both faces of the buy button and both defeats.
  if (auto* hud = screens::MainUIContext::I(world)) {
    engine::GameObject* item = world.CreateObject("PricedThing");
    hud->BuyButtonSetValues(*item, true);
    hud->BuyButtonSetValues(*item, false);
  }
  if (auto* defeat = screens::DefeatUIContext::I(world)) {
    defeat->OpenWindowCommand(1);
    defeat->OpenWindowCommand(2);
  }
  return world.System<engine::Localisation>().AskedTerms();
}

nlohmann::json ReadJson(const std::filesystem::path& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in);
}

/// The terms of the game data that the screens translate.
void GameDataTerms(const std::filesystem::path& assets, std::set<std::string>& terms) {
  const auto data = ReadJson(assets / "config/GameData.json");
  for (const char* list : {"PeaceTips", "PrepTips", "WarTips"})
    for (const auto& t : data["ModeSettings"][list]) terms.insert(t.get<std::string>());
  for (const auto& b : data["BuildingUpgrades"]) terms.insert(b["BuildingName"].get<std::string>());
}

void ViewTerms(const std::filesystem::path& assets, std::set<std::string>& terms) {
  for (const auto& file : std::filesystem::directory_iterator(assets / "views")) {
    const auto view = ReadJson(file.path());
    for (const auto& w : view.value("widgets", nlohmann::json::array()))
      if (w.contains("labelTerm")) terms.insert(w["labelTerm"].get<std::string>());
  }
}

/// The items' names: the templates' "_name" terms, shown by the item's label and the equipped-items window.
void TemplateTerms(const std::filesystem::path& assets, std::set<std::string>& terms) {
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "_name" && it->is_string()) terms.insert(it->get<std::string>());
        walk(*it);
      }
    } else if (j.is_array()) {
      for (const auto& e : j) walk(e);
    }
  };
  for (const auto& file : std::filesystem::directory_iterator(assets / "templates")) walk(ReadJson(file.path()));
}

TEST(Terms, EveryTermTheGameAsksForHasATextInEveryLanguage) {
  std::set<std::string> terms = TermsOfADay(true);
  terms.merge(TermsOfADay(false));
  ASSERT_GT(terms.size(), 20u) << "the days asked for their terms";
  const std::filesystem::path assets = engine::AssetStore::DefaultRoot();
  GameDataTerms(assets, terms);
  ViewTerms(assets, terms);
  TemplateTerms(assets, terms);
  terms.insert(hero::WearingItem::kSellItemText);

  TempDir dir;
  engine::World world(testing_support::TestOptions(dir, true));
  const auto& tables = world.System<engine::Localisation>();
  for (const char* language : {"English", "Russian", "Ukrainian"}) {
    ASSERT_TRUE(tables.HasLanguage(language)) << language;
    std::string missing;
    for (const auto& term : terms)
      if (!tables.HasTerm(term, language)) missing += "\n  \"" + term + "\"";
    EXPECT_TRUE(missing.empty()) << language << " lacks:" << missing;
  }
}

}  // namespace

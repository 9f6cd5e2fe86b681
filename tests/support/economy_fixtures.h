#pragma once
// The pickup registry on a bare object, listing what the default town's
// lists: every numbered armour, helmet and weapon, and the loot's coin, gem
// and card pickups. For worlds without the town (the war's test scene).

#include <string>

#include "economy/all_items_needed.h"
#include "engine/world.h"
#include "hero/item_rules.h"

namespace economytest {

inline std::vector<engine::TemplateRef> NumberedItems(hero::ItemTypes type, const std::string& word) {
  std::vector<engine::TemplateRef> out;
  for (int n = 1; n <= hero::LastItemNumber(type); ++n) out.push_back({word + std::to_string(n)});
  return out;
}

inline economy::AllItemsNeeded* AddLootRegistry(engine::World& world) {
  auto* o = world.CreateObject("Loot");
  o->SetActive(false);  // lists first, then creation
  auto* r = o->AddComponent<economy::AllItemsNeeded>();
  r->_allCoinsBig = {{"LootBigCoin"}};
  r->_allGems = {{"LootGem"}};
  r->_allCardsNonBuyable = {{"LootCard"}};
  r->_allArmorsNonBuyable = NumberedItems(hero::ItemTypes::ARMOR, "Armour");
  r->_allHelmetsNonBuyable = NumberedItems(hero::ItemTypes::HELMET, "Helmet");
  r->_allWeaponsNonBuyable = NumberedItems(hero::ItemTypes::WEAPON, "Weapon");
  o->SetActive(true);
  return r;
}

}  // namespace economytest

/*
 * Turns the scene's lists of template names into loot picks: coins, gems, stones and bricks come
 * straight from their lists, cards and items after a look inside the templates. Item templates are
 * built ahead, checked against the type and number rules and kept sorted by number, so a pick
 * walks a ready list. Cards are read at the first card pick and weighed against the collection
 * saved in the preferences. Draws go through a lent source while a caller has set one. An empty
 * name means there was nothing to give.
 */
#include "economy/all_items_needed.h"

#include <algorithm>

#include "economy/cards/collection_card.h"
#include "engine/assets.h"
#include "engine/scene.h"
#include "engine/world.h"
#include "hero/wearing_item.h"

namespace economy {

CASTLE_COMPONENT(AllItemsNeeded);

using hero::ItemTypes;

// The error is logged at each call with an empty list, unlike the once-only report in ItemsOf.
std::string AllItemsNeeded::PickOf(const std::vector<engine::TemplateRef>& list, const char* what) {
  if (list.empty()) {
    world().GetLog().Error(std::string("AllItemsNeeded: no ") + what + " templates listed");
    return {};
  }
  // One template needs no draw: a scene that lists one keeps the random stream of the rest.
  if (list.size() == 1) return list.front().name;
  return list[std::size_t(Range(0, int(list.size())))].name;
}

// hi is exclusive, so Range(0, size) covers exactly the valid indexes: three templates give 0, 1
// or 2.
int AllItemsNeeded::Range(int lo, int hi) { return draw_ ? draw_(lo, hi) : world().Rng().Range(lo, hi); }

std::string AllItemsNeeded::GetBigCoin() { return PickOf(_allCoinsBig, "big coin"); }
std::string AllItemsNeeded::GetGem() { return PickOf(_allGems, "gem"); }
std::string AllItemsNeeded::GetMiracleStone() { return PickOf(_allMiracleStones, "miracle stone"); }
std::string AllItemsNeeded::GetBuildingBrick() { return PickOf(_allBuildBricks, "build brick"); }
const std::vector<AllItemsNeeded::CardEntry>& AllItemsNeeded::CardsOf() {
  if (cardsRead_) return cards_;
  // Set before the loop, so a template that fails to build is reported once and not tried again at
  // the next pick.
  cardsRead_ = true;
  for (const auto& ref : _allCardsNonBuyable) {
    if (!ref) continue;
    engine::SceneBuilder builder(world());
    try {
      if (auto* card = builder.BuildTemplate(ref.name)->GetComponent<CollectionCard>())
        if (FamilyOf(card->_cardType)) cards_.push_back({ref.name, int(card->_cardType), card->_serialNumber});
    } catch (const engine::LoadError& e) {
      world().ReportDataError(e);
    }
  }
  return cards_;
}

std::string AllItemsNeeded::GetRandomCard() {
  const auto& cards = CardsOf();
  // No listed template held a card of a known family, so the choice falls back to the bare names.
  if (cards.empty()) return PickOf(_allCardsNonBuyable, "card");
  auto& log = world().GetLog();
  // Unlent, the picks take a stream of their own: a card dropped in war leaves the battle's draws as they were.
  const auto Range = [this](int lo, int hi) {
    return draw_ ? draw_(lo, hi) : world().System<CardDraws>().rng.Range(lo, hi);
  };
  const auto key = [&](const CardEntry& c) {
    // 0, also the default for a key never written, counts as not collected and 1 as collected; any
    // other value fits neither search below.
    return world().Prefs().GetInt(CardKey(CardsTypes(c.type), c.serial), 0);
  };
  const auto any = [&] { return cards[std::size_t(cards.size() == 1 ? 0 : Range(0, int(cards.size())))].name; };
  // With the default of 70, draws 0 to 69 out of 0 to 99 look for a new card and 70 to 99 for a
  // copy. This draw is spent even when a single card is listed.
  if (Range(0, 100) < _chanceOfNewCard) {
    for (const auto& c : cards)
      if (key(c) == 0) {
        log.Info("+++ Found new card");
        return c.name;
      }
    log.Info("--- Spawned Copy");
    return any();
  }
  // The pointers reach into the cached card list, which stays unchanged during the pick.
  std::vector<const CardEntry*> collected;
  for (const auto& c : cards)
    if (key(c) == 1) collected.push_back(&c);
  if (collected.empty()) {
    log.Info("--- Spawned new card");
    return any();
  }
  log.Info("+++ Found copy card");
  return collected[std::size_t(collected.size() == 1 ? 0 : Range(0, int(collected.size())))]->name;
}

namespace {

const char* ListWord(ItemTypes type) {
  switch (type) {
    case ItemTypes::ARMOR: return "armours";
    case ItemTypes::HELMET: return "helmets";
    case ItemTypes::WEAPON: return "weapons";
    case ItemTypes::HORSE: break;
  }
  return "items";
}

/// The JSON path of the template's WearingItem, or of its components when it has none.
std::string ItemPath(const engine::Json& json) {
  // A WearingItem that is the third component gives "/components/2", to which the caller adds the
  // field, as in "/components/2/_number". The shape is tested first because the JSON may lack a
  // components array.
  if (json.is_object() && json.contains("components") && json["components"].is_array()) {
    const auto& components = json["components"];
    for (std::size_t i = 0; i < components.size(); ++i)
      if (components[i].is_object() && components[i].value("type", "") == "WearingItem")
        return "/components/" + std::to_string(i);
  }
  return "/components";
}

}  // namespace

std::vector<AllItemsNeeded::Entry> AllItemsNeeded::Catalogue(const std::vector<engine::TemplateRef>& list,
                                                             ItemTypes type) {
  std::vector<Entry> out;
  for (const auto& ref : list) {
    if (!ref) continue;
    // Built unborn and discarded: no hook runs and nothing is drawn from the random source.
    engine::SceneBuilder builder(world());
    // Declared outside the try because the checks below still read it, while the builder is in
    // scope for the whole pass.
    const hero::WearingItem* item = nullptr;
    try {
      item = builder.BuildTemplate(ref.name)->GetComponent<hero::WearingItem>();
    } catch (const engine::LoadError& e) {
      world().ReportDataError(e);
      continue;
    }
    auto& assets = world().Assets();
    const std::string file = assets.PathOf("templates", ref.name);
    const std::string at = ItemPath(assets.Get("templates", ref.name));
    const std::string listed = std::string("listed among the ") + ListWord(type) + " of AllItemsNeeded on " +
                               gameObject().Path();
    if (!item) {
      world().ReportDataError(engine::LoadError(file, at, "no WearingItem, yet " + listed));
      continue;
    }
    if (item->GetItemType() != type) {
      world().ReportDataError(engine::LoadError(
          file, at + "/_type", "an item of type " + std::to_string(int(item->GetItemType())) + ", not " +
                                   std::to_string(int(type)) + ", yet " + listed));
      continue;
    }
    const int number = item->GetNumber();
    if (number < 0) continue;  // a special award is earned, never looted
    if (number == hero::kNoItem || number > hero::LastItemNumber(type)) {
      world().ReportDataError(engine::LoadError(file, at + "/_number",
                                                "item number " + std::to_string(number) + " names none of the " +
                                                    ListWord(type) + ", which run from 1 to " +
                                                    std::to_string(hero::LastItemNumber(type))));
      continue;
    }
    out.push_back({ref.name, number});
  }
  // Number order is what lets GetItemLoot stop at the first higher item and GetRandomLowerItem
  // treat everything in front of a match as lower. Items sharing a number keep their list order.
  std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });
  return out;
}

void AllItemsNeeded::Read(int i) {
  // The order must follow the values of ItemTypes, since the same index picks the list, the type
  // and the cache slot.
  const std::vector<engine::TemplateRef>* lists[kItemLists] = {&_allArmorsNonBuyable, &_allHelmetsNonBuyable,
                                                               &_allWeaponsNonBuyable};
  items_[i] = Catalogue(*lists[i], ItemTypes(i));
  read_[i] = true;
}

// A list that ItemsOf has already read, because loot was asked for before this hook ran, is not
// built again.
void AllItemsNeeded::OnCreated() {
  // The lists are checked as the scene loads, not when the first loot is picked.
  for (int i = 0; i < kItemLists; ++i)
    if (!read_[i]) Read(i);
}

const std::vector<AllItemsNeeded::Entry>& AllItemsNeeded::ItemsOf(ItemTypes type) {
  // The result is a reference, so a type without a list needs an empty vector that outlives the
  // call.
  static const std::vector<Entry> none;
  const int i = int(type);
  if (i < 0 || i >= kItemLists) return none;
  if (!read_[i]) Read(i);
  // Said once, when a loot item of the type is first asked for.
  if (items_[i].empty() && !emptyReported_[i]) {
    emptyReported_[i] = true;
    world().GetLog().Error("AllItemsNeeded: no loot items of type " + std::to_string(i));
  }
  return items_[i];
}

std::string AllItemsNeeded::GetItemLoot(int type, int curHighestNumber, bool higher) {
  if (type < 0 || type >= kItemLists) return {};
  const auto t = ItemTypes(type);
  // With items 2, 4 and 6, a best of 4 gives 6 without a draw; a best of 6 finds nothing higher
  // and falls through to a random pick of 2 or 4.
  if (higher)
    for (const auto& e : ItemsOf(t))
      if (e.number > curHighestNumber) return e.name;
  return GetRandomLowerItem(t, curHighestNumber);
}

std::string AllItemsNeeded::GetRandomLowerItem(ItemTypes type, int curHighestNumber) {
  const auto& items = ItemsOf(type);
  if (items.empty()) return {};
  // Below the item carrying that very number; a number no item carries (a
  // best found past the lists, or none yet) gives the first.
  const auto at = std::find_if(items.begin(), items.end(), [&](const Entry& e) { return e.number == curHighestNumber; });
  // The index of the match is also the count of items before it: with items 1, 3 and 5 and a best
  // of 5 it is 2, so the draw picks 1 or 3.
  const auto below = std::size_t(at - items.begin());
  if (at == items.end() || below == 0) return items.front().name;
  return items[std::size_t(Range(0, int(below)))].name;
}

}  // namespace economy

#include "economy/all_items_needed.h"

#include <algorithm>

#include "engine/scene.h"
#include "engine/world.h"
#include "hero/wearing_item.h"

namespace economy {

CASTLE_COMPONENT(AllItemsNeeded);

using hero::ItemTypes;

std::string AllItemsNeeded::PickOf(const std::vector<engine::TemplateRef>& list, const char* what) {
  if (list.empty()) {
    world().GetLog().Error(std::string("AllItemsNeeded: no ") + what + " templates listed");
    return {};
  }
  // One template needs no draw: a scene that lists one keeps the random stream of the rest.
  if (list.size() == 1) return list.front().name;
  return list[std::size_t(Range(0, int(list.size())))].name;
}

int AllItemsNeeded::Range(int lo, int hi) { return draw_ ? draw_(lo, hi) : world().Rng().Range(lo, hi); }

std::string AllItemsNeeded::GetBigCoin() { return PickOf(_allCoinsBig, "big coin"); }
std::string AllItemsNeeded::GetGem() { return PickOf(_allGems, "gem"); }
std::string AllItemsNeeded::GetMiracleStone() { return PickOf(_allMiracleStones, "miracle stone"); }
std::string AllItemsNeeded::GetBuildingBrick() { return PickOf(_allBuildBricks, "build brick"); }
std::string AllItemsNeeded::GetRandomCard() { return PickOf(_allCardsNonBuyable, "card"); }

std::vector<AllItemsNeeded::Entry> AllItemsNeeded::Catalogue(const std::vector<engine::TemplateRef>& list,
                                                             ItemTypes type) {
  std::vector<Entry> out;
  auto& log = world().GetLog();
  for (const auto& ref : list) {
    if (!ref) continue;
    // Built unborn and discarded: no hook runs and nothing is drawn from the random source.
    engine::SceneBuilder builder(world());
    const hero::WearingItem* item = nullptr;
    try {
      item = builder.BuildTemplate(ref.name)->GetComponent<hero::WearingItem>();
    } catch (const engine::LoadError& e) {
      log.Error(std::string("AllItemsNeeded: ") + e.what());
      continue;
    }
    if (!item || item->GetItemType() != type) {
      log.Error("AllItemsNeeded: \"" + ref.name + "\" is not an item of its list's type");
      continue;
    }
    if (item->GetNumber() < 0) continue;  // a special award is earned, never looted
    out.push_back({ref.name, item->GetNumber()});
  }
  std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });
  if (out.empty()) log.Error("AllItemsNeeded: no loot items of type " + std::to_string(int(type)));
  return out;
}

const std::vector<AllItemsNeeded::Entry>& AllItemsNeeded::ItemsOf(ItemTypes type) {
  static const std::vector<Entry> none;
  const int i = int(type);
  if (i < 0 || i >= kItemLists) return none;
  if (!read_[i]) {
    const std::vector<engine::TemplateRef>* lists[kItemLists] = {&_allArmorsNonBuyable, &_allHelmetsNonBuyable,
                                                                 &_allWeaponsNonBuyable};
    items_[i] = Catalogue(*lists[i], type);
    read_[i] = true;
  }
  return items_[i];
}

std::string AllItemsNeeded::GetItemLoot(int type, int curHighestNumber, bool higher) {
  if (type < 0 || type >= kItemLists) return {};
  const auto t = ItemTypes(type);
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
  const auto below = std::size_t(at - items.begin());
  if (at == items.end() || below == 0) return items.front().name;
  return items[std::size_t(Range(0, int(below)))].name;
}

}  // namespace economy

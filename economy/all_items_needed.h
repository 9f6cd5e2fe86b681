#pragma once
// The scene's registry of pickup templates and the loot picks made from
// them: which armour, helmet or weapon a drop gives, and the coin, gem and
// card templates. The war's enemy loot finds it by type (war::ILootRegistry).
//
// The item lists name templates; each template's number and type are read
// from its WearingItem once, when the registry is made, so the scene only
// lists names and the templates stay the one place numbers live. A listed
// template that is no item of its list's type, or whose number names no
// item, is a data error naming the template's file and field.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "hero/item_rules.h"
#include "war/partners.h"

namespace economy {

/// The card picks' random source when no caller lends one: a stream of its
/// own off the world's seed, as the chests' and the beans' are.
class CardDraws final : public engine::WorldSystem {
 public:
  explicit CardDraws(engine::World& world) : rng(world.Seed() ^ 0x63617264735f7331ull) {}
  engine::Random rng;
};

class AllItemsNeeded final : public engine::Component, public war::ILootRegistry {
 public:
  // --- Set in the scene ---
  std::vector<engine::TemplateRef> _allCoinsBig;  ///< Big coin pickups.
  std::vector<engine::TemplateRef> _allGems;      ///< Gem pickups.
  std::vector<engine::TemplateRef> _allMiracleStones;  ///< Miracle-stone pickups.
  std::vector<engine::TemplateRef> _allBuildBricks;    ///< The statue builder's bricks.
  std::vector<engine::TemplateRef> _allCardsNonBuyable;  ///< Collection cards the loot may give.
  /// The items the loot may give, not those sold in the shop; special awards
  /// (negative numbers) listed here are never given.
  std::vector<engine::TemplateRef> _allArmorsNonBuyable, _allHelmetsNonBuyable, _allWeaponsNonBuyable;
  int _chanceOfNewCard = 70;  ///< Percent: a card not collected yet rather than a copy.

  static void Fields(engine::FieldList<AllItemsNeeded>& f) {
    using A = AllItemsNeeded;
    f("_allCoinsBig", &A::_allCoinsBig)("_allGems", &A::_allGems)("_allMiracleStones", &A::_allMiracleStones)(
        "_allBuildBricks", &A::_allBuildBricks)("_allCardsNonBuyable", &A::_allCardsNonBuyable)(
        "_allArmorsNonBuyable", &A::_allArmorsNonBuyable)("_allHelmetsNonBuyable", &A::_allHelmetsNonBuyable)(
        "_allWeaponsNonBuyable", &A::_allWeaponsNonBuyable)("_chanceOfNewCard", &A::_chanceOfNewCard);
  }

  /// A uniform pick of the list.
  std::string GetBigCoin() override;
  std::string GetGem() override;
  std::string GetMiracleStone();
  std::string GetBuildingBrick();
  /// A collection card: with `_chanceOfNewCard` the first of the list not
  /// collected yet, else a copy of a collected one; the whole list
  /// uniformly when no card fits the branch. A list without collection cards
  /// is picked uniformly.
  std::string GetRandomCard() override;
  /// An item template of the type (0 armour, 1 helmet, 2 weapon; any other
  /// type gives none, ""). With higher: the first, in number order, whose
  /// number is above curHighestNumber. Without higher, or when none is above:
  /// GetRandomLowerItem.
  std::string GetItemLoot(int type, int curHighestNumber, bool higher) override;
  /// A uniform pick of the type's items before the one numbered
  /// curHighestNumber; the lowest-numbered item when that one is the first
  /// or no item carries the number.
  std::string GetRandomLowerItem(hero::ItemTypes type, int curHighestNumber);

  /// A draw of [lo, hi); the picks take the world's stream unless a caller
  /// lends its own for as long as a Lend lives (the chests lend theirs).
  using Draw = std::function<int(int lo, int hi)>;
  class Lend {
   public:
    Lend(AllItemsNeeded& registry, Draw draw) : registry_(registry), before_(std::exchange(registry.draw_, std::move(draw))) {}
    ~Lend() { registry_.draw_ = std::move(before_); }
    Lend(const Lend&) = delete;
    Lend& operator=(const Lend&) = delete;

   private:
    AllItemsNeeded& registry_;
    Draw before_;
  };

  /// One loot item: its template and the number it carries.
  struct Entry {
    std::string name;
    int number = 0;
  };
  /// The type's loot items in number order (awards and unfit templates left out).
  const std::vector<Entry>& ItemsOf(hero::ItemTypes type);

  void OnCreated() override;

 private:
  std::string PickOf(const std::vector<engine::TemplateRef>& list, const char* what);
  void Read(int list);
  int Range(int lo, int hi);
  Draw draw_;
  std::vector<Entry> Catalogue(const std::vector<engine::TemplateRef>& list, hero::ItemTypes type);
  /// The listed collection cards: template, family and serial number.
  struct CardEntry {
    std::string name;
    int type = 0, serial = 0;
  };
  const std::vector<CardEntry>& CardsOf();
  std::vector<CardEntry> cards_;
  bool cardsRead_ = false;

  static constexpr int kItemLists = 3;
  std::vector<Entry> items_[kItemLists];
  bool read_[kItemLists] = {false, false, false};
  bool emptyReported_[kItemLists] = {false, false, false};
};

}  // namespace economy

#pragma once
// What falls to the ground when an enemy unit dies: a big coin, a gem, a
// piece of equipment, a collection card, or nothing, by one draw against
// the chance bands of the unit's table. The two enemy tables are fixed
// here; custom spawners and the richer kinds keep the chances set on their
// objects. The pickups come from the pickup registry when the scene has one
// (the economy's AllItemsNeeded), otherwise from the templates set here.

#include <string>

#include "battle/layers.h"
#include "core/pickups/currency_pickup.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"
#include "war/partners.h"

namespace war {

class LootSpawner : public engine::Component {
 public:
  enum class Type { ENEMY_COMMON = 0, ENEMY_RARE = 1, EPIC = 2, LEGENDARY = 3, MYSTIC = 4 };
  /// What one draw against the bands gives.
  enum class Drop { Coin, Gem, Item, Card, Nothing };
  /// Equipment types, as the registry numbers them.
  enum class ItemType { ARMOR = 0, HELMET = 1, WEAPON = 2 };

  // --- Set on the unit's template ---
  Type _type = Type::ENEMY_COMMON;
  bool _custom = false;  ///< The chances below are used as they are.
  int _goldChance = 0, _gemsChance = 0, _itemChance = 0, _cardChance = 0;  ///< Percent bands of one drop.
  int _beansChance = 0;  ///< Not drawn from.
  int _beansMin = 1, _beansMax = 7;  ///< Upper bound excluded.
  int _goldMin = 5, _goldMax = 25;   ///< Upper bound excluded.
  int _gemsMin = 1, _gemsMax = 2;    ///< Not drawn from.
  int _gemsChanceOf2 = 10;           ///< Percent: a gem drop is worth 2.
  int _armorChance = 30, _helmetChance = 20, _weaponChance = 50;  ///< Percent split of equipment; the weapon takes the rest.
  int _higherItemChance = 75;        ///< Percent: equipment above the best found so far.
  int _chanceOfLoot1 = 100;          ///< Percent: a dying unit drops anything.
  engine::Handle<engine::GameObject> _spawnParticle;  ///< Shown when something drops.
  engine::Vec3 _heightVec{0, 0.8f, 0};  ///< Terrain ray start above the point. Metres.
  float _raycastDist = 10;              ///< Terrain ray length. Metres.
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  // Pickups used when the scene has no registry.
  engine::TemplateRef _bigCoinTemplate, _gemTemplate, _itemTemplate, _cardTemplate;

  static void Fields(engine::FieldList<LootSpawner>& f) {
    using L = LootSpawner;
    f("_type", &L::_type)("_custom", &L::_custom)("_goldChance", &L::_goldChance)("_gemsChance", &L::_gemsChance)(
        "_itemChance", &L::_itemChance)("_cardChance", &L::_cardChance)("_beansChance", &L::_beansChance)(
        "_beansMin", &L::_beansMin)("_beansMax", &L::_beansMax)("_goldMin", &L::_goldMin)("_goldMax", &L::_goldMax)(
        "_gemsMin", &L::_gemsMin)("_gemsMax", &L::_gemsMax)("_gemsChanceOf2", &L::_gemsChanceOf2)(
        "_armorChance", &L::_armorChance)("_helmetChance", &L::_helmetChance)("_weaponChance", &L::_weaponChance)(
        "_higherItemChance", &L::_higherItemChance)("_chanceOfLoot1", &L::_chanceOfLoot1)(
        "_spawnParticle", &L::_spawnParticle)("_heightVec", &L::_heightVec)("_raycastDist", &L::_raycastDist)(
        "_groundLayer", &L::_groundLayer)("_bigCoinTemplate", &L::_bigCoinTemplate)("_gemTemplate", &L::_gemTemplate)(
        "_itemTemplate", &L::_itemTemplate)("_cardTemplate", &L::_cardTemplate);
  }

  void OnCreated() override;

  /// The built-in table of the two enemy types, and the amounts drawn once.
  void SetLootChances();
  /// The dying unit's drop, if its chance says so.
  void SpawnLoot();
  /// One drop at a position; the pickup made, or null when nothing drops.
  engine::GameObject* Spawn1Loot(const engine::Vec3& pos);
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos) const;

  /// The band a draw a (0..99) falls in.
  Drop DropFor(int a) const;
  /// The equipment type a draw c (0..99) gives.
  ItemType ItemFor(int c) const;

  int GoldNum() const { return _goldNum; }
  int GemsNum() const { return _gemsNum; }
  int BeansNum() const { return _beansNum; }

  static const char* HighestKey(ItemType type);

 private:
  engine::GameObject* Place(const std::string& templateName, const engine::Vec3& pos);
  void ShowEffect();

  int _goldNum = 0, _gemsNum = 0, _beansNum = 0;
};

/// A dropped coin, gem or card from the spawner's own templates, and the
/// card in any case until the collection, which is not in the game yet,
/// takes its place: a card is not taken and does not vanish. Equipment
/// drops are the hero's own wearable items.
class LootPickup final : public core::CurrencyPickup {
 public:
  LootSpawner::Drop _kind = LootSpawner::Drop::Coin;

  static void Fields(engine::FieldList<LootPickup>& f) {
    PickupFields(f);
    f("_kind", &LootPickup::_kind);
  }

 protected:
  core::CurrencyTypes Currency() const override {
    return _kind == LootSpawner::Drop::Gem ? core::CurrencyTypes::GEMS : core::CurrencyTypes::GOLD;
  }
  bool Takeable() const override { return _kind == LootSpawner::Drop::Coin || _kind == LootSpawner::Drop::Gem; }
};

}  // namespace war

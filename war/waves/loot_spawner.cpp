/*
 * Decides what a dying unit leaves behind and puts it on the terrain. Creation fixes the chances
 * and amounts for the two enemy types; SpawnLoot then rolls whether anything drops, and Spawn1Loot
 * draws the kind, picks a template name from the registry or the spawner's own set, and fills in
 * the pickup. A failed load is logged and counts as no drop.
 */
#include "war/waves/loot_spawner.h"

#include <algorithm>

#include "battle/ground.h"
#include "engine/physics/physics.h"
#include "engine/world.h"

namespace war {

CASTLE_COMPONENT(LootSpawner);
CASTLE_COMPONENT(LootPickup);

using engine::Vec3;

namespace {

struct Bands {
  int gold, gems, card, item;
};
// Mind the order: card stands before item here, but DropFor lays item first. Common draws give
// coin 0-14, gem 15-19, item 20-34, card 35 and nothing from 36 up.
constexpr Bands kCommon{15, 5, 1, 15};
constexpr Bands kRare{15, 5, 1, 10};
/// The best number found so far reads this when never stored.
constexpr int kFirstItemNumber = 1;

}  // namespace

// These strings are keys in the stored preferences; a renamed key would read as never stored, that
// is, as kFirstItemNumber.
const char* LootSpawner::HighestKey(ItemType type) {
  switch (type) {
    case ItemType::ARMOR: return "HighestArmourNumber";
    case ItemType::HELMET: return "HighestHelmetNumber";
    case ItemType::WEAPON: return "HighestWeaponNumber";
  }
  return "HighestWeaponNumber";
}

void LootSpawner::OnCreated() { SetLootChances(); }

void LootSpawner::SetLootChances() {
  if (_custom || (_type != Type::ENEMY_COMMON && _type != Type::ENEMY_RARE)) return;
  const Bands& b = _type == Type::ENEMY_COMMON ? kCommon : kRare;
  _goldChance = b.gold;
  _gemsChance = b.gems;
  _cardChance = b.card;
  _itemChance = b.item;
  _chanceOfLoot1 = 100;
  auto& rng = world().Rng();
  // Both bounds as set, the upper one excluded (a range that holds nothing gives its lower bound).
  _beansNum = _beansMax > _beansMin ? rng.Range(_beansMin, _beansMax) : _beansMin;
  // Drawn once per spawner, so repeated drops share one amount; 5 and 25 give 5 to 24.
  _goldNum = _goldMax > _goldMin ? rng.Range(_goldMin, _goldMax) : _goldMin;
  _gemsNum = rng.Range(0, 100) < _gemsChanceOf2 ? 2 : 1;
}

// Each edge is the sum of the bands so far, and what is left up to 100 drops nothing.
LootSpawner::Drop LootSpawner::DropFor(int a) const {
  int edge = _goldChance;
  if (a < edge) return Drop::Coin;
  edge += _gemsChance;
  if (a < edge) return Drop::Gem;
  edge += _itemChance;
  if (a < edge) return Drop::Item;
  edge += _cardChance;
  if (a < edge) return Drop::Card;
  return Drop::Nothing;
}

// With 30 and 20, draws 0-29 give armor, 30-49 a helmet and the rest a weapon; _weaponChance is
// not read.
LootSpawner::ItemType LootSpawner::ItemFor(int c) const {
  if (c < _armorChance) return ItemType::ARMOR;
  if (c < _armorChance + _helmetChance) return ItemType::HELMET;
  return ItemType::WEAPON;
}

void LootSpawner::SpawnLoot() {
  if (world().Rng().Range(0, 100) < _chanceOfLoot1) Spawn1Loot(transform().Position());
}

Vec3 LootSpawner::FindPointOnTerrain(const Vec3& pos) const {
  return battle::DropPoint(world(), pos + _heightVec, _raycastDist, _groundLayer);
}

engine::GameObject* LootSpawner::Place(const std::string& templateName, const Vec3& pos) {
  if (templateName.empty()) return nullptr;
  try {
    return world().Instantiate(templateName, FindPointOnTerrain(pos));
  } catch (const engine::LoadError& e) {
    world().GetLog().Error(std::string("LootSpawner: ") + e.what());
    return nullptr;
  }
}

void LootSpawner::ShowEffect() {
  if (auto* effect = _spawnParticle.Get()) {
    // Off first, so that an effect still showing from an earlier drop is enabled anew.
    effect->SetActive(false);
    effect->SetActive(true);
  }
}

engine::GameObject* LootSpawner::Spawn1Loot(const Vec3& pos) {
  auto& w = world();
  auto& rng = w.Rng();
  auto* registry = w.FindObjectOfType<ILootRegistry>();
  const Drop drop = DropFor(rng.Range(0, 100));
  engine::GameObject* made = nullptr;
  switch (drop) {
    case Drop::Coin:
    case Drop::Gem: {
      const bool coin = drop == Drop::Coin;
      made = Place(registry ? (coin ? registry->GetBigCoin() : registry->GetGem())
                            : (coin ? _bigCoinTemplate.name : _gemTemplate.name),
                   pos);
      if (auto* pickup = made ? made->GetComponent<core::CurrencyPickup>() : nullptr)
        pickup->SetQuantity(coin ? _goldNum : _gemsNum, true);
      break;
    }
    case Drop::Item: {
      const bool higher = rng.Range(0, 100) < _higherItemChance;
      const ItemType type = ItemFor(rng.Range(0, 100));
      // Read before the new item saves its own number, so the choice is made against the earlier
      // best.
      const int best = w.Prefs().GetInt(HighestKey(type), kFirstItemNumber);
      made = Place(registry ? registry->GetItemLoot(int(type), best, higher) : _itemTemplate.name, pos);
      if (made) {
        ShowEffect();
        for (auto& c : made->Components())
          if (auto* item = dynamic_cast<ILootItem*>(c.get())) item->SaveHighestValueFound();
      }
      // Returns here because the effect has already been shown; the shared ending would restart
      // it.
      return made;
    }
    case Drop::Card:
      made = Place(registry ? registry->GetRandomCard() : _cardTemplate.name, pos);
      break;
    case Drop::Nothing:
      return nullptr;
  }
  if (made) ShowEffect();
  return made;
}

}  // namespace war

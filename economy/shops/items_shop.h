#pragma once
// The market stalls. Each stall (ItemsShop) lays out its goods on its item
// places when peace begins and clears them when war begins (the mode switch
// calls both, core::IItemsShop); preparation leaves them. The card stall
// sells the collection cards not sold yet (a sale is stored as "Sold" +
// "CARD" + product index and never comes back), the snack stall draws its
// food anew every peace, and the horse stall lays out horses once the
// stables' horses exist (until then it lays out nothing and says so once).
//
// Before each good stands a buy spot (ItemBuyPlace): while the hero stands
// in it the HUD shows the price, the currency's icon and the buy button,
// usable only while the purse can pay. A spot that goes (bought, or the
// stall cleared under the hero) takes the HUD's button with it.

#include <string>
#include <vector>

#include "battle/layers.h"
#include "core/partners.h"
#include "core/state/game_enums.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/layers.h"
#include "engine/random.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "screens/partners.h"

namespace engine {
class Animator;
class Text3D;
}  // namespace engine

namespace economy {

class ItemsShop;

/// The snack stall's draws: a stream of its own off the world's seed, so that
/// laying out food every peace leaves the rest of play's draws as they were.
class ShopDraws final : public engine::WorldSystem {
 public:
  explicit ShopDraws(engine::World& world) : rng(world.Seed() ^ 0x73746f6c6c5f7331ull) {}
  engine::Random rng;
  static engine::Random& Of(engine::World& world) { return world.System<ShopDraws>().rng; }
};

/// A good's buy spot.
class ItemBuyPlace final : public engine::Component {
 public:
  core::CurrencyTypes _type = core::CurrencyTypes::BEANS;
  int _priceValue = 0;
  engine::Handle<engine::GameObject> _curItem;  ///< The good.
  bool hasItem = false;
  float _restoreValue = 0;  ///< A food's energy.
  engine::Handle<engine::Animator> _infoTextAnimator;  ///< A horse's stats board.
  int slot = -1;  ///< The stall's item place it serves.

  static void Fields(engine::FieldList<ItemBuyPlace>& f) {
    using P = ItemBuyPlace;
    f("_type", &P::_type)("_priceValue", &P::_priceValue)("hasItem", &P::hasItem)("_restoreValue", &P::_restoreValue);
  }

  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDestroyed() override;

  /// Whether the purse can pay for the good: a card, a food or a horse
  /// priced in beans or gems. Food is refused while the hero's extra energy
  /// is armed, since his energy is then held and the food would do nothing.
  bool HaveEnoughMoney() const;
  void FillValues(core::CurrencyTypes type, int price, engine::GameObject& good);
  void FillFoodValues(core::CurrencyTypes type, int price, engine::GameObject& good, float energy);
  void FillHorseValues(core::CurrencyTypes type, int price, engine::GameObject& good, engine::Animator* board);
  void SetShop(ItemsShop& shop);
  ItemsShop* Shop() const;
  /// The horse's stats board closes (the horse purchase calls it).
  void HorseInfoAfterBuyOff();
  bool HeroInside() const { return heroInside_; }

 private:
  void ShowButton();
  void HideOwnButton();

  engine::Handle<ItemsShop> _itemsShop;
  bool heroInside_ = false;
  bool shownEnough_ = false;
};

/// Food on a snack stall's item place; bought, it restores the hero's energy.
class FoodItem final : public engine::Component, public screens::IHudPurchase {
 public:
  std::string _name;
  float _energyValue = 10;
  core::CurrencyTypes _currencyType = core::CurrencyTypes::BEANS;
  int _price = 10;
  float _rotateSpeed = 50;  ///< Degrees a second, about the up axis.
  int _placeNum = 0;

  static void Fields(engine::FieldList<FoodItem>& f) {
    using F = FoodItem;
    f("_name", &F::_name)("_energyValue", &F::_energyValue)("_currencyType", &F::_currencyType)("_price", &F::_price)(
        "_rotateSpeed", &F::_rotateSpeed)("_placeNum", &F::_placeNum);
  }

  void OnFrame() override;

  Kind PurchaseKind() const override { return Kind::Food; }
  /// Paid in beans or gems (another currency cannot be bought): the energy
  /// rises by the food's value, up to the maximum, and the food is gone.
  /// Nothing is paid when the purse cannot pay or the extra energy is armed.
  void BuyThisItem() override;
  void SetBuyPlace(ItemBuyPlace& place, engine::GameObject* shopText);
  int GetPrice() const { return _price; }
  float GetEnergyValue() const { return _energyValue; }

 private:
  engine::Handle<ItemBuyPlace> _itemBuyPlace;
  engine::Handle<engine::GameObject> _shopEnergyValueText;
};

/// A component with one number set on the object; nothing reads it.
class ItemStats final : public engine::Component {
 public:
  int listNumber = 0;
  static void Fields(engine::FieldList<ItemStats>& f) { f("listNumber", &ItemStats::listNumber); }
};

class ItemsShop final : public engine::Component, public core::IItemsShop {
 public:
  core::ItemType _itemType = core::ItemType::CARD;
  engine::TemplateRef _buyPlace;  ///< The buy spot's template.
  std::vector<engine::Handle<engine::GameObject>> _itemPlaces;
  std::vector<engine::TemplateRef> Products;
  std::vector<engine::TemplateRef> Products2ndType;  ///< The horses for gems.
  float _buyPlaceDist = 1.5f;
  engine::Vec3 _heightVec{0, 5, 0};
  float _raycastDist = 10;
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);

  static void Fields(engine::FieldList<ItemsShop>& f) {
    using S = ItemsShop;
    f("_itemType", &S::_itemType)("_buyPlace", &S::_buyPlace)("_itemPlaces", &S::_itemPlaces)("Products", &S::Products)(
        "Products2ndType", &S::Products2ndType)("_buyPlaceDist", &S::_buyPlaceDist)("_heightVec", &S::_heightVec)(
        "_raycastDist", &S::_raycastDist)("_groundLayer", &S::_groundLayer);
  }

  /// "Sold" + type name + num.
  static std::string SoldKey(core::ItemType type, int num);

  void SpawnItems() override;
  void RemoveAllItems() override;
  void SaveBoughtItem(core::ItemType type, int num);
  void SpawnPurchasableItem(const engine::TemplateRef& item, int num);
  void SpawnRandomFoodItems();
  void SpawnRandomHorsesItems();
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& position);

  /// The buy spots laid out, by slot (gone ones left out).
  std::vector<ItemBuyPlace*> BuySpots() const;
  int OccupiedSlots() const { return _occupiedBuySlots; }

 private:
  ItemBuyPlace* MakeBuySpot(const engine::Vec3& at);
  engine::GameObject* Make(const std::string& templ, const engine::Vec3& at, const engine::Quat& rotation);

  std::vector<engine::Handle<engine::GameObject>> _spawnedPurchaseItems;
  std::vector<engine::Handle<ItemBuyPlace>> _spawnedBuyPlaces;
  int _occupiedBuySlots = 0;
  bool toldNoHorses_ = false;
};

/// castle's "shop" input line: the hero at the stall's buy spot of that slot
/// and the HUD's buy button tapped, as a player's taps would:
///
///   {"t": 30, "shop": "FoodStall", "slot": 1}
///
/// The purchase tells its own line; a refusal is told as "buy: FoodStall
/// slot 1 refused (Not enough beans)", a slot with nothing on it as "buy:
/// FoodStall slot 1 is empty", and a stall no town has as "buy: no stall
/// FoodStall9".
std::string TapBuy(engine::World& world, const std::string& stall, int slot);
/// Adds the "shop" line kind to the world's input; call before loading a script.
void AddShopScriptLines(engine::World& world);

}  // namespace economy

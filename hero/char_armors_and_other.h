#pragma once
// What the hero wears and keeps (hero/README.md, "Equipment"): one worn
// weapon, armour and helmet, and for each type the armoury's slots with the
// places bought so far. Every value is a preference key, written the moment
// it changes, so a restart finds exactly what the hero had.
//
// The worn items make the hero's attack (his blows) and defence (the part of
// each hit he does not suffer). The looks (what is drawn, shown or hidden)
// are HeroLooks'; this component decides what is worn and keeps the HUD's
// panel and the equipped-items window in step with it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/partners.h"
#include "core/partners.h"
#include "engine/component.h"
#include "engine/observable.h"
#include "engine/reflect.h"
#include "hero/hero_attack.h"
#include "hero/hero_looks.h"
#include "hero/item_rules.h"
#include "hero/wearing_item.h"
#include "screens/partners.h"

namespace hero {

/// The armoury shelves as the equipment asks them (ArmoryByBrannik); found by
/// type. Absent: the hero is never inside, and there are no laid-out items.
class IArmouryShelves {
 public:
  virtual bool InsideArmory() const = 0;
  /// The shelves show the slots again (a place was bought inside).
  virtual void UpdateItemsPlaces() = 0;
  /// A laid-out item left the shelves (sold, worn, swapped) or a new one lies there.
  virtual void ItemTakenAway(WearingItem& item) = 0;
  virtual void ItemLaidOut(WearingItem& item) = 0;

 protected:
  ~IArmouryShelves() = default;
};

/// The stables as the extra places ask them (StablesPlaces); found by type.
/// Absent: a horse's extra place is never offered.
class IStablePlaces {
 public:
  virtual int PurchasedPlaces() const = 0;
  /// A horse stands in purchased place k (1-based).
  virtual bool PlaceOccupied(int place) const = 0;
  virtual void AddNewHorsePlace() = 0;
  /// The horse in reach is sold; its place empties.
  virtual void SellInteractedHorse() = 0;
  virtual bool HorsesInReach() const = 0;
  virtual float InteractedHorseRunSpeed() const = 0;

 protected:
  ~IStablePlaces() = default;
};

/// What happened to the gear, for the run's report.
struct GearNews {
  enum class What { Collected, Worn, Swapped, Sold, Sharpened, PlaceBought, Cleared };
  What what = What::Worn;
  ItemTypes type = ItemTypes::WEAPON;
  int number = 0;     ///< The item's number (Swapped: the one now worn).
  int sharpness = 0;  ///< Sharpened: the new sharpness.
  int value = 0;      ///< Sold: coins paid; PlaceBought: the places now owned; Swapped: the number dropped.
};

class CharArmorsAndOther final : public engine::Component,
                                 public IItemEquipment,
                                 public IHeroAttack,
                                 public battle::IDefenderArmour,
                                 public screens::IHudEquipment,
                                 public screens::IConfirmSeller,
                                 public screens::IArmouryPlaces,
                                 public screens::IItemsPreview,
                                 public core::IHeroEquipment {
 public:
  /// Armoury slots per type; only the first kMaxPlaces can ever be filled.
  static constexpr int kSlots = 7;
  static constexpr int kMaxPlaces = 6;
  static constexpr int kStartPlaces = 2;
  static constexpr int kMaxStablePlaces = 4;

  // Localisation terms.
  static constexpr const char* kBuyNewArmoryPlaceHeaderText = "Buy another place in armory.";
  static constexpr const char* kNoEmptyArmoryPlaceHeaderText = "You have no empty place in armory.";
  static constexpr const char* kBuyNewStablesPlaceHeaderText = "Buy another place in stables.";
  static constexpr const char* kCollectedToArmouryText = "Collected to armoury.";

  // --- Set on the scene object (sprite names) ---
  std::vector<std::string> _itemTypesIcons{"ArmourIcon", "HelmetIcon", "WeaponIcon"};  ///< 0 armour, 1 helmet, 2 weapon
  /// 0-2 a filled place by type, 3 the next to buy, 4 not yet buyable, 5 the seventh, 6 an empty owned place.
  std::vector<std::string> _arsenalPlacesTypesIconsUI{"PlaceArmour", "PlaceHelmet", "PlaceWeapon", "PlaceNext",
                                                      "PlaceLocked", "PlaceSeventh", "PlaceEmpty"};
  /// 0 occupied, 2 empty (places 1-3); 1 occupied, 3 empty (place 4).
  std::vector<std::string> _stablePlacesTypesIconsUI{"StableFull", "StableBigFull", "StableEmpty", "StableBigEmpty"};
  std::vector<std::string> _currenciesIcons{"CoinIcon"};
  /// The random look's chance in 100 of going without a helmet.
  int _chanceWithoutHelmet = 30;

  static void Fields(engine::FieldList<CharArmorsAndOther>& f);

  static CharArmorsAndOther* I(const engine::World& world) { return world.Instance<CharArmorsAndOther>(); }

  /// Told after every change of the gear.
  engine::Event<const GearNews&> gearChanged;

  // --- Reading ---
  int GetAttackValue() const override;
  int GetDefenceValue() const override;
  int EmptyPlaces(ItemTypes type) const;
  int EquippedNum(ItemTypes type) const;
  int EquippedSharpness(ItemTypes type) const;
  /// Slot i (0..6) of a type: its number (0 empty) and sharpness.
  int SlotNum(ItemTypes type, int slot) const;
  int SlotSharpness(ItemTypes type, int slot) const;
  int CurrentHaircutNum() const { return _currentHairNum; }

  // --- IItemEquipment: the items' side ---
  bool HasEquippedItem(ItemTypes type) const override;
  int EquippedStat(ItemTypes type) const override;
  bool CheckIfEmptyPlacesInArmory(ItemTypes type) const override;
  void RefreshCurrentItemOfType(ItemTypes type) override;
  void EquipItem(WearingItem& item) override;
  void SwitchItem(WearingItem& item, const engine::Vec3& at) override;
  void CollectItem() override;
  screens::IConfirmSeller* Seller() override { return this; }
  std::string CoinIcon() const override;

  void SwitchWeapon(WearingItem& item, const engine::Vec3& at) { SwitchItem(item, at); }
  void SwitchArmor(WearingItem& item, const engine::Vec3& at) { SwitchItem(item, at); }
  void SwitchHelmet(WearingItem& item, const engine::Vec3& at) { SwitchItem(item, at); }

  // --- The confirmation window's sales ---
  void SellInteractedHorse() override;
  void RemoveCurrentItemFromArsenal(int type) override;
  bool ItemsInReach() const override;
  bool HorsesInReach() const override;
  float GetHorseRunSpeed() const;

  /// The sharpening's result: +1 on success, back to 0 on failure.
  void SharpenCurrentItem(ItemTypes type, bool success);

  // --- Extra places ---
  /// Opens the extra-places window for a type (inArsenal: from the armoury's buy spot).
  void NoEmptyPlace(ItemTypes type, bool inArsenal);
  void AddNewEmptySlot(ItemTypes type);
  void AddNewEmptySlot(int type) override { AddNewEmptySlot(static_cast<ItemTypes>(type)); }
  bool HasItemsInReach() const override { return ItemsInReach(); }
  void SetIconsInBuyPlacesUI(ItemTypes type);

  /// A copy of the template of that number at the position, with the sharpness applied (null for HORSE or a bad number).
  WearingItem* SpawnItemOnGround(ItemTypes type, int itemNum, int sharpness, const engine::Vec3& at);

  /// The equipped-items window's 3D preview. Until the sharpening stone shows
  /// them, the copies it would stand up are recorded here.
  struct PreviewCopy {
    ItemTypes type;
    int number, sharpness;
  };
  void AllItemsPreview() override;
  void AllItemsPreviewOff() override;
  const std::vector<PreviewCopy>& PreviewCopies() const { return preview_; }
  bool PreviewCamerasOn() const { return previewOn_; }

  /// Fills and opens the equipped-items window.
  void OpenCurrentItemsWindow() override;

  // --- Wearing (the looks follow) ---
  void SetHaircut(int num);
  void SetWeapon(int weaponNum, int sharpness);
  void SetArmor(int armorNum, int sharpness);
  void SetHelmet(int num, int sharpness);

  // --- Shown or hidden (IHudEquipment, the wardrobe, the bath, war) ---
  void HideHelmet(bool justRemove) override;
  void HideArmour(bool justRemove) override;
  void HideWeapon(bool justRemove) override;
  int GetHelmetState() const override;
  int GetArmourState() const override;
  int GetWeaponState() const override;
  void FullWarClothsOn() override;
  core::IHorse* InteractedHorse() const override { return nullptr; }
  /// The wardrobe and the bath: the HUD's inventory button goes while the clothes are off.
  void HideAllCloths();
  void UnhidePreviousCloths();
  void BathClothsOn();
  void BathClothsOff();
  /// The barber's chair: the next haircut for the hero's level, worn and stored.
  void RandomHaircutBarber();
  /// The test key R: a random haircut, helmet (or none), armour and weapon, worn and stored.
  void RandomLook();

  /// What the hero is drawn wearing.
  const HeroLooks& Looks() const { return looks_; }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  struct TypeGear {
    int places = kStartPlaces;
    int equippedNum = 0;
    int equippedSharpness = 0;
    std::array<int, kSlots> nums{};
    std::array<int, kSlots> sharpnesses{};
  };
  TypeGear& Gear(ItemTypes type) { return gear_[std::size_t(type)]; }
  const TypeGear& Gear(ItemTypes type) const { return gear_[std::size_t(type)]; }
  static bool IsItemType(ItemTypes type) { return type == ItemTypes::ARMOR || type == ItemTypes::HELMET || type == ItemTypes::WEAPON; }

  void Load();
  /// A stored number: 0 (and the key written as 0) unless above 0 or the
  /// award number; past the type's last item it is empty too, with a warning.
  int LoadNumber(ItemTypes type, const std::string& key);
  void WearLoaded();
  /// Stores an item in a slot: fields and both keys.
  void StoreInSlot(ItemTypes type, int slot, int number, int sharpness);
  void EmptySlot(ItemTypes type, int slot);
  /// Wears a number of a type (SetWeapon, SetArmor or SetHelmet).
  void Wear(ItemTypes type, int number, int sharpness);
  void WriteWorn(ItemTypes type);
  void ChangeClothes(void (HeroLooks::*change)(), bool inventoryButton);
  /// The tumbler sprites of the equipped-items window follow the looks.
  void SyncTumblers();
  void Tell(GearNews news) { gearChanged.Invoke(news); }
  IArmouryShelves* Shelves() const;
  IStablePlaces* Stables() const;
  bool InsideArmory() const;

  std::array<TypeGear, 3> gear_{};
  HeroLooks looks_;
  std::vector<PreviewCopy> preview_;
  bool previewOn_ = false;
  int _currentHairNum = 1;
  bool loaded_ = false;
  std::uint64_t hudMet_ = 0;                ///< The serial of the HUD last given the equipment.
  ItemTypes panelType_ = ItemTypes::WEAPON;  ///< The type the HUD's panel shows.
  void MeetHud();
  /// What he starts wearing: bare in the tutorial's first part, else what is stored.
  void StartWearing();
  /// Frames an active tutorial waits for the saves before it counts as done.
  static constexpr int kSavesWaitFrames = 2;
  bool startPending_ = false;
  int savesWait_ = 0;
};

}  // namespace hero

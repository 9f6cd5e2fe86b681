#pragma once
// A piece of armour, a helmet or a weapon lying in the world (hero/README.md,
// "Wearable items"): made from a template of its type and number, it shows
// its name, stat and sharpness on a floating label, comes in reach while the
// hero's "Interact" volume stands in its trigger zone, fills the HUD's item
// buttons, and answers the HUD's equip, switch and collect presses by handing
// itself to the hero's equipment. A loose item vanishes on its timers; one on
// an armoury shelf never does.
//
// What needs the equipment (what is worn, the armoury's places, storing and
// wearing) goes through IItemEquipment; without one those steps are skipped.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"
#include "engine/world.h"
#include "hero/chest_throw.h"
#include "hero/item_rules.h"
#include "screens/partners.h"
#include "war/partners.h"

namespace engine {
class Animator;
class Renderer;
class Text3D;
}  // namespace engine

namespace hero {

class WearingItem;

/// The hero's equipment as the items ask it (CharArmorsAndOther); a single
/// world instance. Absent: nothing is worn, the armoury has no place, and
/// equip, switch and collect change nothing.
class IItemEquipment {
 public:
  virtual bool HasEquippedItem(ItemTypes type) const = 0;
  /// The stored stat of the worn item of that type (0 without one).
  virtual int EquippedStat(ItemTypes type) const = 0;
  virtual bool CheckIfEmptyPlacesInArmory(ItemTypes type) const = 0;
  /// The HUD's equipped-item panel shows the worn item of that type.
  virtual void RefreshCurrentItemOfType(ItemTypes type) = 0;
  /// Wear the item (none of its type is worn).
  virtual void EquipItem(WearingItem& item) = 0;
  /// Swap with the worn item of its type, which is dropped at `at`.
  virtual void SwitchItem(WearingItem& item, const engine::Vec3& at) = 0;
  /// Store the item in reach in a free armoury slot.
  virtual void CollectItem() = 0;
  /// The confirmation window's seller of the item in reach (null: none).
  virtual screens::IConfirmSeller* Seller() = 0;
  /// The coin icon of the sale value.
  virtual std::string CoinIcon() const = 0;

 protected:
  ~IItemEquipment() = default;
};

/// The items whose zones the hero stands in, in order of entry, and the one
/// in reach: the equipment's side of the items (kept per world so that they
/// work before the equipment exists).
class ItemsInReach final : public engine::WorldSystem {
 public:
  explicit ItemsInReach(engine::World&) {}
  static ItemsInReach& Of(engine::World& world) { return world.System<ItemsInReach>(); }

  std::vector<engine::Handle<WearingItem>> nearby;
  engine::Handle<WearingItem> interacted;

  bool Contains(const WearingItem& item) const;
  WearingItem* Interacted() const { return interacted.Get(); }
  /// The frame of the last take (equip, switch, collect) of any item: the
  /// equipment takes one a frame, so two presses in one frame never take two.
  std::uint64_t takenFrame = ~std::uint64_t(0);
};

class WearingItem final : public engine::Component, public screens::IHudItem, public war::ILootItem {
 public:
  using ItemTypes = hero::ItemTypes;
  using Rarity = hero::Rarity;

  /// The item grows by this while in reach.
  static constexpr float kReachScale = 1.1f;
  /// The untouched wait starts this long after the item starts. Seconds.
  static constexpr double kStartDelay = 1;
  /// Outside war an untouched item lasts a third of its time.
  static constexpr float kPeaceTimeShare = 1.0f / 3.0f;
  /// The sale question's term.
  static constexpr const char* kSellItemText = "Are you sure you want to sell this item for";
  /// Label animator triggers.
  static constexpr const char* kAppear = "Appear";
  static constexpr const char* kDisappear = "Disappear";
  /// The colour property of the highlight sprite.
  static constexpr const char* kColourProperty = "_Color";

  // --- Set on the template ---
  ItemTypes _type = ItemTypes::WEAPON;
  Rarity _rarity = Rarity::COMMON;  ///< Derived from the number once values are set.
  std::string _name;                ///< Localisation term of the name.
  int _number = 1;                  ///< Item number; negative: a special award.
  int _price = 0;                   ///< Coins; the sale value is half.
  bool _dontDisappear = false;      ///< Never despawns.
  float _destroyBeforeInteractTime = 360;  ///< Untouched at war, seconds (a third otherwise). [Limit: >= 0]
  float _desrtoyInTime = 30;        ///< From the first touch to the despawn bar. Seconds. [Limit: >= 0]
  float _desrtoyTime = 15;          ///< The bar's run. Seconds. [Limit: > 0]
  float _spawnChestHeightSpeed = 5;  ///< Vertical launch speed out of a chest. m/s. [Limit: > 0]
  float _spawnChestMoveSpeed = 2.3f;  ///< Horizontal speed, drawn at creation. m/s.
  float _moveSpeedRange = 1;        ///< Spread of that draw: speed - range .. speed + range / 2. m/s.
  float _heightKoef = 1.2f;         ///< Speed change per physics step. [Limit: > 1]
  float _beanHeight = 0.3f;         ///< The flight stops this high above the ground. Metres.
  engine::LayerMask _ground = 0;    ///< What counts as ground for the flight.

  static void Fields(engine::FieldList<WearingItem>& f) {
    using W = WearingItem;
    f("_type", &W::_type)("_rarity", &W::_rarity)("_name", &W::_name)("_number", &W::_number)("_price", &W::_price)(
        "_dontDisappear", &W::_dontDisappear)("_destroyBeforeInteractTime", &W::_destroyBeforeInteractTime)(
        "_desrtoyInTime", &W::_desrtoyInTime)("_desrtoyTime", &W::_desrtoyTime)(
        "_spawnChestHeightSpeed", &W::_spawnChestHeightSpeed)("_spawnChestMoveSpeed", &W::_spawnChestMoveSpeed)(
        "_moveSpeedRange", &W::_moveSpeedRange)("_heightKoef", &W::_heightKoef)("_beanHeight", &W::_beanHeight)(
        "_ground", &W::_ground)("_sharpnessValue", &W::_sharpnessValue)("_placeInArsenal", &W::_placeInArsenal)(
        "_SpawnedInArsenal", &W::_SpawnedInArsenal)("_statValue", &W::_statValue);
  }

  // --- Accessors ---
  ItemTypes GetItemType() const { return _type; }
  Rarity GetRarity() const { return _rarity; }
  /// The translated name.
  std::string GetName() const;
  int GetStat() const { return _statValue; }
  int GetNumber() const { return _number; }
  int GetSharpness() const { return _sharpnessValue; }
  /// Sharpening: the stored stat follows the new sharpness.
  void SetSharpness(int s);
  int GetPrice() const { return _price; }
  int GetSaleValue() const { return SaleValue(_price); }
  bool SpawnedInArsenal() const { return _SpawnedInArsenal; }
  int PlaceInArsenal() const { return _placeInArsenal; }
  /// Lays the item on an armoury shelf (slot 0..6): it never despawns.
  void SetInArsenal(bool inArsenal, int place);

  /// Applies a sharpness and refreshes the rarity, the labels and the stat.
  void SetValues(int sharpness);
  /// Derives the rarity and colours the name label.
  void SetRarityColor();
  engine::Colour GetRarityColor() const { return RarityColour(_rarity); }
  int CountStat() const;
  int CountNextStat() const;
  void SetStatText();
  /// Weapons: only the effect of sharpness `sharp` (5..10) shows.
  void SetSharpnessParticle(int sharp);
  /// Starts the flight out of a chest from that spawn point.
  void SpawnFromChest(const engine::Transform& spawnPoint);
  bool SpawningFromChest() const { return throw_.Flying(); }

  /// Raises the stored best number of the item's type to this one's.
  void SaveHighestValueFound() override;

  // --- The HUD's commands on the item in reach ---
  void EquipItem() override;
  void Switch() override;
  void Collect() override;

  // --- In reach ---
  void ShowCollectButtons(WearingItem& collectItem);
  void HideCollectButtons();
  /// An item leaves reach (or is taken): the first remaining one takes over.
  void CheckForRemainingNearbyItems(WearingItem& disappearedItem, bool destroyAfter);
  /// Index of the first entry that still exists, or -1.
  static int FindExistingItemInList(const std::vector<engine::Handle<WearingItem>>& items);
  bool CheckIfEmptyPlacesInArmory(ItemTypes type) const;
  bool PlayerInteracting() const { return _playerInteracting; }
  bool InReach() const;

  // --- The despawn bar ---
  void StopDestroying();
  void UpdateProgressBar(float progress);
  bool IsDestroying() const { return _isDestroying; }
  float DestroyProgress() const { return _curDestroyTime; }

  // --- Label parts, found by position (null when the template lacks one) ---
  engine::GameObject* LabelGroup() const;
  engine::Text3D* NameLabel() const;
  engine::Text3D* StatLabel() const;
  engine::Text3D* SharpnessLabel() const;
  engine::GameObject* DestroyBar() const;
  engine::GameObject* DestroyBarFill() const;
  engine::Renderer* Highlight() const;
  engine::Animator* LabelAnimator() const;
  /// The six sharpness effects of a weapon's model (empty otherwise).
  std::vector<engine::GameObject*> SharpnessEffects() const;
  bool NameActive() const { return _nameActive; }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDestroyed() override;

 private:
  static IItemEquipment* Equipment(engine::World& w) { return w.Instance<IItemEquipment>(); }
  engine::Routine DestroyBeforeInteract();
  engine::Routine DestroyAfterInteract();
  void Grow(bool inReach);
  void FaceCamera();
  /// A take (equip, switch, collect) acts once a frame for the whole equipment:
  /// a second press in that frame, on this item or another, does nothing.
  bool TakeOnce();

  int _statValue = 0;
  int _sharpnessValue = 0;
  int _placeInArsenal = 0;
  bool _SpawnedInArsenal = false;
  bool _isDestroying = false;
  float _curDestroyTime = 0;
  bool _nameActive = false;
  bool _playerInteracting = false;
  bool _touched = false;  ///< The post-touch routine has started.
  ChestThrow throw_;  ///< The flight out of a chest.
  engine::RoutineHandle _untouched, _afterTouch;
};

}  // namespace hero

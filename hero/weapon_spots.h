#pragma once
// The weapon spots (hero/README.md, "Weapon spots"): a second, smaller
// weapon store kept in the player state file beside the armoury slots. A row
// of spots, each locked, buyable or open, may hold one weapon of the game
// data's list; the equipped sword's id is saved and its model hangs at an
// anchor on the hero.
//
// Template data:
//   {"type": "ArmorySpotView", "ActiveIcon": "...", "LockedIcon": "...", "BuyIcon": "...",
//    "BaseMesh": "...", "LockedMaterial": "SpotLocked", "UnlockedMaterial": "SpotOpen"}
//   {"type": "ArmoryWeaponController", "WeaponSpots": ["Spots/Spot1", ...]}   (by spot index)
//   {"type": "CollectWeaponView", "NameLabel": "...", "Id": "IronSword"}     (on a weapon's pickup model)
//   {"type": "PlayerEquipmentController", "WeaponAnchor": "Hero/SwordAnchor"}

#include <string>
#include <vector>

#include "core/state/game_enums.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/observable.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace engine {
class Collider;
class GameObject;
class Renderer;
}  // namespace engine

namespace core {
struct WeaponItem;
}

namespace hero {

class ArmorySpotView final : public engine::Component {
 public:
  engine::Handle<engine::GameObject> ActiveIcon, LockedIcon, BuyIcon;
  engine::Handle<engine::Renderer> BaseMesh;
  std::string LockedMaterial, UnlockedMaterial;
  engine::Handle<engine::GameObject> SpawnedItem;  ///< The pickup model on the spot; none at first.

  static void Fields(engine::FieldList<ArmorySpotView>& f) {
    using V = ArmorySpotView;
    f("ActiveIcon", &V::ActiveIcon)("LockedIcon", &V::LockedIcon)("BuyIcon", &V::BuyIcon)("BaseMesh", &V::BaseMesh)(
        "LockedMaterial", &V::LockedMaterial)("UnlockedMaterial", &V::UnlockedMaterial);
  }
  void SetState(core::ArmorySpotState state);
  void SetCanBuy(bool canBuy);
};

class ArmoryWeaponController final : public engine::Component {
 public:
  std::vector<engine::Handle<ArmorySpotView>> WeaponSpots;  ///< By spot index.

  static void Fields(engine::FieldList<ArmoryWeaponController>& f) {
    f("WeaponSpots", &ArmoryWeaponController::WeaponSpots);
  }
  static ArmoryWeaponController* I(const engine::World& world) { return world.Instance<ArmoryWeaponController>(); }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;

  /// The buy and locked icons against a gem balance; the stored weapons' models laid once.
  void UpdateSlotsState(int gemsBalance);
  void SpawnItemAtSpot(ArmorySpotView& view, const core::WeaponItem& weapon);
  /// Stores the weapon in the lowest open, empty spot and lays its model there; false when it cannot.
  bool SpawnWeapon(const std::string& itemId);
  bool HasWeaponSlot() const;
  /// After a spot was bought.
  void HandleSlotUnlocked();

 private:
  ArmorySpotView* View(int spotIndex) const;
  std::vector<engine::Subscription> follows_;
  bool second_ = false;  ///< Another controller came first in this world: this one stays idle.
};

class CollectWeaponView final : public engine::Component {
 public:
  engine::Handle<engine::Collider> Collider;  ///< Its own, when unset.
  engine::Handle<engine::GameObject> NameLabel;
  std::string Id;

  static void Fields(engine::FieldList<CollectWeaponView>& f) {
    f("Collider", &CollectWeaponView::Collider)("NameLabel", &CollectWeaponView::NameLabel)("Id", &CollectWeaponView::Id);
  }
  void OnCreated() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void ShowName(bool shown);
  void SetInteractive(bool interactive);
};

class PlayerEquipmentController final : public engine::Component {
 public:
  engine::Handle<engine::GameObject> WeaponAnchor;

  static void Fields(engine::FieldList<PlayerEquipmentController>& f) {
    f("WeaponAnchor", &PlayerEquipmentController::WeaponAnchor);
  }
  static PlayerEquipmentController* I(const engine::World& world) { return world.Instance<PlayerEquipmentController>(); }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;
  /// Hangs the weapon of that id at the anchor and has it saved; an id of no weapon: one warning, nothing changes.
  void EquipSword(const std::string& id);
  /// The model at the anchor, or null.
  engine::GameObject* Sword() const;
};

/// The weapon of that id in the game data's list (the first), or null.
const core::WeaponItem* FindWeapon(engine::World& world, const std::string& id);

}  // namespace hero

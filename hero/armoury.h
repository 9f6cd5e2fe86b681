#pragma once
// The armoury room (hero/README.md, "Armoury"): three rows of places, one row
// per item type and one place per armoury slot, on which the stored items lie
// while the hero is inside. Each laid-out item is an ordinary WearingItem
// marked as lying on its shelf: in reach it is worn, swapped or sold like any
// other, and never vanishes. The first place not yet owned carries the buy
// spot that opens the extra-places window for its row.
//
// Template data:
//   {"type": "ArmoryByBrannik", "_placesParentsList": ["Armoury/Armours", "Armoury/Helmets", "Armoury/Weapons"],
//    "_lockedUnlockedPlaceMaterials": ["ShelfLocked", "ShelfOwned"]}
//   {"type": "BuyPlusArmory", "_type": 2}        (on a place's third child, beside a trigger)
//   {"type": "ArsenalDoorZone"}                  (a trigger over the room: entering lays out, leaving clears)
// A place (a child of a row): its own renderer takes the place material; its
// children are the owned marker, a marker kept hidden, the buy spot and the
// point the item lies on.

#include <string>
#include <vector>

#include "core/zones/player_trigger_controller.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/observable.h"
#include "engine/reflect.h"
#include "hero/char_armors_and_other.h"

namespace engine {
class GameObject;
}

namespace hero {

/// What castle tells of the shelves: "hero enters the armoury: 3 items on the shelves".
class ArmouryNews final : public engine::WorldSystem {
 public:
  explicit ArmouryNews(engine::World&) {}
  engine::Event<const std::string&> told;
};

class ArmoryByBrannik final : public engine::Component, public IArmouryShelves {
 public:
  /// The rows by item type: 0 armours, 1 helmets, 2 weapons.
  std::vector<engine::Handle<engine::GameObject>> _placesParentsList;
  /// 0 a place not owned, 1 an owned place.
  std::vector<std::string> _lockedUnlockedPlaceMaterials;
  engine::Handle<CharArmorsAndOther> _charArmorsController;  ///< Set on entry.
  std::vector<engine::Handle<WearingItem>> _spawnedItems;
  bool _insideArmory = false;

  static void Fields(engine::FieldList<ArmoryByBrannik>& f) {
    using A = ArmoryByBrannik;
    f("_placesParentsList", &A::_placesParentsList)("_lockedUnlockedPlaceMaterials", &A::_lockedUnlockedPlaceMaterials);
  }
  static ArmoryByBrannik* I(const engine::World& world) { return world.Instance<ArmoryByBrannik>(); }

  void OnCreated() override;
  void OnDestroyed() override;

  void OnCharacterEnter(CharArmorsAndOther& equipment);
  void OnCharacterExit();
  void SpawnArmors() { SpawnRow(ItemTypes::ARMOR); }
  void SpawnHelmets() { SpawnRow(ItemTypes::HELMET); }
  void SpawnWeapons() { SpawnRow(ItemTypes::WEAPON); }

  // IArmouryShelves
  bool InsideArmory() const override { return _insideArmory; }
  void UpdateItemsPlaces() override;
  void ItemTakenAway(WearingItem& item) override;
  void ItemLaidOut(WearingItem& item) override;

  /// The live laid-out items.
  std::vector<WearingItem*> LaidOut() const;
  /// A row's places in slot order (empty for a type without a row).
  std::vector<engine::GameObject*> Places(ItemTypes type) const;

 private:
  void SpawnRow(ItemTypes type);
  void MarkRow(ItemTypes type, int owned);
  void ClearLaidOut();
  void Tell(const std::string& line);
};

/// The buy spot of a row: the hero at it is offered one more place of its type.
class BuyPlusArmory final : public engine::Component {
 public:
  ItemTypes _type = ItemTypes::WEAPON;
  static void Fields(engine::FieldList<BuyPlusArmory>& f) { f("_type", &BuyPlusArmory::_type); }
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

/// The armoury's way in, until the town's doors lead there: the hero inside
/// its zone is inside the armoury.
class ArsenalDoorZone final : public core::PlayerTriggerController {
 public:
  static void Fields(engine::FieldList<ArsenalDoorZone>&) {}

 protected:
  void OnPlayerEntered() override;
  void OnPlayerExited() override;
};

}  // namespace hero

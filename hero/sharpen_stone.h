#pragma once
// The two places of the town that lead to the item windows: the sharpening
// stone (its button while the hero stands at it, its glow while he owns
// miracle stones, and the spots where preview copies of his worn items stand
// before the three preview cameras) and the miracle-stone shop, whose window
// opens as he steps in.
//
// Template data:
//   {"type": "SharpenStone", "_highlight": "Stone/Glow", "_itemsSpawnPositions": ["P/Armour", "P/Helmet", "P/Weapon"],
//    "_weaponCamera": "...", "_armourCamera": "...", "_helmetCamera": "..."}
//   {"type": "MiracleStonesShop", "_stone": "Shop/Stone"}

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/reflect.h"
#include "hero/char_armors_and_other.h"
#include "screens/windows/sharpen_ui_context.h"

namespace hero {

class SharpenStone final : public engine::Component, public screens::ISharpenStone {
 public:
  engine::Handle<engine::GameObject> _highlight;
  /// By item type: 0 armour, 1 helmet, 2 weapon.
  std::vector<engine::Handle<engine::GameObject>> _itemsSpawnPositions;
  engine::Handle<engine::GameObject> _weaponCamera, _armourCamera, _helmetCamera;
  engine::Handle<CharArmorsAndOther> _charArmors;  ///< Found when the stone is made.
  engine::Handle<WearingItem> _previewItem;
  std::vector<engine::Handle<WearingItem>> _allPreviewItems;

  static void Fields(engine::FieldList<SharpenStone>& f) {
    using S = SharpenStone;
    f("_highlight", &S::_highlight)("_itemsSpawnPositions", &S::_itemsSpawnPositions)("_weaponCamera", &S::_weaponCamera)(
        "_armourCamera", &S::_armourCamera)("_helmetCamera", &S::_helmetCamera);
  }

  void OnCreated() override;
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  bool HighlightOn() const;
  WearingItem* PreviewItem() const { return _previewItem.Get(); }
  std::vector<WearingItem*> AllPreviewItems() const;

  // screens::ISharpenStone
  int WornNumber(int type) const override;
  int WornSharpness(int type) const override;
  std::string WornName(int type) const override;
  int WornStatAt(int type, int sharpness) const override;
  void SharpenWorn(int type, bool success) override;
  void SpawnPreviewItem(int type) override;
  void UpdatePreviewItem(int sharpness) override;
  void DestroyPreviewItem() override;
  void SpawnAll3PreviewItems() override;
  void DestroyAllPreviewItems() override;
  void HighlightOff() override;
  engine::Component& AsComponent() override { return *this; }

 private:
  CharArmorsAndOther* Gear() const;
  /// A still copy of a worn item at its type's spot: out of reach, never vanishing, its labels hidden.
  WearingItem* StandCopy(ItemTypes type, int number, int sharpness);
  std::uint64_t contextMet_ = 0;
};

class MiracleStonesShop final : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _stone;  ///< The stone model shown while the hero is away.
  static void Fields(engine::FieldList<MiracleStonesShop>& f) { f("_stone", &MiracleStonesShop::_stone); }
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace hero

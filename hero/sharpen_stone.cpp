/*
 * Links the town's sharpening stone and miracle-stone shop to their windows. The stone looks up
 * the hero's gear once at creation, then hands itself and its three cameras to the sharpening
 * window as soon as one appears. Trigger contacts set that window's button flags and the glow. The
 * window works back through the stone: queries and sharpening go to the gear by item type, and
 * preview copies are spawned at the type's spot and held by handle until they are put away.
 * Without gear the queries answer 0 or an empty name, and no copy is made.
 */
#include "hero/sharpen_stone.h"

#include "core/sound/audio_manager.h"
#include "core/state/player_state_controller.h"
#include "core/zones/interact_tag.h"
#include "engine/localisation/localisation.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/world.h"
#include "hero/item_rules.h"
#include "hero/wearing_item.h"
#include "screens/windows/miracle_stones_ui_context.h"

namespace hero {

CASTLE_COMPONENT(SharpenStone);
CASTLE_COMPONENT(MiracleStonesShop);

namespace {

// The windows pass item types as plain ints, so the range is checked before the cast to ItemTypes:
// 0 armour, 1 helmet, 2 weapon.
bool IsWornType(int type) { return type >= 0 && type <= 2; }

}  // namespace

void SharpenStone::OnCreated() {
  // The search covers a world where no instance is registered yet. Nothing below looks again, so a
  // gear object that appears later is not picked up.
  _charArmors = CharArmorsAndOther::I(world());
  if (!_charArmors) _charArmors = world().FindObjectOfType<CharArmorsAndOther>();
}

CharArmorsAndOther* SharpenStone::Gear() const { return _charArmors.Get(); }

void SharpenStone::OnFrame() {
  // The window comes with the logic scene, after the town: each new one is handed the stone once.
  auto* window = screens::SharpenUIContext::I(world());
  // The serial, not the pointer, tells a new window from one already met. contextMet_ starts at 0,
  // so a window must have a non-zero serial to be handed the stone.
  if (!window || window->Serial() == contextMet_) return;
  contextMet_ = window->Serial();
  window->SetValues(*this, _weaponCamera.Get(), _armourCamera.Get(), _helmetCamera.Get());
}

void SharpenStone::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(core::kInteractLayerTag)) return;
  auto& w = world();
  if (auto* sound = core::AudioManager::I(w)) sound->Interact1();
  // The stone count is read at entry and not followed afterwards, so a change while the hero
  // stands here does not switch the glow on.
  if (core::PlayerStateController::I(w).State().Bank().MiracleStones() > 0)
    if (auto* glow = _highlight.Get()) glow->SetActive(true);
  if (auto* window = screens::SharpenUIContext::I(w)) {
    window->IsNearSharpenStone = true;
    window->IsSharpenStoneButton = true;
  }
}

void SharpenStone::OnTriggerExit(engine::Collider& other) {
  if (!other.CompareTag(core::kInteractLayerTag)) return;
  // Comes before the window lookup, so the glow goes out even when no window exists.
  HighlightOff();
  if (auto* window = screens::SharpenUIContext::I(world())) {
    window->IsNearSharpenStone = false;
    window->IsSharpenStoneButton = false;
  }
}

bool SharpenStone::HighlightOn() const {
  const auto* glow = _highlight.Get();
  return glow && glow->ActiveSelf();
}

void SharpenStone::HighlightOff() {
  if (auto* glow = _highlight.Get()) glow->SetActive(false);
}

int SharpenStone::WornNumber(int type) const {
  const auto* gear = Gear();
  // 0 stands for "nothing worn" as well as for no gear or a type out of range; the methods below
  // test for it before they use the number.
  return gear && IsWornType(type) ? gear->EquippedNum(ItemTypes(type)) : 0;
}

int SharpenStone::WornSharpness(int type) const {
  const auto* gear = Gear();
  return gear && IsWornType(type) ? gear->EquippedSharpness(ItemTypes(type)) : 0;
}

std::string SharpenStone::WornName(int type) const {
  const int number = WornNumber(type);
  if (number == 0) return "";
  return world().System<engine::Localisation>().Translate(ItemNameTerm(ItemTypes(type), number));
}

int SharpenStone::WornStatAt(int type, int sharpness) const {
  const int number = WornNumber(type);
  if (number == 0) return 0;
  // The sharpness is the caller's, not the worn item's, so the stat at another level can be asked
  // for without changing the item.
  return StatFor(RarityFor(ItemTypes(type), number, Rarity::COMMON), number, sharpness);
}

void SharpenStone::SharpenWorn(int type, bool success) {
  if (auto* gear = Gear(); gear && IsWornType(type)) gear->SharpenCurrentItem(ItemTypes(type), success);
}

WearingItem* SharpenStone::StandCopy(ItemTypes type, int number, int sharpness) {
  auto* gear = Gear();
  // As std::size_t a negative type becomes a huge index, so the one bounds check below rejects it
  // together with types past the list's end.
  const auto k = std::size_t(type);
  if (!gear || k >= _itemsSpawnPositions.size() || !_itemsSpawnPositions[k]) return nullptr;
  const engine::Vec3 at = _itemsSpawnPositions[k]->transform.Position();
  WearingItem* copy = gear->SpawnItemOnGround(type, number, sharpness, at);
  if (!copy) return nullptr;
  // A picture to look at, not an item to take: out of reach, and it stays until it is put away.
  copy->StopDestroying();
  // Covers the colliders on the copy's own object, whatever their kind; those on child objects are
  // not visited.
  for (const auto& comp : copy->gameObject().Components())
    if (auto* c = dynamic_cast<engine::Collider*>(comp.get())) c->SetEnabled(false);
  copy->transform().SetRotation(engine::Quat(1, 0, 0, 0));
  if (auto* labels = copy->LabelGroup()) labels->SetActive(false);
  return copy;
}

void SharpenStone::SpawnPreviewItem(int type) {
  // Clears first, so a repeated call leaves one copy at most, and choosing a type with nothing
  // worn leaves none.
  DestroyPreviewItem();
  const int number = WornNumber(type);
  if (number == 0) return;
  _previewItem = StandCopy(ItemTypes(type), number, WornSharpness(type));
}

void SharpenStone::UpdatePreviewItem(int sharpness) {
  // Changes the shown effect alone; the gear's stored sharpness is not touched from here.
  if (auto* item = _previewItem.Get()) item->SetSharpnessParticle(sharpness);
}

void SharpenStone::DestroyPreviewItem() {
  // The item may already have been destroyed elsewhere while the handle still resolves, hence the
  // second test. The handle is emptied either way.
  if (auto* item = _previewItem.Get(); item && !item->Destroyed()) world().Destroy(&item->gameObject());
  _previewItem = {};
}

void SharpenStone::SpawnAll3PreviewItems() {
  DestroyAllPreviewItems();
  // Types with nothing worn or no spot are skipped, so the list holds 0 to 3 copies and its index
  // is not the item type. With a weapon and a helmet worn, the helmet is entry 1.
  for (ItemTypes type : {ItemTypes::WEAPON, ItemTypes::ARMOR, ItemTypes::HELMET}) {
    const int number = WornNumber(int(type));
    if (number == 0) continue;
    WearingItem* copy = StandCopy(type, number, WornSharpness(int(type)));
    if (!copy) continue;
    if (type == ItemTypes::WEAPON) copy->SetSharpnessParticle(WornSharpness(int(type)));
    _allPreviewItems.emplace_back(copy);
  }
}

void SharpenStone::DestroyAllPreviewItems() {
  // Walks a filtered copy of the list, so items already gone are not destroyed twice; clear() then
  // drops their stale handles too.
  for (auto* item : AllPreviewItems()) world().Destroy(&item->gameObject());
  _allPreviewItems.clear();
}

std::vector<WearingItem*> SharpenStone::AllPreviewItems() const {
  std::vector<WearingItem*> out;
  for (const auto& h : _allPreviewItems)
    if (auto* item = h.Get(); item && !item->Destroyed()) out.push_back(item);
  return out;
}

void MiracleStonesShop::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(core::kInteractLayerTag)) return;
  auto& w = world();
  if (auto* sound = core::AudioManager::I(w)) sound->Interact1();
  if (auto* stone = _stone.Get()) stone->SetActive(false);
  if (auto* window = screens::MiracleStonesUIContext::I(w)) window->OpenWindowCommand();
}

void MiracleStonesShop::OnTriggerExit(engine::Collider& other) {
  if (!other.CompareTag(core::kInteractLayerTag)) return;
  // Leaving brings the model back but sends the window no command.
  if (auto* stone = _stone.Get()) stone->SetActive(true);
}

}  // namespace hero

/*
 * Fills the armoury's shelves from the hero's stored slots when he walks in and clears them when
 * he leaves. ArsenalDoorZone hands his equipment to ArmoryByBrannik, which marks the places and
 * then spawns one item per filled slot. The slots stay with CharArmorsAndOther and are only read
 * here, while the handles in _spawnedItems record which items lie in the room. As items are worn,
 * swapped or sold, the equipment calls back to keep that list true. BuyPlusArmory merely opens or
 * closes the extra-places window.
 */
#include "hero/armoury.h"

#include <algorithm>

#include "core/sound/audio_manager.h"
#include "core/zones/interact_tag.h"
#include "engine/localisation/localisation.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/presentation/render.h"
#include "engine/world.h"
#include "screens/windows/buy_empty_slots_ui_context.h"

namespace hero {

CASTLE_COMPONENT(ArmoryByBrannik);
CASTLE_COMPONENT(BuyPlusArmory);
CASTLE_COMPONENT(ArsenalDoorZone);

namespace {

constexpr ItemTypes kRows[] = {ItemTypes::ARMOR, ItemTypes::HELMET, ItemTypes::WEAPON};

// Gives null past the last child, so a place built with fewer children lacks that marker rather
// than being indexed out of range.
engine::GameObject* Child(engine::GameObject& o, std::size_t k) {
  const auto& children = o.Children();
  return k < children.size() ? children[k] : nullptr;
}

void ShowChild(engine::GameObject& o, std::size_t k, bool on) {
  if (auto* c = Child(o, k)) c->SetActive(on);
}

}  // namespace

void ArmoryByBrannik::OnCreated() { world().SetInstance<ArmoryByBrannik>(this); }

void ArmoryByBrannik::OnDestroyed() {
  // Gives up the registration only while it is still its own, so shelves registered later stay
  // findable.
  if (world().Instance<ArmoryByBrannik>() == this) world().SetInstance<ArmoryByBrannik>(nullptr);
}

std::vector<engine::GameObject*> ArmoryByBrannik::Places(ItemTypes type) const {
  // The type's value is the row's index, so the template must list the rows in the enum's order. A
  // value without a row gives an empty list.
  const auto row = std::size_t(type);
  if (row >= _placesParentsList.size()) return {};
  auto* parent = _placesParentsList[row].Get();
  if (!parent) return {};
  return parent->Children();
}

std::vector<WearingItem*> ArmoryByBrannik::LaidOut() const {
  std::vector<WearingItem*> out;
  for (const auto& h : _spawnedItems)
    if (auto* item = h.Get(); item && !item->Destroyed()) out.push_back(item);
  return out;
}

void ArmoryByBrannik::Tell(const std::string& line) { world().System<ArmouryNews>().told.Invoke(line); }

void ArmoryByBrannik::OnCharacterEnter(CharArmorsAndOther& equipment) {
  // Entering again without leaving (two ways in) lays the shelves out afresh, never twice.
  if (!_spawnedItems.empty()) OnCharacterExit();
  _insideArmory = true;
  _spawnedItems.clear();
  // Must be set before the calls below: marking and spawning both read the equipment through this
  // handle and return early without it.
  _charArmorsController = &equipment;
  UpdateItemsPlaces();
  SpawnArmors();
  SpawnHelmets();
  SpawnWeapons();
  const std::size_t n = LaidOut().size();
  Tell("hero enters the armoury: " + std::to_string(n) + (n == 1 ? " item" : " items") + " on the shelves");
}

void ArmoryByBrannik::OnCharacterExit() {
  // Remembered before the flag is cleared, so leaving twice tells the news once.
  const bool wasInside = _insideArmory;
  _insideArmory = false;
  ClearLaidOut();
  for (ItemTypes type : kRows)
    for (auto* place : Places(type))
      for (std::size_t k = 0; k < 3; ++k) ShowChild(*place, k, false);
  if (wasInside) Tell("hero leaves the armoury: the shelves cleared");
}

void ArmoryByBrannik::ClearLaidOut() {
  // LaidOut returns its own list, so destroying items cannot disturb the loop.
  for (auto* item : LaidOut()) world().Destroy(&item->gameObject());
  _spawnedItems.clear();
}

void ArmoryByBrannik::UpdateItemsPlaces() {
  auto* equipment = _charArmorsController.Get();
  if (!equipment) return;
  for (ItemTypes type : {ItemTypes::WEAPON, ItemTypes::ARMOR, ItemTypes::HELMET})
    MarkRow(type, equipment->EmptyPlaces(type));
}

void ArmoryByBrannik::MarkRow(ItemTypes type, int owned) {
  const auto material = [&](std::size_t k) {
    return k < _lockedUnlockedPlaceMaterials.size() ? _lockedUnlockedPlaceMaterials[k] : std::string();
  };
  const auto places = Places(type);
  for (std::size_t i = 0; i < places.size(); ++i) {
    engine::GameObject& place = *places[i];
    const bool isOwned = int(i) < owned;
    const std::string m = material(isOwned ? 1 : 0);
    if (auto* r = place.GetComponent<engine::Renderer>(); r && !m.empty()) r->SetMaterial(m);
    ShowChild(place, 0, isOwned);
    // With 2 places owned, places 0 and 1 show the owned marker and place 2 shows the buy spot.
    // From place 3 on, only the owned marker is touched. When the whole row is owned, no index
    // equals the count and no buy spot appears.
    if (int(i) <= owned) {
      ShowChild(place, 1, false);
      ShowChild(place, 2, int(i) == owned);
    }
  }
}

void ArmoryByBrannik::SpawnRow(ItemTypes type) {
  auto* equipment = _charArmorsController.Get();
  if (!equipment) return;
  const auto places = Places(type);
  // The smallest of the places bought, the slots that exist and the places built in the scene: 5
  // bought with 4 built looks at slots 0 to 3.
  const int owned = std::min({equipment->EmptyPlaces(type), CharArmorsAndOther::kSlots, int(places.size())});
  for (int i = 0; i < owned; ++i) {
    const int number = equipment->SlotNum(type, i);
    if (number <= 0) continue;
    engine::GameObject& place = *places[std::size_t(i)];
    const engine::GameObject* point = Child(place, 3);
    // A place without a fourth child lays the item at its own position.
    const engine::Vec3 at = (point ? point : &place)->transform.Position();
    WearingItem* item = equipment->SpawnItemOnGround(type, number, equipment->SlotSharpness(type, i), at);
    if (!item) continue;
    // The item carries its slot's index, by which wearing, swapping or selling it finds the slot
    // to change.
    item->SetInArsenal(true, i);
    _spawnedItems.emplace_back(item);
  }
}

void ArmoryByBrannik::ItemTakenAway(WearingItem& item) {
  const auto before = _spawnedItems.size();
  // Handles whose item is already gone are dropped in the same pass.
  std::erase_if(_spawnedItems, [&](const engine::Handle<WearingItem>& h) { return !h || h.Get() == &item; });
  if (_spawnedItems.size() == before) return;
  const int sharpness = item.GetSharpness();
  Tell("hero takes " + world().System<engine::Localisation>().Translate(ItemNameTerm(item.GetItemType(), item.GetNumber())) +
       (sharpness > 0 ? " +" + std::to_string(sharpness) : "") + " from the armoury's shelves");
}

void ArmoryByBrannik::ItemLaidOut(WearingItem& item) {
  for (const auto& h : _spawnedItems)
    if (h.Get() == &item) return;
  item.SetInArsenal(true, item.PlaceInArsenal());
  _spawnedItems.emplace_back(&item);
}

void BuyPlusArmory::OnTriggerEnter(engine::Collider& other) {
  // The hero's own collider, not his body's or his interaction volume's: one offer.
  auto* equipment = other.gameObject().GetComponent<CharArmorsAndOther>();
  if (!equipment) return;
  if (auto* sound = core::AudioManager::I(world())) sound->Interact1();
  // True asks for the header of buying a place, not the one for a full armoury.
  equipment->NoEmptyPlace(_type, true);
}

void BuyPlusArmory::OnTriggerExit(engine::Collider& other) {
  if (!other.gameObject().GetComponent<CharArmorsAndOther>()) return;
  if (auto* window = screens::BuyEmptySlotsUIContext::I(world()); window && window->IsEnabled.Get()) window->CloseWindowUI();
}

void ArsenalDoorZone::OnPlayerEntered() {
  auto* equipment = CharArmorsAndOther::I(world());
  auto* shelves = ArmoryByBrannik::I(world());
  if (equipment && shelves) shelves->OnCharacterEnter(*equipment);
}

void ArsenalDoorZone::OnPlayerExited() {
  if (auto* shelves = ArmoryByBrannik::I(world())) shelves->OnCharacterExit();
}

}  // namespace hero

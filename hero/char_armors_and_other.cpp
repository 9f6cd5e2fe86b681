/*
 * Keeps what the hero wears and what he has stored, for weapons, armour and helmets, and carries
 * each change to the preferences, his looks and the screens. The gear is loaded on creation but
 * put on only from the first frame, when the tutorial may still hold it back. Items in reach are
 * collected into slots, worn, swapped or sold, and the armoury's shelves are told so that slot and
 * shelf agree. The setters for worn gear share one order: numbers, preferences, looks, then the
 * window's tumblers and the HUD's panel.
 */
#include "hero/char_armors_and_other.h"

#include <algorithm>

#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "core/saves/saves_manager.h"
#include "core/sound/audio_manager.h"
#include "engine/input/input.h"
#include "engine/localisation/localisation.h"
#include "engine/world.h"
#include "screens/windows/sharpen_ui_context.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/buy_empty_slots_ui_context.h"

namespace hero {

CASTLE_COMPONENT(CharArmorsAndOther);

namespace {

// Indexed by slot from 0, so slot 0 of the weapons is kept under "FirstWeaponNum". The key
// builders do not check the slot; their callers must keep it below kSlots.
constexpr const char* kOrdinals[CharArmorsAndOther::kSlots] = {"First", "Second", "Third", "Fourth",
                                                               "Fifth", "Sixth", "Seventh"};
constexpr ItemTypes kWornTypes[] = {ItemTypes::WEAPON, ItemTypes::ARMOR, ItemTypes::HELMET};
constexpr const char* kHaircutKey = "CurrentHaircutNum";

/// The word of a type in its keys: "Weapon", "Armour", "Helmet".
const char* KeyWord(ItemTypes type) {
  // Horses have no word because none of these keys are kept for them.
  switch (type) {
    case ItemTypes::WEAPON: return "Weapon";
    case ItemTypes::ARMOR: return "Armour";
    case ItemTypes::HELMET: return "Helmet";
    case ItemTypes::HORSE: break;
  }
  return "";
}

// The number under this key is how many places are owned, filled or not, and not how many are
// free.
std::string PlacesKey(ItemTypes type) {
  // The weapons' key has its plural; the others do not.
  return type == ItemTypes::WEAPON ? "EmptyWeaponsPlaces" : std::string("Empty") + KeyWord(type) + "Places";
}
std::string EquippedNumKey(ItemTypes type) { return std::string("Equipped") + KeyWord(type) + "Num"; }
std::string EquippedSharpnessKey(ItemTypes type) { return std::string("Equipped") + KeyWord(type) + "Sharpness"; }
std::string SlotNumKey(ItemTypes type, int slot) { return std::string(kOrdinals[slot]) + KeyWord(type) + "Num"; }
std::string SlotSharpnessKey(ItemTypes type, int slot) {
  return std::string(kOrdinals[slot]) + KeyWord(type) + "Sharpness";
}

/// The places term of the extra-places window's armoury row.
const char* PlacesTerm(ItemTypes type) {
  // NoEmptyPlace deals with horses before asking for this term, so the default stands for helmets.
  switch (type) {
    case ItemTypes::WEAPON: return "Your weapon places in armoury";
    case ItemTypes::ARMOR: return "Your armour places in armoury";
    default: return "Your helmet places in armoury";
  }
}

/// The title of the collection's notification.
const char* TypeTerm(ItemTypes type) {
  switch (type) {
    case ItemTypes::WEAPON: return "Weapon";
    case ItemTypes::ARMOR: return "Armour";
    default: return "Helmet";
  }
}

/// The window's value names by type: "Weapon", "Armour", "Helmet".
const char* WindowWord(ItemTypes type) { return TypeTerm(type); }

std::string Tr(engine::World& w, const std::string& term) { return w.System<engine::Localisation>().Translate(term); }

}  // namespace

void CharArmorsAndOther::Fields(engine::FieldList<CharArmorsAndOther>& f) {
  using C = CharArmorsAndOther;
  f("_chanceWithoutHelmet", &C::_chanceWithoutHelmet);
  f("_itemTypesIcons", &C::_itemTypesIcons)("_arsenalPlacesTypesIconsUI", &C::_arsenalPlacesTypesIconsUI)(
      "_stablePlacesTypesIconsUI", &C::_stablePlacesTypesIconsUI)("_currenciesIcons", &C::_currenciesIcons);
}

// --- Lifecycle ---

void CharArmorsAndOther::OnCreated() {
  auto& w = world();
  // One object answers lookups under four types, so other code can find it by the interface it
  // needs. Each registration made here is cleared again in OnDestroyed.
  w.SetInstance<CharArmorsAndOther>(this);
  w.SetInstance<IItemEquipment>(this);
  w.SetInstance<IHeroAttack>(this);
  w.SetInstance<screens::IItemsPreview>(this);
  // Only the numbers are read at this point; his looks are not touched until StartWearing.
  Load();
}

void CharArmorsAndOther::OnDestroyed() {
  auto& w = world();
  w.ClearInstance<screens::IItemsPreview>(this);
  w.ClearInstance<IHeroAttack>(this);
  w.ClearInstance<IItemEquipment>(this);
  w.ClearInstance<CharArmorsAndOther>(this);
}

void CharArmorsAndOther::Load() {
  auto& w = world();
  auto& prefs = w.Prefs();
  // The wipe has to come before the first read, so that everything below finds its defaults.
  if (auto* saves = core::SavesManager::I(w); saves && saves->DeleteSaves) prefs.DeleteAll();
  const int haircut = prefs.GetInt(kHaircutKey, 0);
  // A missing, zero or negative haircut becomes 1. The key itself is corrected later, when
  // SetHaircut writes it.
  _currentHairNum = haircut > 0 ? haircut : 1;
  for (ItemTypes type : kWornTypes) {
    TypeGear& g = Gear(type);
    const std::string places = PlacesKey(type);
    // Asking for the key separates a stored 0, which is kept as no places, from a new game, which
    // gets kStartPlaces.
    if (prefs.HasKey(places)) {
      const int stored = prefs.GetInt(places, kStartPlaces);
      g.places = std::clamp(stored, 0, kMaxPlaces);
      if (g.places != stored) {
        w.GetLog().Warning("CharArmorsAndOther: \"" + places + "\" held " + std::to_string(stored) + ", outside 0 to " +
                           std::to_string(kMaxPlaces) + "; read as " + std::to_string(g.places));
        // Writing the corrected count back means the same warning does not return at the next
        // load.
        prefs.SetInt(places, g.places);
      }
    } else {
      g.places = kStartPlaces;
      prefs.SetInt(places, kStartPlaces);
    }
    g.equippedNum = LoadNumber(type, EquippedNumKey(type));
    // Sharpness counts only together with an item. EmptySlot leaves old sharpness keys behind, and
    // for an empty number they are ignored here and in the slots below.
    g.equippedSharpness = g.equippedNum != 0 ? prefs.GetInt(EquippedSharpnessKey(type), 0) : 0;
    for (int s = 0; s < kSlots; ++s) {
      g.nums[std::size_t(s)] = LoadNumber(type, SlotNumKey(type, s));
      g.sharpnesses[std::size_t(s)] = g.nums[std::size_t(s)] != 0 ? prefs.GetInt(SlotSharpnessKey(type, s), 0) : 0;
    }
  }
  loaded_ = true;
}

// Turns a stored number into one that is usable as an item: 0 for an empty place, the award's
// number, or 1 up to the type's last item. Anything else is reset to 0 in the preferences and
// reported.
int CharArmorsAndOther::LoadNumber(ItemTypes type, const std::string& key) {
  auto& prefs = world().Prefs();
  const int stored = prefs.GetInt(key, 0);
  // A special award keeps its number in the keys like any other item.
  if (stored == kAwardNumber) return stored;
  if (stored <= 0) {
    // Creates a missing key and repairs a negative one; a stored 0 is already right and is not
    // written again.
    if (!prefs.HasKey(key) || stored < 0) prefs.SetInt(key, 0);
    if (stored < 0)
      world().GetLog().Warning("CharArmorsAndOther: \"" + key + "\" held " + std::to_string(stored) +
                               ", no item has that number; the place is empty");
    return 0;
  }
  if (stored > LastItemNumber(type)) {
    // A damaged key must not index past the templates: the place loads empty.
    world().GetLog().Warning("CharArmorsAndOther: \"" + key + "\" held " + std::to_string(stored) +
                             ", past the last item; the place is empty");
    prefs.SetInt(key, 0);
    return 0;
  }
  return stored;
}

void CharArmorsAndOther::OnFrame() {
  MeetHud();
  // Tries again each frame while StartWearing is still waiting for the tutorial's progress.
  if (startPending_) StartWearing();
  // A test key, like the level's L: a whole new look at once.
  if (auto* input = world().FindSystem<engine::Input>(); input && input->GetKeyDown("R")) RandomLook();
}

void CharArmorsAndOther::RandomLook() {
  // The drawn look goes through the ordinary setters, so it replaces the saved gear as well. What
  // he wore before is not moved to a slot, and the new pieces start at sharpness 0.
  const hero::RandomLook look = DrawRandomLook(looks_.HaircutCount(), _chanceWithoutHelmet, world().Rng());
  SetHaircut(look.haircut);
  SetHelmet(look.helmet, 0);
  SetArmor(look.armour, 0);
  SetWeapon(look.weapon, 0);
}

void CharArmorsAndOther::MeetHud() {
  // The HUD lives in the logic scene, which the game's start adds a frame
  // after the hero's: a HUD made after this start is given the equipment,
  // its panel and the window's tumblers then.
  auto* hud = screens::MainUIContext::I(world());
  // The serial tells a newly made HUD from the one already met, so each is set up once even though
  // this runs every frame.
  if (!hud || hud->Serial() == hudMet_) return;
  hudMet_ = hud->Serial();
  hud->CharArmors = this;
  RefreshCurrentItemOfType(panelType_);
  SyncTumblers();
}

void CharArmorsAndOther::OnFirstFrame() {
  MeetHud();
  // Set before the first try, because StartWearing clears it once the gear is on and leaves it set
  // while it waits.
  startPending_ = true;
  StartWearing();
}

void CharArmorsAndOther::StartWearing() {
  auto& w = world();
  const auto* tutorial = w.Instance<core::ITutorialController>();
  // Whether the tutorial's first part is done is the saves', which come with
  // the logic scene a frame after the hero: an active tutorial waits for them.
  if (tutorial && tutorial->TutorialActive() && !w.Instance<core::ITutorialProgress>() && savesWait_ < kSavesWaitFrames) {
    // Each call counts one frame of waiting. The limit lets the hero get dressed even if no
    // tutorial progress is ever registered.
    ++savesWait_;
    return;
  }
  // From here the start is settled one way or the other, so OnFrame must not run it again over
  // later changes.
  startPending_ = false;
  if (tutorial && tutorial->TutorialActive() && !core::IsTutorialCompleted(w)) {
    // The tutorial's first part hands the hero his first sword: he starts bare.
    SetHaircut(1);
    // Number 0 means nothing worn. The setters save it too, so the loaded worn gear is
    // overwritten, while the stored slots stay as they were.
    SetArmor(0, 0);
    SetHelmet(0, 0);
    SetWeapon(0, 0);
    Tell({GearNews::What::Cleared});
    return;
  }
  WearLoaded();
}

void CharArmorsAndOther::WearLoaded() {
  // Each setter turns the HUD's panel to its own type, so with the weapon last the panel starts on
  // the weapon.
  SetHaircut(_currentHairNum);
  SetArmor(Gear(ItemTypes::ARMOR).equippedNum, Gear(ItemTypes::ARMOR).equippedSharpness);
  SetHelmet(Gear(ItemTypes::HELMET).equippedNum, Gear(ItemTypes::HELMET).equippedSharpness);
  SetWeapon(Gear(ItemTypes::WEAPON).equippedNum, Gear(ItemTypes::WEAPON).equippedSharpness);
}

// --- Reading ---

int CharArmorsAndOther::EquippedStat(ItemTypes type) const {
  if (!IsItemType(type)) return 0;
  const TypeGear& g = Gear(type);
  // Nothing worn counts as 0, which lets the defence below add armour and helmet without checking
  // for either.
  if (g.equippedNum == 0) return 0;
  return StatFor(RarityFor(type, g.equippedNum, Rarity::COMMON), g.equippedNum, g.equippedSharpness);
}

int CharArmorsAndOther::GetAttackValue() const { return EquippedStat(ItemTypes::WEAPON); }

int CharArmorsAndOther::GetDefenceValue() const {
  return EquippedStat(ItemTypes::ARMOR) + EquippedStat(ItemTypes::HELMET);
}

int CharArmorsAndOther::EmptyPlaces(ItemTypes type) const { return IsItemType(type) ? Gear(type).places : 0; }
int CharArmorsAndOther::EquippedNum(ItemTypes type) const { return IsItemType(type) ? Gear(type).equippedNum : 0; }
int CharArmorsAndOther::EquippedSharpness(ItemTypes type) const {
  return IsItemType(type) ? Gear(type).equippedSharpness : 0;
}
// A type or slot out of range reads as 0, the same answer as for an empty slot.
int CharArmorsAndOther::SlotNum(ItemTypes type, int slot) const {
  return IsItemType(type) && slot >= 0 && slot < kSlots ? Gear(type).nums[std::size_t(slot)] : 0;
}
int CharArmorsAndOther::SlotSharpness(ItemTypes type, int slot) const {
  return IsItemType(type) && slot >= 0 && slot < kSlots ? Gear(type).sharpnesses[std::size_t(slot)] : 0;
}

bool CharArmorsAndOther::HasEquippedItem(ItemTypes type) const {
  // Horses have no worn number here, so the answer for them is a fixed yes.
  if (type == ItemTypes::HORSE) return true;
  return IsItemType(type) && Gear(type).equippedNum != 0;
}

bool CharArmorsAndOther::CheckIfEmptyPlacesInArmory(ItemTypes type) const {
  if (!IsItemType(type)) return false;
  const TypeGear& g = Gear(type);
  // Only owned places count. With 2 places and numbers 4, 0, 0 the second is free; with 4, 6, 0
  // the answer is no, because the third is not owned yet.
  for (int s = 0; s < std::min(g.places, kMaxPlaces); ++s)
    if (g.nums[std::size_t(s)] == 0) return true;
  return false;
}

std::string CharArmorsAndOther::CoinIcon() const { return _currenciesIcons.empty() ? "" : _currenciesIcons.front(); }

// Looked up at each call instead of being kept, and null in a world without an armoury, so callers
// test the result.
IArmouryShelves* CharArmorsAndOther::Shelves() const { return world().FindObjectOfType<IArmouryShelves>(); }
IStablePlaces* CharArmorsAndOther::Stables() const { return world().FindObjectOfType<IStablePlaces>(); }
bool CharArmorsAndOther::InsideArmory() const {
  const auto* shelves = Shelves();
  return shelves && shelves->InsideArmory();
}

// --- Slots ---

void CharArmorsAndOther::StoreInSlot(ItemTypes type, int slot, int number, int sharpness) {
  // Does not check the slot: CollectItem finds it by its loop and SwitchItem tests the range
  // first. Number and sharpness are changed in memory and in the preferences together, so a later
  // load finds the same item.
  TypeGear& g = Gear(type);
  g.nums[std::size_t(slot)] = number;
  g.sharpnesses[std::size_t(slot)] = sharpness;
  auto& prefs = world().Prefs();
  prefs.SetInt(SlotNumKey(type, slot), number);
  prefs.SetInt(SlotSharpnessKey(type, slot), sharpness);
}

void CharArmorsAndOther::EmptySlot(ItemTypes type, int slot) {
  // Callers pass an item's own place in the armoury without checking it, so an index outside the
  // slots has to do nothing here.
  if (slot < 0 || slot >= kSlots) return;
  // The sharpness key keeps its value: an empty number is what marks the slot free.
  Gear(type).nums[std::size_t(slot)] = 0;
  Gear(type).sharpnesses[std::size_t(slot)] = 0;
  world().Prefs().SetInt(SlotNumKey(type, slot), 0);
}

// --- Collect, equip, swap, sell ---

void CharArmorsAndOther::CollectItem() {
  auto& w = world();
  WearingItem* item = ItemsInReach::Of(w).Interacted();
  if (!item) return;
  const ItemTypes type = item->GetItemType();
  auto* audio = core::AudioManager::I(w);
  // Stays -1 when no owned place is free, and also for a type without slots, such as a horse; both
  // end in the offer of more places. Otherwise it is the lowest free slot: numbers 3, 0, 0 with 2
  // places give slot 1.
  int free = -1;
  if (IsItemType(type)) {
    const TypeGear& g = Gear(type);
    for (int s = 0; s < std::min(g.places, kMaxPlaces) && free < 0; ++s)
      if (g.nums[std::size_t(s)] == 0) free = s;
  }
  if (free < 0) {
    if (audio) audio->FailureSound();
    // The item is neither stored nor taken out of reach, so it can still be collected after a
    // place is bought.
    NoEmptyPlace(type, false);
    return;
  }
  if (audio) audio->SuccessSound();
  StoreInSlot(type, free, item->GetNumber(), item->GetSharpness());
  // The HUD's notice is shown only outside the armoury; the news further down is told in both
  // cases.
  if (!InsideArmory())
    if (auto* hud = screens::MainUIContext::I(w))
      hud->ShowSmallNotificationWithTitle(true, Tr(w, TypeTerm(type)), Tr(w, kCollectedToArmouryText),
                                          _itemTypesIcons.size() > std::size_t(type) ? _itemTypesIcons[std::size_t(type)]
                                                                                     : "");
  Tell({GearNews::What::Collected, type, item->GetNumber(), item->GetSharpness()});
  // Comes last because the item leaves reach and goes with this call, so its number and sharpness
  // have to be read before.
  item->CheckForRemainingNearbyItems(*item, true);
}

void CharArmorsAndOther::EquipItem(WearingItem& item) {
  auto& w = world();
  const ItemTypes type = item.GetItemType();
  if (!IsItemType(type)) return;
  // Overwrites whatever was worn, without storing it or laying it down. SwitchItem is the path
  // that keeps the old item.
  Wear(type, item.GetNumber(), item.GetSharpness());
  // A weapon put on during the tutorial's first part moves the tutorial forward; armour and
  // helmets do not.
  if (type == ItemTypes::WEAPON)
    if (auto* tutorial = w.Instance<core::ITutorialController>();
        tutorial && tutorial->TutorialActive() && !core::IsTutorialCompleted(w))
      tutorial->TutorialStep3();
  if (item.SpawnedInArsenal()) {
    // Worn from a shelf: the item leaves its slot, or it would exist twice.
    EmptySlot(type, item.PlaceInArsenal());
    if (auto* shelves = Shelves()) shelves->ItemTakenAway(item);
  }
  Tell({GearNews::What::Worn, type, item.GetNumber(), item.GetSharpness()});
  item.CheckForRemainingNearbyItems(item, true);
}

void CharArmorsAndOther::SwitchItem(WearingItem& item, const engine::Vec3& at) {
  const ItemTypes type = item.GetItemType();
  if (!IsItemType(type)) return;
  const TypeGear& g = Gear(type);
  // Copied now because g refers to the live gear, which Wear changes below. Read later, these
  // would give the new item's values.
  const int oldNum = g.equippedNum;
  const int oldSharpness = g.equippedSharpness;
  // Null when nothing was worn or when the old item could not be spawned, hence the tests on it
  // below.
  WearingItem* copy = oldNum != 0 ? SpawnItemOnGround(type, oldNum, oldSharpness, at) : nullptr;
  // The old item takes over the new one's slot. Wearing 5 at +2 and choosing 8 from slot 3 leaves
  // 5 at +2 stored in slot 3, its copy marked for that slot, and 8 worn. With nothing worn before,
  // the slot is emptied.
  if (item.SpawnedInArsenal()) {
    const int slot = item.PlaceInArsenal();
    if (copy) copy->SetInArsenal(true, slot);
    if (slot >= 0 && slot < kSlots) {
      if (oldNum != 0) StoreInSlot(type, slot, oldNum, oldSharpness);
      else EmptySlot(type, slot);
    }
    if (auto* shelves = Shelves()) {
      // The shelves reuse the place already set on the copy, so it must have been marked with the
      // slot before this call.
      if (copy) shelves->ItemLaidOut(*copy);
      shelves->ItemTakenAway(item);
    }
  }
  Wear(type, item.GetNumber(), item.GetSharpness());
  Tell({GearNews::What::Swapped, type, item.GetNumber(), item.GetSharpness(), oldNum});
  // It leaves reach before it goes, so the buttons never act on an item that is gone.
  item.CheckForRemainingNearbyItems(item, true);
}

void CharArmorsAndOther::RemoveCurrentItemFromArsenal(int typeValue) {
  auto& w = world();
  WearingItem* item = ItemsInReach::Of(w).Interacted();
  if (!item) return;
  const auto type = static_cast<ItemTypes>(typeValue);
  // The slot is emptied and the sale told only if the item in reach is of the type asked for. No
  // coins are paid here; the sale value only goes out with the news.
  if (IsItemType(type) && item->GetItemType() == type) {
    EmptySlot(type, item->PlaceInArsenal());
    Tell({GearNews::What::Sold, type, item->GetNumber(), item->GetSharpness(), item->GetSaleValue()});
  }
  if (auto* shelves = Shelves()) shelves->ItemTakenAway(*item);
  item->CheckForRemainingNearbyItems(*item, true);
}

// Only asks whether something is there, so a world without the reach system simply answers no.
bool CharArmorsAndOther::ItemsInReach() const {
  const auto* reach = world().FindSystem<hero::ItemsInReach>();
  return reach && !reach->nearby.empty();
}

void CharArmorsAndOther::SellInteractedHorse() {
  if (auto* stables = Stables()) stables->SellInteractedHorse();
}
bool CharArmorsAndOther::HorsesInReach() const {
  const auto* stables = Stables();
  return stables && stables->HorsesInReach();
}
float CharArmorsAndOther::GetHorseRunSpeed() const {
  const auto* stables = Stables();
  return stables ? stables->InteractedHorseRunSpeed() : 0.0f;
}

void CharArmorsAndOther::SharpenCurrentItem(ItemTypes type, bool success) {
  if (!IsItemType(type)) return;
  TypeGear& g = Gear(type);
  // Nothing worn has nothing to sharpen; the top sharpness stays the top.
  if (g.equippedNum == 0) return;
  // One step up on success, capped at kMaxSharpness, and all the way back to 0 on failure: +4
  // becomes +5 or +0.
  g.equippedSharpness = success ? std::min(g.equippedSharpness + 1, kMaxSharpness) : 0;
  world().Prefs().SetInt(EquippedSharpnessKey(type), g.equippedSharpness);
  // Only the weapon shows its sharpness on the hero, so armour and helmets need no change to their
  // looks.
  if (type == ItemTypes::WEAPON) looks_.SetWeaponSharpnessParticle(g.equippedSharpness);
  RefreshCurrentItemOfType(type);
  Tell({GearNews::What::Sharpened, type, g.equippedNum, g.equippedSharpness});
}

WearingItem* CharArmorsAndOther::SpawnItemOnGround(ItemTypes type, int itemNum, int sharpness,
                                                   const engine::Vec3& at) {
  const std::string name = ItemTemplateName(type, itemNum);
  // An empty name means there is no template for that item, so nothing is spawned.
  if (name.empty()) return nullptr;
  // A template that fails to load costs this one item: the error is logged and the caller gets
  // null, as it also does when the template has no WearingItem.
  try {
    engine::GameObject* made = world().Instantiate(name, at);
    auto* item = made ? made->GetComponent<WearingItem>() : nullptr;
    if (item) item->SetValues(sharpness);
    return item;
  } catch (const engine::LoadError& e) {
    world().GetLog().Error(std::string("CharArmorsAndOther: ") + e.what());
    return nullptr;
  }
}

// --- Extra places ---

void CharArmorsAndOther::NoEmptyPlace(ItemTypes type, bool inArsenal) {
  auto& w = world();
  auto* window = screens::BuyEmptySlotsUIContext::I(w);
  auto* hud = screens::MainUIContext::I(w);
  if (!window) return;
  if (type == ItemTypes::HORSE) {
    window->IsArmory = false;
    window->IsStables = true;
    window->HeaderText = Tr(w, kBuyNewStablesPlaceHeaderText);
    if (!inArsenal && hud) {
      hud->IsBuyButton = false;
      window->SetShowBuyButtonAfterClose(true);
    }
  } else {
    window->IsArmory = true;
    window->IsStables = false;
    window->YourPlacesInArmouryText = Tr(w, PlacesTerm(type));
    window->HeaderText = Tr(w, inArsenal ? kBuyNewArmoryPlaceHeaderText : kNoEmptyArmoryPlaceHeaderText);
  }
  // Texts and icons are filled in before the window is enabled, so it opens with this type's
  // contents and not those of the last one shown.
  SetIconsInBuyPlacesUI(type);
  if (hud) hud->IsItemInteractButtons = false;
  window->IsEnabled = true;
}

void CharArmorsAndOther::SetIconsInBuyPlacesUI(ItemTypes type) {
  auto& w = world();
  auto* window = screens::BuyEmptySlotsUIContext::I(w);
  if (!window) return;
  const auto& icons = _arsenalPlacesTypesIconsUI;
  // An icon missing from the list gives an empty name instead of an index past the end.
  auto icon = [&](std::size_t i) { return i < icons.size() ? icons[i] : std::string(); };
  if (type == ItemTypes::HORSE) {
    auto* stables = Stables();
    if (!stables) return;
    const int e = stables->PurchasedPlaces();
    // The count of places bought is also the index, from 0, of the next one to buy: with 2 bought,
    // index 2 is the third icon. Above 3 it passes -1.
    window->SetPurchasablePlaceIconAnim(e <= 3 ? e : -1, int(type), this);
    const auto& st = _stablePlacesTypesIconsUI;
    auto stable = [&](std::size_t i) { return i < st.size() ? st[i] : std::string(); };
    for (int k = 1; k <= kMaxStablePlaces; ++k) {
      std::string shown;
      // With 2 places bought, the first two show whether they are occupied, the third gets icon 3
      // as the next to buy, and those after it get icon 4. The last place, once bought, has its
      // own pair of pictures.
      if (k > 1 && k > e) shown = icon(k == e + 1 ? 3 : 4);
      else if (k < kMaxStablePlaces) shown = stable(stables->PlaceOccupied(k) ? 0 : 2);
      else shown = stable(stables->PlaceOccupied(k) ? 1 : 3);
      window->StablesPlaceIcon(k - 1) = shown;
    }
    return;
  }
  if (!IsItemType(type)) return;
  const TypeGear& g = Gear(type);
  const int e = g.places;
  // Works like the stables' count above, but with indexes up to 5; the last slot is not offered
  // this way.
  window->SetPurchasablePlaceIconAnim(e <= 5 ? e : -1, int(type), this);
  for (int k = 1; k <= kSlots; ++k) {
    std::string shown;
    const bool empty = g.nums[std::size_t(k - 1)] == 0;
    // With 3 places owned, slots 1 to 3 show the type's icon, or icon 6 if empty, slot 4 gets icon
    // 3, and the following ones icon 4. The last slot shows icon 5 whatever is owned, and the
    // first two are drawn as owned at any count.
    if (k == kSlots) shown = icon(5);
    else if (k > 2 && k > e) shown = icon(k == e + 1 ? 3 : 4);
    else shown = icon(empty ? 6 : std::size_t(type));
    window->ArsenalPlaceIcon(k - 1) = shown;
  }
}

void CharArmorsAndOther::AddNewEmptySlot(ItemTypes type) {
  auto& w = world();
  auto* window = screens::BuyEmptySlotsUIContext::I(w);
  if (type == ItemTypes::HORSE) {
    auto* stables = Stables();
    if (stables && stables->PurchasedPlaces() < kMaxStablePlaces) stables->AddNewHorsePlace();
    else if (window) window->SetPurchasablePlaceIconAnim(kMaxPlaces, int(type), this);
    // Redrawn after the purchase, so the icons are worked out from the new count.
    SetIconsInBuyPlacesUI(type);
    return;
  }
  if (!IsItemType(type)) return;
  TypeGear& g = Gear(type);
  // At kMaxPlaces the count stays as it is and only the window reacts. No price is taken here, so
  // payment is up to the caller.
  if (g.places < kMaxPlaces) {
    ++g.places;
    w.Prefs().SetInt(PlacesKey(type), g.places);
    // Outside the armoury there is nothing to redraw, since entering marks the rows afresh.
    if (auto* shelves = Shelves(); shelves && shelves->InsideArmory()) shelves->UpdateItemsPlaces();
    Tell({GearNews::What::PlaceBought, type, 0, 0, g.places});
  } else if (window) {
    window->SetPurchasablePlaceIconAnim(kMaxPlaces, int(type), this);
  }
  SetIconsInBuyPlacesUI(type);
}

// --- The preview of the equipped-items window ---

void CharArmorsAndOther::AllItemsPreview() {
  // Emptied first, so opening the preview twice does not list an item twice. The list must be
  // complete before the sharpening window is told.
  preview_.clear();
  for (ItemTypes type : kWornTypes)
    if (Gear(type).equippedNum != 0) preview_.push_back({type, Gear(type).equippedNum, Gear(type).equippedSharpness});
  previewOn_ = true;
  // The sharpening stone stands the copies before its cameras.
  if (auto* sharpen = screens::SharpenUIContext::I(world())) sharpen->AllItemsPreview();
}

void CharArmorsAndOther::AllItemsPreviewOff() {
  preview_.clear();
  previewOn_ = false;
  if (auto* sharpen = screens::SharpenUIContext::I(world())) sharpen->AllItemsPreviewOff();
}

// --- The HUD's panel and the equipped-items window ---

void CharArmorsAndOther::RefreshCurrentItemOfType(ItemTypes type) {
  if (!IsItemType(type)) return;
  // Remembered even when there is no HUD yet, so that MeetHud can fill the panel with this type
  // once one appears.
  panelType_ = type;
  auto& w = world();
  auto* hud = screens::MainUIContext::I(w);
  if (!hud) return;
  if (std::size_t(type) < _itemTypesIcons.size()) hud->CurrentItemSprite = _itemTypesIcons[std::size_t(type)];
  hud->CurrentItemStat = Tr(w, StatTerm(type)) + std::to_string(EquippedStat(type));
  hud->CurrentItemSharpness = "+" + std::to_string(Gear(type).equippedNum != 0 ? Gear(type).equippedSharpness : 0);
}

void CharArmorsAndOther::OpenCurrentItemsWindow() {
  auto& w = world();
  for (ItemTypes type : kWornTypes) {
    const std::string x = WindowWord(type);
    const TypeGear& g = Gear(type);
    const bool worn = g.equippedNum != 0;
    // A type that is not worn keeps whatever texts it had, and the two flags below tell the window
    // which state to show. Without a helmet, "NoHelmetText" is true and "IsHelmet" is false.
    if (worn) {
      core::screens::SetString(w, core::screens::kCurrentItemsUIContext, x + "Name",
                               Tr(w, ItemNameTerm(type, g.equippedNum)));
      core::screens::SetString(w, core::screens::kCurrentItemsUIContext, x + "Sharpness",
                               "+" + std::to_string(g.equippedSharpness));
      core::screens::SetString(w, core::screens::kCurrentItemsUIContext, x + "Attack",
                               Tr(w, StatTerm(type)) + " " + std::to_string(EquippedStat(type)));
    }
    core::screens::SetBool(w, core::screens::kCurrentItemsUIContext, "No" + x + "Text", !worn);
    core::screens::SetBool(w, core::screens::kCurrentItemsUIContext, "Is" + x, worn);
  }
  // Opened only after the values of all three types have been set.
  core::screens::Invoke(w, core::screens::kCurrentItemsUIContext, "OpenWindowCommand");
}

// --- Wearing ---

void CharArmorsAndOther::SetHaircut(int num) {
  _currentHairNum = num;
  world().Prefs().SetInt(kHaircutKey, num);
  looks_.SetHaircut(num);
}

void CharArmorsAndOther::Wear(ItemTypes type, int number, int sharpness) {
  switch (type) {
    case ItemTypes::WEAPON: return SetWeapon(number, sharpness);
    case ItemTypes::ARMOR: return SetArmor(number, sharpness);
    case ItemTypes::HELMET: return SetHelmet(number, sharpness);
    case ItemTypes::HORSE: return;
  }
}

void CharArmorsAndOther::WriteWorn(ItemTypes type) {
  auto& prefs = world().Prefs();
  // Saves what the gear holds now, so the setters have to change the gear before calling this.
  prefs.SetInt(EquippedNumKey(type), Gear(type).equippedNum);
  prefs.SetInt(EquippedSharpnessKey(type), Gear(type).equippedSharpness);
}

void CharArmorsAndOther::SetWeapon(int weaponNum, int sharpness) {
  TypeGear& g = Gear(ItemTypes::WEAPON);
  g.equippedNum = weaponNum;
  g.equippedSharpness = sharpness;
  WriteWorn(ItemTypes::WEAPON);
  looks_.SetWeapon(weaponNum, sharpness);
  // The tumblers are drawn from the looks' state, so they are synced only after the looks have
  // changed.
  SyncTumblers();
  RefreshCurrentItemOfType(ItemTypes::WEAPON);
}

void CharArmorsAndOther::SetArmor(int armorNum, int sharpness) {
  TypeGear& g = Gear(ItemTypes::ARMOR);
  g.equippedNum = armorNum;
  g.equippedSharpness = sharpness;
  WriteWorn(ItemTypes::ARMOR);
  looks_.SetArmor(armorNum);
  SyncTumblers();
  RefreshCurrentItemOfType(ItemTypes::ARMOR);
}

void CharArmorsAndOther::SetHelmet(int num, int sharpness) {
  TypeGear& g = Gear(ItemTypes::HELMET);
  g.equippedNum = num;
  g.equippedSharpness = sharpness;
  WriteWorn(ItemTypes::HELMET);
  looks_.SetHelmet(num);
  SyncTumblers();
  RefreshCurrentItemOfType(ItemTypes::HELMET);
}

// --- Shown or hidden ---

void CharArmorsAndOther::HideHelmet(bool justRemove) {
  // Hiding changes only the looks. The helmet stays worn and saved, and still counts in
  // GetDefenceValue; the same holds for armour and for the weapon's attack.
  looks_.HideHelmet(justRemove);
  SyncTumblers();
}
void CharArmorsAndOther::HideArmour(bool justRemove) {
  looks_.HideArmour(justRemove);
  SyncTumblers();
}
void CharArmorsAndOther::HideWeapon(bool justRemove) {
  looks_.HideWeapon(justRemove);
  SyncTumblers();
}
int CharArmorsAndOther::GetHelmetState() const { return looks_.GetHelmetState(); }
int CharArmorsAndOther::GetArmourState() const { return looks_.GetArmourState(); }
int CharArmorsAndOther::GetWeaponState() const { return looks_.GetWeaponState(); }

void CharArmorsAndOther::FullWarClothsOn() {
  looks_.FullWarClothsOn();
  SyncTumblers();
}

// Runs one of the looks' changes of clothes and then the steps they share, so that the tumblers
// and the inventory button follow each of them.
void CharArmorsAndOther::ChangeClothes(void (HeroLooks::*change)(), bool inventoryButton) {
  (looks_.*change)();
  SyncTumblers();
  // The equipped-items window has nothing to show while the clothes are off.
  if (auto* hud = screens::MainUIContext::I(world())) hud->IsInventoryButton = inventoryButton;
}

void CharArmorsAndOther::HideAllCloths() { ChangeClothes(&HeroLooks::HideAllCloths, false); }
void CharArmorsAndOther::UnhidePreviousCloths() { ChangeClothes(&HeroLooks::UnhidePreviousCloths, true); }
void CharArmorsAndOther::BathClothsOn() { ChangeClothes(&HeroLooks::BathClothsOn, false); }
void CharArmorsAndOther::BathClothsOff() { ChangeClothes(&HeroLooks::BathClothsOff, true); }

void CharArmorsAndOther::RandomHaircutBarber() {
  auto& w = world();
  const auto* levels = w.Instance<core::ILevelManager>();
  // Without a level manager the choice is made as for level 1.
  const int haircut = looks_.RandomHaircutBarber(levels ? levels->CurrentLevel() : 1, w.Rng());
  SyncTumblers();
  // A result of 0 or less is not kept, so the saved haircut stays the one he had.
  if (haircut > 0) {
    _currentHairNum = haircut;
    w.Prefs().SetInt(kHaircutKey, haircut);
  }
}

void CharArmorsAndOther::SyncTumblers() {
  auto& w = world();
  auto* hud = screens::MainUIContext::I(w);
  const auto* sprites = hud ? hud->AllSpritesNeeded.Get() : nullptr;
  // Before a HUD with sprites exists, fixed names stand in, so the window's values can be set at
  // any time.
  const std::string on = sprites ? sprites->TumblerOnIcon() : "tumblerOnIcon";
  const std::string off = sprites ? sprites->TumblerOffIcon() : "tumblerOffIcon";
  // State 2 shows the tumbler as off and every other state as on, for the weapon as for armour and
  // helmet below.
  core::screens::SetString(w, core::screens::kCurrentItemsUIContext, "WeaponTumblerSprite",
                           looks_.GetWeaponState() == 2 ? off : on);
  core::screens::SetString(w, core::screens::kCurrentItemsUIContext, "ArmourTumblerSprite",
                           looks_.GetArmourState() == 2 ? off : on);
  core::screens::SetString(w, core::screens::kCurrentItemsUIContext, "HelmetTumblerSprite",
                           looks_.GetHelmetState() == 2 ? off : on);
}

}  // namespace hero

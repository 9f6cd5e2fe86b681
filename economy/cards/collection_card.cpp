/*
 * Runs the collectible cards from chest or stall to the card rooms. A card is found and collected
 * by touch, bought, or laid out on a platform for viewing. Collecting and buying both go through
 * CardsManager, which stores one integer flag per card in the preferences and recounts its totals
 * from those flags. Crossing the rooms' doorway builds the display cards from the same flags, and
 * leaving removes them. Family type and zero-based number tie everything together: they select the
 * key, the platform and the template.
 */
#include "economy/cards/collection_card.h"

#include <stdexcept>

#include "core/saves/game_starter.h"
#include "core/sound/audio_manager.h"
#include "core/state/player_state_controller.h"
#include "core/zones/interact_tag.h"
#include "economy/all_sprites_needed.h"
#include "economy/build_places/build_object_place.h"
#include "economy/shops/items_shop.h"
#include "economy/shops/market_news.h"
#include "engine/input/input.h"
#include "engine/localisation/localisation.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/presentation/particles.h"
#include "engine/presentation/render.h"
#include "engine/storage.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/card_preview_ui_context.h"

namespace economy {

CASTLE_COMPONENT(CollectionCard);
CASTLE_COMPONENT(CardsManager);
CASTLE_COMPONENT(CardRoomsEntrance);
CASTLE_COMPONENT(CardsSpawner);

using engine::Vec3;

// Scans the family table and returns a pointer into it, or null for a type without a row. CardKey
// and GetTypeText turn that null into an empty string.
const CardFamily* FamilyOf(CardsTypes type) {
  for (const auto& f : kCardFamilies)
    if (f.type == type) return &f;
  return nullptr;
}

// The number is appended as it stands, zero-based: the first card of a family has its prefix
// followed by 0. An empty result means the type has no family, and callers must test for it before
// touching the preferences.
std::string CardKey(CardsTypes type, int n) {
  const CardFamily* f = FamilyOf(type);
  return f ? f->keyPrefix + std::to_string(n) : std::string();
}

// A stored 1 counts as collected. A missing key and the 0 that SpawnCards writes for a card not
// yet found both give false.
bool CardCollected(const engine::Preferences& prefs, CardsTypes type, int n) {
  const std::string key = CardKey(type, n);
  return !key.empty() && prefs.HasKey(key) && prefs.GetInt(key, 0) == 1;
}

namespace {

void PlayPurchaseParticle(engine::World& w, const Vec3& at) {
  if (const auto* icons = w.FindSystem<SharedIcons>()) icons->PlayPurchased(at);
}

void CardSound(engine::World& w) {
  if (auto* sound = core::AudioManager::I(w)) sound->CardCollected();
}

}  // namespace

// --- The card ---

void CollectionCard::Fields(engine::FieldList<CollectionCard>& f) {
  using C = CollectionCard;
  f("_cardType", &C::_cardType)("_serialNumber", &C::_serialNumber)("_rotateSpeedMin", &C::_rotateSpeedMin)(
      "_rotateSpeedMax", &C::_rotateSpeedMax)("_rotateSpeedPassive", &C::_rotateSpeedPassive)(
      "_lockedCardMat", &C::_lockedCardMat)("_cardName", &C::_cardName)("_cardDescription", &C::_cardDescription)(
      "_priceValue", &C::_priceValue)("_currencyType", &C::_currencyType)("_cardSprite", &C::_cardSprite)(
      "_spawnChestHeightSpeed", &C::_spawnChestHeightSpeed)("_spawnChestMoveSpeed", &C::_spawnChestMoveSpeed)(
      "_moveSpeedRange", &C::_moveSpeedRange)("_heightKoef", &C::_heightKoef)("_beanHeight", &C::_beanHeight)(
      "_ground", &C::_ground)("_triggerRadiusActive", &C::_triggerRadiusActive)(
      "_triggerRadiusPassive", &C::_triggerRadiusPassive);
}

// A new card starts as one to be picked up. SpawnCards then turns its cards into display pieces
// with SetPassiveState, and a stall's card is marked through SetSellState.
void CollectionCard::OnCreated() {
  throw_.SetVerticalSpeed(_spawnChestHeightSpeed);
  SetCollectableState();
}

// Also enables the sphere, so a card that lands after SpawnFromChest switched its collider off can
// be touched again. Without a sphere collider nothing happens.
void CollectionCard::SetTrigger(float radius) {
  if (auto* sphere = GetComponent<engine::SphereCollider>()) {
    sphere->radius = radius;
    sphere->SetEnabled(true);
  }
}

void CollectionCard::SetCollectableState() {
  _isCollected = false;
  _isOnSale = false;
  _activeState = ActiveState::ACTIVE_COLLECTABLE;
  _currentCollectingState = CollectingState::IDLE;
  SetTrigger(_triggerRadiusActive);
}

// Used for cards on display. A locked one gets the locked material and leaves _unlocked as it was,
// so OnTriggerEnter opens no preview for it; an unlocked one keeps its own material.
void CollectionCard::SetPassiveState(bool unlocked) {
  _activeState = ActiveState::PASSIVE_COLLECTED;
  SetTrigger(_triggerRadiusPassive);
  if (!unlocked) {
    SetMaterial(_lockedCardMat);
    return;
  }
  _isCollected = true;
  _isOnSale = false;
  UnlockCard();
}

// Leaves _activeState alone, so the card may still be ACTIVE_COLLECTABLE. It is _isOnSale that
// stops OnTriggerEnter from giving it away for a touch. The place and the shop position are kept
// for BuyThisCard, which reports the sale to the shop.
void CollectionCard::SetSellState(ItemBuyPlace& place, int shopPlace) {
  _shopPlace = shopPlace;
  _isCollected = false;
  _isOnSale = true;
  _itemBuyPlace = engine::Handle<ItemBuyPlace>(&place);
}

void CollectionCard::UnlockCard() {
  _unlocked = true;
  SetTrigger(_triggerRadiusPassive);
}

void CollectionCard::SetMaterial(const std::string& material) {
  if (auto* r = gameObject().GetComponentInChildren<engine::Renderer>()) r->SetMaterial(material);
}

void CollectionCard::SpawnFromChest(const engine::Transform& spawnPoint) {
  // Drawn here, not when made: a card laid out in a room or a stall never flies.
  _spawnChestMoveSpeed = hero::ChestThrow::DrawForwardSpeed(world().Rng(), _spawnChestMoveSpeed, _moveSpeedRange);
  // Off during the flight; SetCollectableState switches the sphere trigger on again at landing.
  if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(false);
  throw_.SetVerticalSpeed(_spawnChestHeightSpeed);
  throw_.Launch(world(), spawnPoint, _spawnChestHeightSpeed);
  _spawningFromChest = true;
}

// Advances the throw by one physics step while the card is in flight. The drawn forward speed from
// SpawnFromChest is part of the shape passed to each step.
void CollectionCard::OnPhysicsStep() {
  if (!_spawningFromChest) return;
  const hero::ChestThrow::Shape shape{_spawnChestHeightSpeed, _heightKoef, _spawnChestMoveSpeed, _beanHeight, _ground};
  const Vec3 move = throw_.Step(world(), transform().Position(), shape, float(world().Clock().physicsStep));
  // Tested after the step, because the step itself may end the flight. The move returned by that
  // last step is not applied: the card stays where it is and becomes collectable.
  if (!throw_.Flying()) {
    _spawningFromChest = false;
    SetCollectableState();
    return;
  }
  transform().Translate(move);
}

// Reacts to colliders with the interact tag once any flight is over. A collectable card not on
// sale is collected, an unlocked display card opens its preview, and the remaining combinations do
// nothing.
void CollectionCard::OnTriggerEnter(engine::Collider& other) {
  if (_spawningFromChest || !other.CompareTag(core::kInteractLayerTag)) return;
  if (_activeState == ActiveState::ACTIVE_COLLECTABLE && !_isOnSale) {
    // Collect sets this state first, so another contact before the object is gone can't collect
    // the card twice.
    if (_currentCollectingState == CollectingState::COLLECTING) return;
    Collect();
    return;
  }
  if (_activeState == ActiveState::PASSIVE_COLLECTED && _unlocked) {
    world().GetLog().Info("show card UI");
    if (auto* preview = screens::CardPreviewUIContext::I(world())) preview->SetValueAndOpen(PreviewValues(), false);
  }
}

// Unlocks the card, runs the callback of whoever handed it out, then announces it and destroys the
// object. The unlock precedes the HUD call because PreviewValues reads the progress text, which
// must already include this card.
void CollectionCard::Collect() {
  auto& w = world();
  _currentCollectingState = CollectingState::COLLECTING;
  CardSound(w);
  // The key and the owed piece struck off reach the disk together.
  {
    engine::SavePoint point(w.Files(), w.Prefs());
    if (auto* cards = CardsManager::Find(w)) cards->UnlockCardInCollection(_cardType, _serialNumber);
    if (whenTaken) {
      // Moved out and cleared before the call, so the callback runs at most once and may set
      // whenTaken anew without being overwritten.
      auto taken = std::move(whenTaken);
      whenTaken = nullptr;
      taken();
    }
  }
  MarketNews::Tell(w, "card collected: " + GetTypeText() + " (" + wonBy + ")");
  if (auto* hud = screens::MainUIContext::I(w)) hud->OpenCardUIAfterCollect(PreviewValues());
  PlayPurchaseParticle(w, transform().Position());
  w.Destroy(&gameObject());
}

// Pays, unlocks the card and clears the stall; true when the purchase went through. A card already
// being collected, a currency other than beans or gems, or a refused payment returns false and
// leaves the card on sale.
bool CollectionCard::BuyThisCard() {
  auto& w = world();
  if (_currentCollectingState == CollectingState::COLLECTING) return false;
  auto& purse = core::PlayerStateController::I(w);
  bool paid = false;
  {
    // Holds the payment, the card's key and the shop's record of the sale in one save, so that the
    // disk doesn't get a payment without its card or a sold card still on the stall.
    engine::SavePoint point(w.Files(), w.Prefs());
    if (_currencyType == core::CurrencyTypes::BEANS) paid = purse.BuyWithBeans(_priceValue);
    else if (_currencyType == core::CurrencyTypes::GEMS) paid = purse.BuyWithGems(_priceValue);
    if (!paid) return false;
    // Set after the payment succeeded; set earlier, a refused purchase would block every later
    // attempt.
    _currentCollectingState = CollectingState::COLLECTING;
    if (auto* cards = CardsManager::Find(w)) cards->UnlockCardInCollection(_cardType, _serialNumber);
    if (auto* place = _itemBuyPlace.Get()) {
      if (auto* shop = place->Shop()) shop->SaveBoughtItem(core::ItemType::CARD, _shopPlace);
      place->hasItem = false;
    }
  }
  CardSound(w);
  std::string stall = "a stall";
  // The name is read here, before the place is destroyed below. The handle is fetched again
  // because the earlier pointer was local to the save block.
  if (auto* place = _itemBuyPlace.Get(); place && place->Shop()) stall = place->Shop()->gameObject().Name();
  MarketNews::Tell(w, "card collected: " + GetTypeText() + " (bought at " + stall + " for " + std::to_string(_priceValue) +
                          " " + CurrencyWord(_currencyType) + ")");
  if (auto* hud = screens::MainUIContext::I(w)) hud->IsBuyButton = false;
  PlayPurchaseParticle(w, transform().Position());
  if (auto* place = _itemBuyPlace.Get()) w.Destroy(&place->gameObject());
  w.Destroy(&gameObject());
  return true;
}

std::string CollectionCard::GetCardName() const { return world().System<engine::Localisation>().Translate(_cardName); }

std::string CollectionCard::GetCardDescription() const {
  return world().System<engine::Localisation>().Translate(_cardDescription);
}

// The family's translated term and the card's number counted from 1: serial number 0 is shown as
// 1. Empty for a type without a family.
std::string CollectionCard::GetTypeText() const {
  const CardFamily* f = FamilyOf(_cardType);
  if (!f) return "";
  return world().System<engine::Localisation>().Translate(f->typeTerm) + " " + std::to_string(_serialNumber + 1);
}

// Gathers what the preview and the HUD show. Without a CardsManager the progress text is empty,
// and without SharedIcons the icon is.
screens::CardPreviewValues CollectionCard::PreviewValues() const {
  auto& w = world();
  auto* cards = CardsManager::Find(w);
  auto* icons = w.FindSystem<SharedIcons>();
  return {_cardSprite, GetTypeText(), GetCardName(), GetCardDescription(),
          cards ? cards->GetCollectedCardsProgress() : std::string(), icons ? icons->cardIcon : std::string()};
}

// --- The collection ---

void CardsManager::Fields(engine::FieldList<CardsManager>& f) {
  using M = CardsManager;
  f("_militaryAwards", &M::_militaryAwards)("_cardsPeople", &M::_cardsPeople)("_cardsDragons", &M::_cardsDragons)(
      "_cardsAdventure", &M::_cardsAdventure)("_cardsHeroes", &M::_cardsHeroes)(
      "_militaryAwardsPlatforms", &M::_militaryAwardsPlatforms)("_cardPlatformsPeople", &M::_cardPlatformsPeople)(
      "_cardPlatformsDragons", &M::_cardPlatformsDragons)("_cardPlatformsAdventure", &M::_cardPlatformsAdventure)(
      "_cardPlatformsHeroes", &M::_cardPlatformsHeroes)("_groundLayer", &M::_groundLayer)(
      "_numbersInCardsRooms", &M::_numbersInCardsRooms)("_raycarsDist", &M::_raycarsDist)("_heightVec", &M::_heightVec)(
      "_heightCorrectionVec", &M::_heightCorrectionVec)("_allCardsNumber", &M::_allCardsNumber);
}

// Null when the scene has no manager or it is already destroyed, so callers must check the result
// before use.
CardsManager* CardsManager::Find(engine::World& world) {
  auto* m = world.FindObjectOfType<CardsManager>(true);
  return m && !m->Destroyed() ? m : nullptr;
}

void CardsManager::OnCreated() { CountCollectedCards(); }

// Military awards leave the switch by break and get the list after it, which also serves as the
// fallback for a value outside the enumeration. Platforms and Laid follow the same pattern; a new
// family needs a case in all three.
const std::vector<engine::TemplateRef>& CardsManager::Templates(CardsTypes type) const {
  switch (type) {
    case CardsTypes::PEOPLE: return _cardsPeople;
    case CardsTypes::DRAGONS: return _cardsDragons;
    case CardsTypes::ADVENTURE: return _cardsAdventure;
    case CardsTypes::HEROES: return _cardsHeroes;
    case CardsTypes::MILITARY_AWARDS: break;
  }
  return _militaryAwards;
}

// Runs parallel to Templates: entry k of both lists and key number k belong to the same card, so
// reordering one list alone would show cards under the wrong flags.
const std::vector<engine::Handle<engine::GameObject>>& CardsManager::Platforms(CardsTypes type) const {
  switch (type) {
    case CardsTypes::PEOPLE: return _cardPlatformsPeople;
    case CardsTypes::DRAGONS: return _cardPlatformsDragons;
    case CardsTypes::ADVENTURE: return _cardPlatformsAdventure;
    case CardsTypes::HEROES: return _cardPlatformsHeroes;
    case CardsTypes::MILITARY_AWARDS: break;
  }
  return _militaryAwardsPlatforms;
}

std::vector<engine::Handle<CollectionCard>>& CardsManager::Laid(CardsTypes type) {
  switch (type) {
    case CardsTypes::PEOPLE: return _peopleCardsInCollection;
    case CardsTypes::DRAGONS: return _dragonsCardsInCollection;
    case CardsTypes::ADVENTURE: return _adventureCardsInCollection;
    case CardsTypes::HEROES: return _buyCardsInCollection;
    case CardsTypes::MILITARY_AWARDS: break;
  }
  return _militaryAwardsInCollection;
}

// The laid-out cards that still exist; handles whose card is gone or destroyed are skipped. The
// const_cast lets this const method reuse Laid, and the list is only read.
std::vector<CollectionCard*> CardsManager::LaidOut(CardsTypes type) const {
  std::vector<CollectionCard*> out;
  for (const auto& h : const_cast<CardsManager*>(this)->Laid(type))
    if (auto* c = h.Get(); c && !c->Destroyed()) out.push_back(c);
  return out;
}

// Finds where a card stands: a ray goes straight down from _heightVec above the platform's first
// child, or above the platform itself when it has none. _heightCorrectionVec is added whether or
// not the ray hit.
Vec3 CardsManager::GroundUnder(const engine::GameObject& platform) const {
  const engine::GameObject* top = platform.ChildCount() > 0 ? platform.Child(0) : &platform;
  const Vec3 from = top->transform.Position() + _heightVec;
  engine::RaycastHit hit;
  // Missing ground keeps the platform's own height rather than the world's origin.
  Vec3 at = top->transform.Position();
  if (world().System<engine::Physics>().Raycast(from, Vec3(0, -1, 0), &hit, _raycarsDist, _groundLayer,
                                                engine::QueryTriggers::Ignore))
    at = hit.point;
  return at + _heightCorrectionVec;
}

void CardsManager::SpawnCards() {
  auto& w = world();
  // Clears an earlier layout first, so calling this twice doesn't put two cards on one platform.
  RemoveCardsInCollection();
  for (const auto& family : kCardFamilies) {
    const auto& platforms = Platforms(family.type);
    const auto& templates = Templates(family.type);
    auto& laid = Laid(family.type);
    for (std::size_t k = 0; k < platforms.size(); ++k) {
      const std::string key = CardKey(family.type, int(k));
      // Done before the checks below, so a platform without an object or a template still gets its
      // key.
      if (!w.Prefs().HasKey(key)) w.Prefs().SetInt(key, 0);
      auto* platform = platforms[k].Get();
      if (!platform || k >= templates.size()) continue;
      engine::GameObject* made = nullptr;
      try {
        made = w.Instantiate(templates[k].name, GroundUnder(*platform));
      } catch (const engine::LoadError& e) {
        w.GetLog().Error(std::string("CardsManager: ") + e.what());
        // A template that fails to load costs its own platform the card; the others are still laid
        // out.
        continue;
      }
      auto* card = made ? made->GetComponent<CollectionCard>() : nullptr;
      if (!card) {
        // An object without a CollectionCard would not enter the laid list, and
        // RemoveCardsInCollection could not remove it later.
        if (made) w.Destroy(made);
        w.GetLog().Error("CardsManager: the card template [" + templates[k].name + "] has no CollectionCard");
        continue;
      }
      laid.emplace_back(card);
      card->SetPassiveState(w.Prefs().GetInt(key, 0) != 0);
    }
  }
  // Set even when some cards failed, so the doorway doesn't try again until the rooms have been
  // cleared.
  laidOut_ = true;
  CountCollectedCards();
}

// Destroys the display objects and drops their handles; the stored flags stay, so the next
// SpawnCards rebuilds the same rooms. Resetting laidOut_ is what lets the doorway do so.
void CardsManager::RemoveCardsInCollection() {
  for (auto type : {CardsTypes::PEOPLE, CardsTypes::DRAGONS, CardsTypes::ADVENTURE, CardsTypes::HEROES,
                    CardsTypes::MILITARY_AWARDS}) {
    for (auto* card : LaidOut(type)) world().Destroy(&card->gameObject());
    Laid(type).clear();
  }
  laidOut_ = false;
}

// Writes the flag and recounts. Unlocking a card twice changes no total, since the count comes
// from the flags and not from an increment. Cards already on display are not altered; the next
// SpawnCards reads the new flag. Collect and BuyThisCard call this inside their save point.
void CardsManager::UnlockCardInCollection(CardsTypes type, int num) {
  const std::string key = CardKey(type, num);
  if (key.empty()) return;
  world().Prefs().SetInt(key, 1);
  CountCollectedCards();
}

int CardsManager::Unlocked(CardsTypes type) const {
  switch (type) {
    case CardsTypes::PEOPLE: return _unlockedCardsPeopleNum;
    case CardsTypes::DRAGONS: return _unlockedCardsDragonsNum;
    case CardsTypes::ADVENTURE: return _unlockedCardsAdventureNum;
    case CardsTypes::HEROES: return _unlockedCardsHeroesNum;
    // Military awards have no tally, so they report 0 here and don't enter the overall progress.
    case CardsTypes::MILITARY_AWARDS: break;
  }
  return 0;
}

// Rebuilds the totals from the preferences, then refreshes the room labels. The number of
// platforms bounds each count, so a flag beyond a family's last platform is ignored. With flags 1,
// 0, 1 on three people platforms the count is 2 and the label reads "2/8".
void CardsManager::CountCollectedCards() {
  const auto& prefs = world().Prefs();
  const auto count = [&](CardsTypes type) {
    int n = 0;
    for (std::size_t k = 0; k < Platforms(type).size(); ++k) n += CardCollected(prefs, type, int(k));
    return n;
  };
  _unlockedCardsPeopleNum = count(CardsTypes::PEOPLE);
  _unlockedCardsDragonsNum = count(CardsTypes::DRAGONS);
  _unlockedCardsAdventureNum = count(CardsTypes::ADVENTURE);
  _unlockedCardsHeroesNum = count(CardsTypes::HEROES);
  _allUnlockedCards =
      _unlockedCardsPeopleNum + _unlockedCardsDragonsNum + _unlockedCardsAdventureNum + _unlockedCardsHeroesNum;
  // The rooms' counters: people, heroes, dragons, adventure.
  const std::pair<int, int> shown[] = {{_unlockedCardsPeopleNum, 8},
                                       {_unlockedCardsHeroesNum, 13},
                                       {_unlockedCardsDragonsNum, 13},
                                       {_unlockedCardsAdventureNum, 13}};
  // The second bound keeps the index inside the four entries of shown when the scene lists more
  // labels.
  for (std::size_t i = 0; i < _numbersInCardsRooms.size() && i < 4; ++i)
    if (auto* label = _numbersInCardsRooms[i].Get())
      label->SetText(std::to_string(shown[i].first) + "/" + std::to_string(shown[i].second));
}

// The total is the scene's _allCardsNumber, while the room labels take theirs from the literals in
// CountCollectedCards; a change in the number of cards concerns both.
std::string CardsManager::GetCollectedCardsProgress() const {
  return std::to_string(_allUnlockedCards) + "/" + std::to_string(_allCardsNumber);
}

// --- The rooms' doorway ---

void CardRoomsEntrance::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(core::kInteractLayerTag)) return;
  // Skipped while the rooms are laid out, since SpawnCards would destroy and rebuild every card on
  // a repeated entry.
  if (auto* cards = CardsManager::Find(world()); cards && !cards->RoomsLaidOut()) cards->SpawnCards();
}

void CardRoomsEntrance::OnTriggerExit(engine::Collider& other) {
  if (!other.CompareTag(core::kInteractLayerTag)) return;
  if (auto* cards = CardsManager::Find(world())) cards->RemoveCardsInCollection();
}

// --- The developer's aid ---

void CardsSpawner::OnFrame() {
  // A developer's key only: a player's game gives no free cards.
  auto* dev = core::DeveloperTestingMode::I(world());
  if (!dev || !dev->DevTestingMode) return;
  auto* input = world().FindSystem<engine::Input>();
  if (input && input->GetKeyDown("C")) SpawnCard();
}

CollectionCard* CardsSpawner::SpawnCard() {
  auto& w = world();
  auto* cards = CardsManager::Find(w);
  // Entry 1 of the heroes' templates is used below, so the list needs at least two.
  if (!cards || cards->Templates(CardsTypes::HEROES).size() < 2) return nullptr;
  const Vec3 at = transform().Position() + transform().Forward() * _offsetDist;
  engine::GameObject* made = nullptr;
  try {
    made = w.Instantiate(cards->Templates(CardsTypes::HEROES)[1].name, at);
  } catch (const engine::LoadError& e) {
    w.GetLog().Error(std::string("CardsSpawner: ") + e.what());
    return nullptr;
  }
  auto* card = made ? made->GetComponent<CollectionCard>() : nullptr;
  if (!card) return nullptr;
  // Collect puts this text in brackets in its news line, which tells such a card from one won in
  // play.
  card->wonBy = "developer";
  card->SetCollectableState();
  return card;
}

}  // namespace economy

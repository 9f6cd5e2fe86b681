/*
 * Puts goods on the market stalls, gives each a buy spot where the hero can stand, and carries out
 * the sale of food. SpawnItems first clears the stall, then makes goods and spots by the stall's
 * item type and keeps handles to both, through which RemoveAllItems takes them away again. A spot
 * offers the shared HUD button while the hero stands on it and keeps its look in step with the
 * purse, but takes no money: food pays for itself in BuyThisItem, then removes itself and its
 * spot. TapBuy drives the same button from a scripted input line, without the hero walking there.
 */
#include "economy/shops/items_shop.h"

#include <sstream>
#include <stdexcept>

#include "core/health/player_health_controller.h"
#include "core/sound/audio_manager.h"
#include "core/state/player_state_controller.h"
#include "core/zones/hud_buttons.h"
#include "core/zones/interact_tag.h"
#include "economy/all_sprites_needed.h"
#include "economy/build_places/build_object_place.h"
#include "economy/cards/collection_card.h"
#include "economy/shops/market_news.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/particles.h"
#include "engine/presentation/render.h"
#include "engine/storage.h"
#include "screens/hud/main_ui_context.h"

namespace economy {

CASTLE_COMPONENT(ItemsShop);
CASTLE_COMPONENT(ItemBuyPlace);
CASTLE_COMPONENT(FoodItem);
CASTLE_COMPONENT(ItemStats);

using engine::Vec3;

namespace {

/// Pays in beans or gems; the stalls take no other currency.
bool Pay(engine::World& w, core::CurrencyTypes type, int price) {
  // The purse's own answer is passed on, so a caller must hand nothing over on false.
  auto& purse = core::PlayerStateController::I(w);
  if (type == core::CurrencyTypes::BEANS) return purse.BuyWithBeans(price);
  if (type == core::CurrencyTypes::GEMS) return purse.BuyWithGems(price);
  return false;
}

// Asks without paying. The two currencies here must stay the same as in Pay, or the button would
// promise a sale that Pay refuses.
bool CanPay(engine::World& w, core::CurrencyTypes type, int price) {
  if (type != core::CurrencyTypes::BEANS && type != core::CurrencyTypes::GEMS) return false;
  return core::PlayerStateController::I(w).HaveEnoughCurrency(type, price);
}

void PlayPurchaseParticle(engine::World& w, const Vec3& at) {
  if (const auto* icons = w.FindSystem<SharedIcons>()) icons->PlayPurchased(at);
}

// Streaming drops trailing zeros, so 25.0 reads "25" and 12.5 reads "12.5", where std::to_string
// would give "25.000000".
std::string Number(float x) {
  std::ostringstream out;
  out << x;
  return out.str();
}

}  // namespace

// --- The buy spot ---

void ItemBuyPlace::FillValues(core::CurrencyTypes type, int price, engine::GameObject& good) {
  // Until this has run the spot ignores the hero, because hasItem gates both the trigger and the
  // frame check. The food and horse variants come through here too, so they open the spot the same
  // way.
  _type = type;
  _priceValue = price;
  _curItem = engine::Handle<engine::GameObject>(&good);
  hasItem = true;
}

void ItemBuyPlace::FillFoodValues(core::CurrencyTypes type, int price, engine::GameObject& good, float energy) {
  FillValues(type, price, good);
  _restoreValue = energy;
}

void ItemBuyPlace::FillHorseValues(core::CurrencyTypes type, int price, engine::GameObject& good,
                                   engine::Animator* board) {
  FillValues(type, price, good);
  _infoTextAnimator = engine::Handle<engine::Animator>(board);
}

void ItemBuyPlace::SetShop(ItemsShop& shop) { _itemsShop = engine::Handle<ItemsShop>(&shop); }

// Gives null for an unset handle and for a stall already marked destroyed, so callers need only
// one check.
ItemsShop* ItemBuyPlace::Shop() const {
  auto* s = _itemsShop.Get();
  return s && !s->Destroyed() ? s : nullptr;
}

// Answers whether the good can be bought now, which is more than the price: the good must still
// exist, be of a kind that is sold, and not be food that the hero's held energy would waste. Food
// for 5 beans is refused with 10 in the purse while the extra energy is ready.
bool ItemBuyPlace::HaveEnoughMoney() const {
  auto& w = world();
  auto* good = _curItem.Get();
  if (!good || good->Destroyed()) return false;
  const bool card = good->GetComponent<CollectionCard>() != nullptr;
  const bool food = good->GetComponent<FoodItem>() != nullptr;
  bool horse = false;
  // A good may carry several purchase components; one of the horse kind among them is enough.
  for (auto* p : good->GetComponents<screens::IHudPurchase>()) horse |= p->PurchaseKind() == screens::IHudPurchase::Kind::Horse;
  if (!card && !food && !horse) return false;
  // Mirrors the refusal in FoodItem::BuyThisItem, so the button does not look payable for a sale
  // that would be turned down. Change both together.
  if (food && !card && !horse && core::PlayerHealthController::Of(w).ReadyForExtraEnergy()) return false;
  return CanPay(w, _type, _priceValue);
}

void ItemBuyPlace::ShowButton() {
  auto& w = world();
  auto* hud = screens::MainUIContext::I(w);
  auto* good = _curItem.Get();
  if (!hud || !good) return;
  // Remembered so that OnFrame can tell when the answer has changed since the button was last
  // drawn.
  shownEnough_ = HaveEnoughMoney();
  hud->BuyButtonSetValues(*good, shownEnough_);
  if (auto* icons = w.FindSystem<SharedIcons>()) hud->BuyButtonIcon = icons->CurrencyIcon(_type);
  hud->BuyButtonNumber = _priceValue;
}

void ItemBuyPlace::OnTriggerEnter(engine::Collider& other) {
  // The heroInside_ test keeps a second tagged collider from playing the sound and offering the
  // button again.
  if (!hasItem || heroInside_ || !other.CompareTag(core::kInteractLayerTag)) return;
  auto& w = world();
  if (auto* sound = core::AudioManager::I(w)) sound->Interact1();
  heroInside_ = true;
  if (auto* marker = gameObject().Child(0)) marker->SetActive(true);
  auto* hud = screens::MainUIContext::I(w);
  if (hud && _type == core::CurrencyTypes::BEANS) hud->IsBeans = true;
  if (auto* board = _infoTextAnimator.Get()) board->SetTrigger("OpenTrigger");
  // The buy button is shared, so the spot registers a way to draw it instead of drawing it here;
  // another owner may hold it at the moment.
  core::HudButtonOwners::Of(w).Offer(core::kBuyButton, *this, {}, [this] { ShowButton(); });
}

void ItemBuyPlace::HideOwnButton() {
  auto& w = world();
  if (auto* board = _infoTextAnimator.Get()) board->SetTrigger("CloseTrigger");
  // Cleared here so that a later exit or the spot's destruction does not withdraw the button a
  // second time.
  heroInside_ = false;
  if (auto* marker = gameObject().Child(0)) marker->SetActive(false);
  if (auto* hud = screens::MainUIContext::I(w)) hud->IsBeans = false;
  core::HudButtonOwners::Of(w).Withdraw(core::kBuyButton, *this);
}

void ItemBuyPlace::OnTriggerExit(engine::Collider& other) {
  if (!heroInside_ || !other.CompareTag(core::kInteractLayerTag)) return;
  HideOwnButton();
}

void ItemBuyPlace::OnFrame() {
  // The purse can change while the hero stands here (a bean taken, a
  // purchase elsewhere): the button follows it.
  if (!heroInside_ || !hasItem) return;
  // Without this test a spot that does not hold the button would overwrite the values of the one
  // that does.
  if (core::HudButtonOwners::Of(world()).OwnerOf(core::kBuyButton) != this) return;
  // Redraws only when the answer flips: at a price of 10, going from 8 to 9 beans changes nothing,
  // going from 9 to 10 does.
  if (HaveEnoughMoney() != shownEnough_) ShowButton();
}

void ItemBuyPlace::OnDestroyed() {
  // The button goes with the good, also when the stall is cleared under the hero.
  if (!heroInside_) return;
  heroInside_ = false;
  auto& w = world();
  if (auto* hud = screens::MainUIContext::I(w)) hud->IsBeans = false;
  // The offered callback captures this spot, so the offer must not outlive it.
  core::HudButtonOwners::Of(w).Withdraw(core::kBuyButton, *this);
}

void ItemBuyPlace::HorseInfoAfterBuyOff() {
  if (auto* board = _infoTextAnimator.Get()) board->SetTrigger("CloseTrigger");
}

// --- Food ---

void FoodItem::SetBuyPlace(ItemBuyPlace& place, engine::GameObject* shopText) {
  _itemBuyPlace = engine::Handle<ItemBuyPlace>(&place);
  _shopEnergyValueText = engine::Handle<engine::GameObject>(shopText);
}

void FoodItem::OnFrame() {
  // Only the model child turns, so the food's own transform stays as placed. Scaling by the
  // frame's time keeps the speed the same at any frame rate.
  if (auto* model = gameObject().Child(0))
    model->transform.RotateYaw(_rotateSpeed * float(world().Clock().deltaTime));
}

// The order matters: refusals come first, then the payment, and only then the energy, the news and
// the removal. A return before the payment leaves the good on sale.
void FoodItem::BuyThisItem() {
  auto& w = world();
  auto& vitals = core::PlayerHealthController::Of(w);
  // While the extra energy is armed the energy is held: the food would be paid for nothing.
  if (vitals.ReadyForExtraEnergy()) {
    w.GetLog().Info("FoodItem: " + _name + " not sold while the energy is held full");
    return;
  }
  if (!Pay(w, _currencyType, _price)) return;
  if (auto* sound = core::AudioManager::I(w)) sound->SuccessSound();
  // Read before the energy is added, since the news tells both the old and the new level.
  const float before = vitals.Energy().Get();
  vitals.AddEnergy(_energyValue, false);
  std::string stall = "a stall";
  if (auto* place = _itemBuyPlace.Get()) {
    // Closes the spot at once, so neither its frame check nor TapBuy treats it as stocked any
    // more.
    place->hasItem = false;
    if (auto* shop = place->Shop()) stall = shop->gameObject().Name();
  }
  // The label belongs to the stall's place, not to the food, so destroying the food would leave it
  // showing.
  if (auto* label = _shopEnergyValueText.Get()) label->SetActive(false);
  if (auto* hud = screens::MainUIContext::I(w)) hud->IsBuyButton = false;
  MarketNews::Tell(w, "bought at " + stall + ": " + _name + " (" + std::to_string(_price) + " " +
                          CurrencyWord(_currencyType) + "), energy " + Number(before) + " to " +
                          Number(vitals.Energy().Get()));
  PlayPurchaseParticle(w, transform().Position());
  // If the hero still stands on the spot, its OnDestroyed withdraws the button. The food goes
  // last, after its position and name have been used.
  if (auto* place = _itemBuyPlace.Get()) w.Destroy(&place->gameObject());
  w.Destroy(&gameObject());
}

// --- The stall ---

std::string ItemsShop::SoldKey(core::ItemType type, int num) {
  return std::string("Sold") + core::ItemTypeName(type) + std::to_string(num);
}

// SpawnItems asks only whether the key exists, so the stored value does not matter: writing 0
// would not put the card back on sale.
void ItemsShop::SaveBoughtItem(core::ItemType type, int num) { world().Prefs().SetInt(SoldKey(type, num), 1); }

Vec3 ItemsShop::FindPointOnTerrain(const Vec3& position) {
  // The reach is counted from the raised start: with a start 5 above and a distance of 12, ground
  // down to 7 below the position is found. Triggers are ignored so that a zone is not taken for
  // ground.
  engine::RaycastHit hit;
  if (world().System<engine::Physics>().Raycast(position + _heightVec, Vec3(0, -1, 0), &hit, _raycastDist,
                                                _groundLayer, engine::QueryTriggers::Ignore))
    return hit.point;
  return position;  // no ground in reach: the place itself, not the world's origin
}

// Turns a template that fails to load into a log line and null, so one bad template costs its own
// place and not the whole stall.
engine::GameObject* ItemsShop::Make(const std::string& templ, const Vec3& at, const engine::Quat& rotation) {
  try {
    return world().Instantiate(templ, at, rotation);
  } catch (const engine::LoadError& e) {
    world().GetLog().Error(std::string("ItemsShop: ") + e.what());
    return nullptr;
  }
}

ItemBuyPlace* ItemsShop::MakeBuySpot(const Vec3& at) {
  auto* made = Make(_buyPlace.name, at, engine::Quat(1, 0, 0, 0));
  auto* spot = made ? made->GetComponent<ItemBuyPlace>() : nullptr;
  if (!spot) {
    // Nothing keeps a handle to this object yet, so it must be destroyed here or it would stay in
    // the world.
    if (made) world().Destroy(made);
    world().GetLog().Error("ItemsShop: the buy spot template [" + _buyPlace.name + "] has no ItemBuyPlace");
    return nullptr;
  }
  spot->SetShop(*this);
  return spot;
}

void ItemsShop::SpawnItems() {
  RemoveAllItems();  // never twice on the places
  switch (_itemType) {
    case core::ItemType::CARD:
      // Sold cards are skipped and the rest close up: with card 0 sold, card 1 stands on the first
      // place but keeps the number 1 for its sold key.
      for (std::size_t i = 0; i < Products.size(); ++i)
        if (!world().Prefs().HasKey(SoldKey(core::ItemType::CARD, int(i)))) SpawnPurchasableItem(Products[i], int(i));
      return;
    case core::ItemType::SNACK: SpawnRandomFoodItems(); return;
    case core::ItemType::MOUNTS: SpawnRandomHorsesItems(); return;
    default: return;
  }
}

void ItemsShop::SpawnPurchasableItem(const engine::TemplateRef& item, int num) {
  // Products beyond the number of places are left out.
  if (_occupiedBuySlots >= int(_itemPlaces.size())) return;
  auto* place = _itemPlaces[std::size_t(_occupiedBuySlots)].Get();
  if (!place) return;
  auto* made = Make(item.name, place->transform.Position(), engine::Quat(1, 0, 0, 0));
  auto* card = made ? made->GetComponent<CollectionCard>() : nullptr;
  if (!card) {
    if (made) world().Destroy(made);
    world().GetLog().Error("ItemsShop: the product [" + item.name + "] is no collection card");
    return;
  }
  auto* spot = MakeBuySpot(FindPointOnTerrain(place->transform.Position() + Vec3(0, 0, 1) * _buyPlaceDist));
  if (!spot) {
    // A card without a spot could not be bought, nor would RemoveAllItems find it.
    world().Destroy(made);
    return;
  }
  spot->FillValues(card->_currencyType, card->_priceValue, *made);
  spot->slot = _occupiedBuySlots;
  card->SetSellState(*spot, num);
  card->wonBy = "stall";
  _spawnedPurchaseItems.emplace_back(made);
  _spawnedBuyPlaces.emplace_back(spot);
  ++_occupiedBuySlots;
}

void ItemsShop::SpawnRandomFoodItems() {
  if (Products.empty()) return;
  const Vec3 forward = transform().Forward();
  for (std::size_t i = 0; i < _itemPlaces.size(); ++i) {
    auto* place = _itemPlaces[i].Get();
    if (!place) continue;
    // The draw indexes Products directly, so the upper bound has to be excluded: three products
    // need 0 to 2. Places draw independently, so the same food can stand on several.
    const int k = ShopDraws::Of(world()).Range(0, int(Products.size()));
    auto* made = Make(Products[std::size_t(k)].name, place->transform.Position(), engine::Quat(1, 0, 0, 0));
    auto* food = made ? made->GetComponent<FoodItem>() : nullptr;
    if (!food) {
      if (made) world().Destroy(made);
      world().GetLog().Error("ItemsShop: the product [" + Products[std::size_t(k)].name + "] is no food");
      continue;
    }
    engine::GameObject* label = place->Child(0);
    if (label) {
      if (auto* text = label->GetComponent<engine::Text3D>()) text->SetText(Number(food->GetEnergyValue()));
      label->SetActive(true);
    }
    auto* spot = MakeBuySpot(FindPointOnTerrain(place->transform.Position() + forward * _buyPlaceDist));
    if (!spot) {
      world().Destroy(made);
      continue;
    }
    spot->FillFoodValues(food->_currencyType, food->GetPrice(), *made, food->GetEnergyValue());
    // The slot is the place's index, so gaps keep their numbers: with only places 0 and 2 filled,
    // slot 1 is empty. Card slots instead count the cards set out.
    spot->slot = int(i);
    food->SetBuyPlace(*spot, label);
    _spawnedPurchaseItems.emplace_back(made);
    _spawnedBuyPlaces.emplace_back(spot);
  }
}

void ItemsShop::SpawnRandomHorsesItems() {
  // The horses come with the stables; until then the stall stands empty and says why, once.
  if (toldNoHorses_) return;
  toldNoHorses_ = true;
  world().GetLog().Info("ItemsShop: " + gameObject().Name() +
                        (Products.empty() && Products2ndType.empty() ? " has no horses to sell yet"
                                                                     : ": horses are not sold yet"));
}

void ItemsShop::RemoveAllItems() {
  auto& w = world();
  // Sold goods leave their handles in these lists, hence the test for what is already gone.
  for (auto& h : _spawnedPurchaseItems)
    if (auto* o = h.Get(); o && !o->Destroyed()) w.Destroy(o);
  for (auto& h : _spawnedBuyPlaces)
    if (auto* p = h.Get(); p && !p->Destroyed()) w.Destroy(&p->gameObject());
  _spawnedPurchaseItems.clear();
  _spawnedBuyPlaces.clear();
  // Cards take their place from this count, so the next filling starts again at the first place.
  _occupiedBuySlots = 0;
  // The energy labels are children of the places, which stay, so they have to be switched off
  // separately.
  if (_itemType == core::ItemType::SNACK)
    for (auto& h : _itemPlaces)
      if (auto* place = h.Get(); place && place->Child(0)) place->Child(0)->SetActive(false);
}

// Leaves out spots already sold or cleared. The pointers are for use at once; a later sale or
// clearing ends them.
std::vector<ItemBuyPlace*> ItemsShop::BuySpots() const {
  std::vector<ItemBuyPlace*> out;
  for (const auto& h : _spawnedBuyPlaces)
    if (auto* p = h.Get(); p && !p->Destroyed()) out.push_back(p);
  return out;
}

// --- The input line ---

std::string TapBuy(engine::World& world, const std::string& stall, int slot) {
  // Returns an empty string once the button has been tapped, otherwise the reason it was not. If
  // stalls share a name, the last one found is used.
  ItemsShop* shop = nullptr;
  for (auto* s : world.FindObjectsOfType<ItemsShop>())
    if (s->gameObject().Name() == stall && !s->Destroyed()) shop = s;
  auto* hud = screens::MainUIContext::I(world);
  if (!shop || !hud) {
    world.GetLog().Warning("input: no stall \"" + stall + "\"");
    return "buy: no stall " + stall;
  }
  ItemBuyPlace* spot = nullptr;
  for (auto* s : shop->BuySpots())
    if (s->slot == slot && s->hasItem && s->_curItem.Get()) spot = s;
  const std::string what = "buy: " + stall + " slot " + std::to_string(slot);
  if (!spot) return what + " is empty";
  // As the hero stepping onto the spot: its values on the HUD's button, then the tap.
  const bool enough = spot->HaveEnoughMoney();
  hud->BuyButtonSetValues(*spot->_curItem.Get(), enough);
  if (!enough) {
    // HaveEnoughMoney gives one answer for several causes, so the cause is looked up again to word
    // the refusal.
    const bool held =
        spot->_curItem.Get()->GetComponent<FoodItem>() && core::PlayerHealthController::Of(world).ReadyForExtraEnergy();
    return what + " refused (" +
           (held ? std::string("energy held full") : std::string("Not enough ") + CurrencyWord(spot->_type)) + ")";
  }
  hud->BuyButtonCommand();
  return "";
}

void AddShopScriptLines(engine::World& world) {
  auto& input = world.System<engine::Input>();
  engine::Input::ScriptLineKind line;
  line.keys = {"slot"};
  line.check = [](const engine::Json& l) {
    if (!l["shop"].is_string() || l["shop"].get<std::string>().empty())
      throw std::invalid_argument("\"shop\" expects a stall's name");
    // Refuses 2.5 and -1 when the line is checked; whether the stall has such a slot is found out
    // only when TapBuy runs.
    if (!l.contains("slot") || !l["slot"].is_number_integer() || l["slot"].get<int>() < 0)
      throw std::invalid_argument("\"shop\" expects a \"slot\" of 0 or more");
  };
  line.apply = [&world](const engine::Json& l) {
    // A successful tap is not reported here, as the food's sale tells its own news; only refusals
    // are passed on.
    const std::string told = TapBuy(world, l["shop"].get<std::string>(), l["slot"].get<int>());
    if (!told.empty()) MarketNews::Tell(world, told);
  };
  // Holds a shop line back while the world has no mode yet.
  line.ready = [&world] { return core::CurrentWorldMode(world) != core::WorldModes::NONE; };
  input.AddScriptLineKind("shop", std::move(line));
  world.System<MarketNews>();
}

}  // namespace economy

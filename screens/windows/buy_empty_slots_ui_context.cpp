/*
 * Sells one more equipment or stable place for gems. SetPurchasablePlaceIconAnim prepares the
 * sale: it stores the type and the equipment, prices the next place and sets its mark.
 * BuyNextItemSlotCommand relies on that state, charging the stored price and handing the stored
 * type to the equipment. Both outcomes are reported through ShowResult, and closing gives the HUD
 * back the buttons that apply.
 */
#include "screens/windows/buy_empty_slots_ui_context.h"

#include "core/sound/audio_manager.h"
#include "core/state/player_state_controller.h"
#include "engine/binding/registry.h"
#include "engine/localisation/localisation.h"
#include "engine/storage.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"

namespace screens {

CASTLE_CONTEXT(BuyEmptySlotsUIContext);

BuyEmptySlotsUIContext::BuyEmptySlotsUIContext(engine::World& world)
    : BaseWindowContext(world, kClassName, WindowKind::Immediate) {
  PublishInstance(this);
  AddCommand("BuyNextItemSlotCommand", &BuyEmptySlotsUIContext::BuyNextItemSlotCommand);
  AddCommand("CloseWindowUI", &BuyEmptySlotsUIContext::CloseWindowUI);
}

BuyEmptySlotsUIContext::~BuyEmptySlotsUIContext() {
  EndScreen();
  world().ClearInstance<BuyEmptySlotsUIContext>(this);
}

engine::Bound<std::string>& BuyEmptySlotsUIContext::ArsenalPlaceIcon(int index) {
  engine::Bound<std::string>* icons[kArsenalPlaces] = {
      &FirstArsenalPlaceIcon, &SecondArsenalPlaceIcon, &ThirdArsenalPlaceIcon,  &FourthArsenalPlaceIcon,
      &FifthArsenalPlaceIcon, &SixthArsenalPlaceIcon,  &SeventhArsenalPlaceIcon};
  // The index is used as it comes, so the caller keeps it within 0 to 6.
  return *icons[index];
}

engine::Bound<std::string>& BuyEmptySlotsUIContext::StablesPlaceIcon(int index) {
  engine::Bound<std::string>* icons[kStablesPlaces] = {&FirstStablesPlaceIcon, &SecondStablesPlaceIcon,
                                                        &ThirdStablesPlaceIcon, &FourthStablesPlaceIcon};
  // The caller keeps the index within 0 to 3 here, as this row is shorter than the armoury's.
  return *icons[index];
}

// One set of marks serves both variants: a stable place with index 1 lights
// SecondPlacePurchasable, just as an armoury place does.
engine::Bound<bool>& BuyEmptySlotsUIContext::PlacePurchasable(int index) {
  engine::Bound<bool>* marks[kArsenalPlaces] = {&FirstPlacePurchasable, &SecondPlacePurchasable, &ThirdPlacePurchasable,
                                                &FourthPlacePurchasable, &FifthPlacePurchasable,  &SixthPlacePurchasable,
                                                &SeventhPlacePurchasable};
  return *marks[index];
}

void BuyEmptySlotsUIContext::ClickButton() {
  if (auto* audio = core::AudioManager::I(world())) audio->ClickButton();
}

void BuyEmptySlotsUIContext::SetPurchasablePlaceIconAnim(int placeNum, int type, IArmouryPlaces* charArmors) {
  // Stored before GetCurPlacePrice runs, because the price rule is picked by this type.
  _currentSelectedType = type;
  // A null leaves the equipment handed over earlier in place.
  if (charArmors) _charArmorsController = charArmors;
  IsBuyButton = true;
  IsLastPlaceText = false;
  GetCurPlacePrice(placeNum);
  // Every mark is cleared first, so at most the one set below stays on.
  for (int i = 0; i < kArsenalPlaces; ++i) PlacePurchasable(i) = false;
  // The seventh place is never for sale: six is as good as none left.
  if (placeNum >= 0 && placeNum < kArsenalPlaces - 1) {
    PlacePurchasable(placeNum) = true;
    return;
  }
  HeaderText = world().System<engine::Localisation>().Translate(kAllBoughtTerm);
  IsBuyButton = false;
  // Full stables get the all-bought header alone.
  if (type != kHorse) IsLastPlaceText = true;
}

void BuyEmptySlotsUIContext::GetCurPlacePrice(int place) {
  if (_currentSelectedType == kHorse) {
    // Index 1 costs 10 * 1 + 20 = 30 gems. kNoPlaceLeft would come to 10, but the buy button is
    // off in that case.
    _curSlotPrice = 10 * place + 20;
  } else {
    switch (place) {
      case kNoPlaceLeft:
      case 0:
      case 1:
      case 2: _curSlotPrice = 15; break;
      case 3: _curSlotPrice = 25; break;
      case 4: _curSlotPrice = 35; break;
      case 5: _curSlotPrice = 45; break;
      // Index 6 ends up here and keeps the former price, which cannot be charged because the buy
      // button is off for it.
      default: break;
    }
  }
  SlotPriceText = std::to_string(_curSlotPrice);
}

void BuyEmptySlotsUIContext::ShowResult(const std::string& term, const engine::Colour& colour) {
  NotEnoughGemsText = world().System<engine::Localisation>().Translate(term);
  NotEnoughtGemsTextColor = colour;
  NotEnoughGemsPosition = _currentSelectedType == kHorse ? _notEnoughGemsStablesPos : _notEnoughGemsArmouryPos;
  // Off and on, so that the line's clip plays again for a second purchase.
  IsNotEnoughGems = false;
  IsNotEnoughGems = true;
}

void BuyEmptySlotsUIContext::BuyNextItemSlotCommand() {
  // The button is not there: nothing is for sale (every place bought, or the
  // window not shown), and gems must not go for a place that cannot come.
  if (!IsEnabled || !IsBuyButton) return;
  // Looked up only when no equipment was handed over or it has since gone. This comes before the
  // payment, so that a missing one costs the player nothing.
  if (!_charArmorsController) _charArmorsController = world().FindObjectOfType<IArmouryPlaces>();
  IArmouryPlaces* armors = _charArmorsController.Get();
  if (!armors) {
    world().GetLog().Warning("BuyEmptySlotsUIContext: no equipment to take the place; nothing is bought");
    return;
  }
  ClickButton();
  auto* audio = core::AudioManager::I(world());
  // The gems and the new place reach the disk together.
  engine::SavePoint savePoint(world().Files(), world().Prefs());
  // The place is added only when the payment went through. The save point declared above lives to
  // the end of the function and so spans both changes.
  if (core::PlayerStateController::I(world()).BuyWithGems(_curSlotPrice)) {
    if (audio) audio->SuccessSound();
    armors->AddNewEmptySlot(_currentSelectedType);
    ShowResult(_purchasedNewPlaceText, _purchasedNewPlaceColor);
  } else {
    if (audio) audio->FailureSound();
    ShowResult(_notEnoughtGemsText, _notEnoughtGemsColor);
  }
}

void BuyEmptySlotsUIContext::CloseWindowUI() {
  ClickButton();
  auto* hud = MainUIContext::I(world());
  if (_showBuyButtonAfterClose) {
    if (hud) hud->IsBuyButton = true;
    // The request holds for one close only; it is dropped even when there is no HUD to act on it.
    _showBuyButtonAfterClose = false;
  }
  // Reach is asked at the moment of closing, not remembered from the opening. Without equipment
  // the HUD's item buttons stay as they are.
  if (auto* armors = _charArmorsController.Get(); armors && armors->HasItemsInReach())
    if (hud) hud->IsItemInteractButtons = true;
  // Switched off so that an old result does not show at the next opening.
  IsNotEnoughGems = false;
  IsEnabled = false;
}

void BuyEmptySlotsUIContext::HideAtOnce() {
  // The buy button belonged to where the hero stood when the window opened;
  // a later close elsewhere must not bring it back.
  _showBuyButtonAfterClose = false;
  IsNotEnoughGems = false;
  BaseWindowContext::HideAtOnce();
}

}  // namespace screens

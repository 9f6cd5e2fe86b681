/*
 * Asks one of two questions, to sell something or to skip the mode, and acts on the answer.
 * SetMessageText stores the sale's price, currency and item type with its text, and SetWindowMode
 * picks the question and the text shown. The two may come in either order: while the skip question
 * is up a new sale text is only stored, and sale mode brings it back. Yes goes by the mode flags
 * and the stored sale, and either answer hides the window.
 */
#include "screens/windows/are_you_sure_ui_context.h"

#include "core/flow/main_game_controller.h"
#include "core/sound/audio_manager.h"
#include "core/state/game_enums.h"
#include "core/state/player_state_controller.h"
#include "engine/binding/registry.h"
#include "engine/localisation/localisation.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"

namespace screens {

CASTLE_CONTEXT(AreYouSureUIContext);

AreYouSureUIContext::AreYouSureUIContext(engine::World& world)
    : BaseWindowContext(world, kClassName, WindowKind::Immediate) {
  PublishInstance(this);
  AddCommand("YesButtonCommand", &AreYouSureUIContext::YesButtonCommand);
  AddCommand("NoButtonCommand", &AreYouSureUIContext::NoButtonCommand);
  AddCommand("SetWindowMode", &AreYouSureUIContext::SetWindowMode);
}

AreYouSureUIContext::~AreYouSureUIContext() {
  EndScreen();
  world().ClearInstance<AreYouSureUIContext>(this);
}

std::string AreYouSureUIContext::CurrencyWord(int currencyType) const {
  const char* term = nullptr;
  switch (static_cast<core::CurrencyTypes>(currencyType)) {
    case core::CurrencyTypes::GOLD: term = "gold"; break;
    case core::CurrencyTypes::BEANS: term = "beans"; break;
    case core::CurrencyTypes::GEMS: term = "gems"; break;
    case core::CurrencyTypes::MIRACLE_STONE: term = "miracle stones"; break;
    default: return {};
  }
  return world().System<engine::Localisation>().Translate(term);
}

void AreYouSureUIContext::SetMessageText(const std::string& text, int price, int currencyType, int itemType) {
  _priceValue = price;
  _currencyType = currencyType;
  _itemType = itemType;
  // A price of 50 in GOLD adds the number 50 and the translated word for gold; a currency without
  // a word leaves only the number.
  sellText_ = text + " <color=yellow>" + std::to_string(price) + " " + CurrencyWord(currencyType) + "</color> ?";
  if (!IsSkipModeWindow) MessageText = sellText_;
}

void AreYouSureUIContext::SetWindowMode(int mode) {
  // Looked up only while no seller is set, so one given by whoever prepared the sale is kept.
  if (!_charArmorsController) _charArmorsController = world().FindObjectOfType<IConfirmSeller>();
  // Even while shown: the flags and the text always tell the same question.
  IsSellWindow = mode == kSellMode;
  // A mode that is neither clears both flags and keeps the last text; Yes then only clicks and
  // hides the window.
  IsSkipModeWindow = mode == kSkipMode;
  if (mode == kSkipMode)
    MessageText = world().System<engine::Localisation>().Translate(kSkipQuestionTerm);
  else if (mode == kSellMode)
    MessageText = sellText_;
}

void AreYouSureUIContext::ClickButton() {
  if (auto* audio = core::AudioManager::I(world())) audio->ClickButton();
}

void AreYouSureUIContext::Pay() {
  // Zero and negative prices stop here, so a sale never takes currency away.
  if (_priceValue <= 0) return;
  auto& player = core::PlayerStateController::I(world());
  switch (static_cast<core::CurrencyTypes>(_currencyType)) {
    case core::CurrencyTypes::GOLD: player.AddCoins(_priceValue, true); break;
    case core::CurrencyTypes::BEANS: player.AddBeans(_priceValue, true); break;
    case core::CurrencyTypes::GEMS: player.AddGems(_priceValue, true); break;
    case core::CurrencyTypes::MIRACLE_STONE: player.AddMiracleStones(_priceValue, true); break;
    default:
      world().GetLog().Warning("AreYouSureUIContext: a sale in currency " + std::to_string(_currencyType) +
                               " pays nothing");
      break;
  }
}

void AreYouSureUIContext::ShowItemButtons() {
  if (auto* hud = MainUIContext::I(world())) hud->IsItemInteractButtons = true;
}

void AreYouSureUIContext::YesButtonCommand() {
  // A press that reaches a hidden window answers no question.
  if (!IsEnabled) return;
  ClickButton();
  if (IsSellWindow) {
    if (auto* audio = core::AudioManager::I(world())) audio->SuccessSound();
    Pay();
    if (auto* seller = _charArmorsController.Get()) {
      const bool horse = _itemType == kHorseType;
      if (horse)
        seller->SellInteractedHorse();
      else
        seller->RemoveCurrentItemFromArsenal(_itemType);
      // Asked after the removal, so the buttons return only if something is still in reach; a
      // horse sale asks about horses, any other about items.
      if (horse ? seller->HorsesInReach() : seller->ItemsInReach()) ShowItemButtons();
    }
  } else if (IsSkipModeWindow) {
    core::MainGameController::Of(world()).NextMode();
  }
  // Both commands return at once when IsEnabled is false, so after this a second press cannot pay
  // or skip again until the window is shown anew.
  IsEnabled = false;
}

void AreYouSureUIContext::NoButtonCommand() {
  if (!IsEnabled) return;
  ClickButton();
  if (auto* seller = _charArmorsController.Get())
    if (seller->ItemsInReach()) ShowItemButtons();
  IsEnabled = false;
}

}  // namespace screens

// The HUD's buttons: the commands its views invoke by name, the small
// notification, the buy button and the card preview that follows a card.

#include "core/bus/message_bus.h"
#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "core/sound/audio_manager.h"
#include "core/state/player_state_controller.h"
#include "core/zones/hud_buttons.h"
#include "defence/ballista/dragon_ballista_new.h"
#include "defence/shrines/heroes_controller.h"
#include "engine/localisation/localisation.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/army_management_widow_context.h"
#include "screens/windows/modes_info_ui_context.h"

namespace screens {

namespace {}  // namespace

// Ties the names the views invoke to the methods below. The string is what counts for a view:
// "CallHorseCommand" runs CallHorse and "GetQuestRewardCommand" runs GetQuestReward, so a method
// may be renamed freely while its string must stay as the views have it.
void MainUIContext::RegisterCommands() {
  AddCommand("RunButtonCommand", &MainUIContext::RunButtonCommand);
  AddCommand("EquipItemCommand", &MainUIContext::EquipItemCommand);
  AddCommand("SwitchItemCommand", &MainUIContext::SwitchItemCommand);
  AddCommand("CollectItemCommand", &MainUIContext::CollectItemCommand);
  AddCommand("SellButtonCommand", &MainUIContext::SellButtonCommand);
  AddCommand("WaterOnOffCommand", &MainUIContext::WaterOnOffCommand);
  AddCommand("OpenCurrentItemsWindowCommand", &MainUIContext::OpenCurrentItemsWindowCommand);
  AddCommand("HideAllItems", &MainUIContext::HideAllItems);
  AddCommand("RemoveHelmetCommand", &MainUIContext::RemoveHelmetCommand);
  AddCommand("RemoveWeaponCommand", &MainUIContext::RemoveWeaponCommand);
  AddCommand("RemoveArmourCommand", &MainUIContext::RemoveArmourCommand);
  AddCommand("BuyButtonCommand", &MainUIContext::BuyButtonCommand);
  AddCommand("BuildButtonCommand", &MainUIContext::BuildButtonCommand);
  AddCommand("OpenInfoWindowCommand", &MainUIContext::OpenInfoWindowCommand);
  AddCommand("TakeControlOfBallista", &MainUIContext::TakeControlOfBallista);
  AddCommand("ReleaseControlOfBallista", &MainUIContext::ReleaseControlOfBallista);
  AddCommand("CallHorseCommand", &MainUIContext::CallHorse);
  AddCommand("SendHorseCommand", &MainUIContext::SendHorseCommand);
  AddCommand("MountHorseCommand", &MainUIContext::MountHorseCommand);
  AddCommand("UnmountHorseCommand", &MainUIContext::UnmountHorseCommand);
  AddCommand("OpenQuestCommand", &MainUIContext::OpenQuestCommand);
  AddCommand("OpenCurrentQuestCommand", &MainUIContext::OpenCurrentQuestCommand);
  AddCommand("CloseNoQuestsDialogCommand", &MainUIContext::CloseNoQuestsDialogCommand);
  AddCommand("GetQuestRewardCommand", &MainUIContext::GetQuestReward);
  AddCommand("ToggleArmyStatsCommand", &MainUIContext::ToggleArmyStatsCommand);
  AddCommand("ArmyButtonCommand", &MainUIContext::ArmyButtonCommand);
  AddCommand("OpenModesInfoCommand", &MainUIContext::OpenModesInfoCommand);
}

void MainUIContext::OpenModesInfoCommand() {
  // The window plays its own click.
  if (auto* info = ModesInfoUIContext::I(world())) info->OpenWindowCommand();
  else world().GetLog().Warning("MainUIContext: no mode information window to open");
}

// Without an audio manager the press is silent and the calling command still goes on.
void MainUIContext::ClickButton() {
  if (auto* audio = core::AudioManager::I(world())) audio->ClickButton();
}

// --- Run, items, bath, equipment ---

void MainUIContext::RunButtonCommand() {
  ClickButton();
  // Cleared before the hero is looked for, so the highlight goes even when there is no hero to
  // read.
  IsRunButtonHighlight = false;
  // The hero is made before the HUD: found once when it did not tell it.
  if (!_CharacterController) _CharacterController = world().FindObjectOfType<IHudHero>();
  // The toggle is the hero's: it is read here and drawn, not changed.
  auto* hero = _CharacterController.Get();
  if (!hero) return;
  ShowRunToggle(hero->RunToggleOn());
}

// Draws one state of the run button and remembers it in runShown_, which FollowRunToggle compares
// with the hero's toggle. Running gives the passive background without overlay, not running the
// active one with it. Without the sprite set the background stays as it was, but the overlay still
// follows.
void MainUIContext::ShowRunToggle(bool running) {
  runShown_ = running;
  if (auto* sprites = AllSpritesNeeded.Get())
    RunButtonSprite = running ? sprites->RunButtonPassiveBG() : sprites->RunButtonActiveBG();
  IsRunButtonOverlay = !running;
}

// Keeps the button in step when the hero's toggle changes without a press. It loops without an end
// of its own and redraws when the toggle differs from runShown_, so an unchanged toggle costs one
// comparison a frame.
engine::Routine MainUIContext::FollowRunToggle() {
  // Looked for now and then while missing: the hero may come with a later scene.
  constexpr int kLookEvery = 30;  // frames
  for (int frame = 0;; ++frame) {
    co_await engine::NextFrame();
    // With frame counted from 0, a missing hero is looked for on passes 0, 30, 60 and so on; the
    // search over the world's objects is thus not repeated each frame. Once the handle is filled
    // the search is skipped.
    if (!_CharacterController && frame % kLookEvery == 0) _CharacterController = world().FindObjectOfType<IHudHero>();
    if (auto* hero = _CharacterController.Get(); hero && hero->RunToggleOn() != runShown_) ShowRunToggle(hero->RunToggleOn());
  }
}

// The sound does not depend on the item: it plays even when CurrentItem is empty, as in the two
// commands below.
void MainUIContext::EquipItemCommand() {
  if (auto* audio = core::AudioManager::I(world())) audio->EquipItem();
  if (auto* item = CurrentItem.Get()) item->EquipItem();
}

void MainUIContext::SwitchItemCommand() {
  if (auto* audio = core::AudioManager::I(world())) audio->EquipItem();
  if (auto* item = CurrentItem.Get()) item->Switch();
}

void MainUIContext::CollectItemCommand() {
  if (auto* audio = core::AudioManager::I(world())) audio->CollectItem();
  if (auto* item = CurrentItem.Get()) item->Collect();
}

// Sells nothing itself: it takes the item's buttons away and shows the confirmation window by
// setting its IsEnabled by name.
void MainUIContext::SellButtonCommand() {
  ClickButton();
  IsItemInteractButtons = false;
  core::screens::SetBool(world(), core::screens::kAreYouSureUIContext, "IsEnabled", true);
}

void MainUIContext::WaterOnOffCommand() {
  if (auto* audio = core::AudioManager::I(world())) audio->StoneMoveSound();
  if (auto* bath = BathController.Get()) bath->WaterOnOff();
}

void MainUIContext::OpenCurrentItemsWindowCommand() {
  if (auto* armors = CharArmors.Get()) armors->OpenCurrentItemsWindow();
}

void MainUIContext::HideAllItems() {
  ClickButton();
  auto* armors = CharArmors.Get();
  auto* sprites = AllSpritesNeeded.Get();
  // Switching off hides what is shown; switching on shows what was hidden.
  const int from = AllItemsOn ? IHudEquipment::kShown : IHudEquipment::kHidden;
  // The icon is that of the state after this press, while AllItemsOn still holds the one before
  // it.
  if (sprites)
    core::screens::SetString(world(), core::screens::kCurrentItemsUIContext, "AllItemsTumblerSprite",
                             AllItemsOn ? sprites->TumblerOffIcon() : sprites->TumblerOnIcon());
  // The same Hide calls serve both directions, so the state checks decide which pieces change.
  // With AllItemsOn true, a shown helmet and a hidden armour, the helmet alone is passed on;
  // without the check the armour would be called too.
  if (armors) {
    if (armors->GetHelmetState() == from) armors->HideHelmet(false);
    if (armors->GetArmourState() == from) armors->HideArmour(false);
    if (armors->GetWeaponState() == from) armors->HideWeapon(false);
  }
  // Flipped last, because the direction and the icon above are both chosen from the old value. It
  // flips even when there is no equipment to change.
  AllItemsOn = !AllItemsOn;
}

// Works on one piece and leaves AllItemsOn alone, so the next HideAllItems still goes in the
// direction it would have taken before.
void MainUIContext::RemoveHelmetCommand() {
  ClickButton();
  if (auto* armors = CharArmors.Get()) armors->HideHelmet(false);
}

void MainUIContext::RemoveWeaponCommand() {
  ClickButton();
  if (auto* armors = CharArmors.Get()) armors->HideWeapon(false);
}

void MainUIContext::RemoveArmourCommand() {
  ClickButton();
  if (auto* armors = CharArmors.Get()) armors->HideArmour(false);
}

// --- Buy button ---

void MainUIContext::BuyButtonSetValues(engine::GameObject& item, bool enoughMoney) {
  auto& texts = world().System<engine::Localisation>();
  // This flag is also the gate BuyButtonCommand checks, so the greyed look and the refusal cannot
  // disagree.
  IsBuyButtonInteractable = enoughMoney;
  BuyButtonText = texts.Translate(enoughMoney ? "Buy" : "Not enough");
  BuyButtonTextColor = enoughMoney ? kBuyTextColor : kNotEnoughTextColor;
  // Held as a handle because the item may be gone by the time the button is pressed; the press
  // checks for that.
  purchasableItem_ = engine::Handle<engine::GameObject>(&item);
}

// Buys the item last given to BuyButtonSetValues. The kinds are tried in a fixed order, card,
// food, horse, then shrine, and the first match ends the search, so one press makes at most one
// purchase attempt.
void MainUIContext::BuyButtonCommand() {
  // A button the purse cannot pay for is shown greyed and takes no press.
  if (!IsBuyButtonInteractable) {
    world().GetLog().Info("MainUIContext: buy pressed while it cannot be paid");
    return;
  }
  ClickButton();
  engine::GameObject* item = purchasableItem_.Get();
  if (!item || item->Destroyed()) return;
  if (auto* card = item->GetComponent<IHudCard>()) {
    // Only a card paid for is shown as collected.
    if (card->BuyThisCard()) OpenCardUIAfterCollect(card->PreviewValues());
    // Reached after a failed card purchase too: a card is never tried as another kind.
    return;
  }
  // The outer loop is over kinds, so food wins whatever the order of the components: an item
  // holding a horse purchase first and a food purchase second buys the food.
  for (auto kind : {IHudPurchase::Kind::Food, IHudPurchase::Kind::Horse})
    for (auto* purchase : item->GetComponents<IHudPurchase>())
      if (purchase->PurchaseKind() == kind) {
        purchase->BuyThisItem();
        return;
      }
  // A hero's shrine: its buy trigger answers the buy button.
  if (item->GetComponent<defence::HeroesBuyInteract>()) core::HudButtonOwners::Of(world()).Press(core::kBuyButton);
}

// A preview still waiting is dropped for the new one: two cards bought within kCardPreviewDelay
// give one preview, the second card's.
void MainUIContext::OpenCardUIAfterCollect(const CardPreviewValues& card) {
  StopRoutine(cardPreview_);
  cardPreview_ = StartRoutine(OpenCardUIAfterPause(card), "MainUIContext.OpenCardUIAfterPause");
}

// Takes the card by value, since the routine outlives the call that started it and a reference
// could dangle across the wait.
engine::Routine MainUIContext::OpenCardUIAfterPause(CardPreviewValues card) {
  co_await engine::Wait(kCardPreviewDelay);
  if (auto* preview = core::screens::FindAs<ICardPreview>(world(), core::screens::kCardPreviewUIContext))
    preview->SetValueAndOpen(card, true);
}

// --- Windows ---

void MainUIContext::BuildButtonCommand() {
  ClickButton();
  core::screens::Invoke(world(), core::screens::kBuildUIContext, "OpenWindowCommand");
}

void MainUIContext::OpenInfoWindowCommand() {
  core::screens::Invoke(world(), core::screens::kInfoUIContext, "OpenWindowCommand");
}

// --- Ballista ---

void MainUIContext::TakeControlOfBallista() {
  auto& owners = core::HudButtonOwners::Of(world());
  // Remembered before the press, so that the release goes to this owner even if the button has
  // changed hands since.
  ballista_ = engine::Handle<engine::Component>(owners.OwnerOf(core::kBallistaButton));
  owners.Press(core::kBallistaButton);
}

void MainUIContext::ReleaseControlOfBallista() {
  auto* c = ballista_.Get();
  // Destroyed is checked before the cast, and an owner of another type gives null; in both cases
  // the release does nothing.
  auto* ballista = c && !c->Destroyed() ? dynamic_cast<defence::DragonBallistaNew*>(c) : nullptr;
  if (ballista) ballista->ReleaseControlOfBallista();
}

// --- Horse ---

void MainUIContext::CallHorse() { core::MessageBus::Of(world()).DispatchCommand(::screens::CallHorseCommand()); }

void MainUIContext::SendHorseCommand() { core::MessageBus::Of(world()).DispatchCommand(SendHorseHomeCommand()); }

// Mounting and unmounting call the horse instance directly, unlike the two bus commands above, and
// do nothing while there is none.
void MainUIContext::MountHorseCommand() {
  if (auto* horse = world().Instance<IHudHorse>()) horse->Mount();
}

void MainUIContext::UnmountHorseCommand() {
  if (auto* horse = world().Instance<IHudHorse>()) horse->Unmount();
}

// --- Quests ---

void MainUIContext::OpenQuestCommand() {
  core::MessageBus::Of(world()).DispatchCommand(OpenQuestWindowCommand(QuestId.Get()));
}

void MainUIContext::OpenCurrentQuestCommand() {
  ClickButton();
  // Without an active quest the dialog takes the window's place and no command is sent; the flag
  // stays up until CloseNoQuestsDialogCommand.
  if (!core::PlayerStateController::I(world()).HasActiveQuest()) {
    IsNoQuestsDialog = true;
    return;
  }
  core::MessageBus::Of(world()).DispatchCommand(OpenQuestWindowCommand(std::string()));
}

void MainUIContext::CloseNoQuestsDialogCommand() {
  ClickButton();
  IsNoQuestsDialog = false;
}

void MainUIContext::GetQuestReward() { core::MessageBus::Of(world()).DispatchCommand(::screens::GetQuestRewardCommand()); }

// --- Small notification ---

void MainUIContext::ShowSmallNotificationWithTitle(bool withIcon, const std::string& title, const std::string& text,
                                                   const std::string& icon) {
  // The contents are written before the visible flag, so the notification does not come up with
  // the previous text.
  SmallNotificationTitle = title;
  SmallNotificationText = text;
  IsSmallNotificationWithIcon = withIcon;
  IsSmallNotificaionWitoutIcon = !withIcon;
  if (withIcon) SmallNotificationIcon = icon;
  IsSmallNotificationWithTitle = true;
  // The earlier timer must go first: left running, it would hide this notification too soon. With
  // a second one shown halfway through the first, the old timer would cut it to half of
  // kSmallNotificationSeconds.
  StopRoutine(smallNotification_);
  smallNotification_ =
      StartRoutine(HideAfter(IsSmallNotificationWithTitle, kSmallNotificationSeconds), "MainUIContext.SmallNotification");
}

// --- The army window ---

void MainUIContext::ArmyButtonCommand() {
  // The button is pressable only while it is shown.
  if (!IsArmyManagmentButton) return;
  auto* army = ArmyManagementWidowContext::I(world());
  if (!army) return;
  army->OpenWindow();
  army->OpenWindowPlus();
}

}  // namespace screens

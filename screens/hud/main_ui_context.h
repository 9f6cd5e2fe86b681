#pragma once
// The HUD: the always-present screen over the game. Its state side (the
// currency counters, the vitals bars, the army counters, the mode display)
// follows the player state, the health controller, the army roster and the
// day cycle while it is active; its buttons are switched by the world objects
// the hero walks up to and turn a press into a call on the object at hand.
//
// Lower layers reach it by class name ("MainUIContext.IsBuyButton") and
// through the four partner interfaces it implements; layers above screens
// call MainUIContext::I(world) directly.
//
// Counters tween from the value shown to the new amount; a change while one
// runs replaces it, so a counter always comes to rest on the latest amount.

#include <string>

#include "battle/partners.h"
#include "core/bus/handler.h"
#include "core/flow/screen_names.h"
#include "core/partners.h"
#include "core/state/game_enums.h"
#include "defence/army/army_messages.h"
#include "defence/partners.h"
#include "engine/handle.h"
#include "engine/presentation/render.h"
#include "screens/hud_messages.h"
#include "screens/partners.h"
#include "screens/screen_context.h"

namespace screens {

class MainUIContext final : public ScreenContext,
                            public core::IHudNotices,
                            public core::IHudEnergyBar,
                            public battle::IHeroHealthView,
                            public defence::IHudBuyButton,
                            public core::Handles<EnableMainUiCommand, ShowGetQuestBtnCommand, ShowGetQuestRewardBtnCommand,
                                                 ShowTalkToBtnCommand, NearLadderEvent, defence::ArmyUnitCreatedEvent,
                                                 defence::ArmyUnitDestroyedEvent> {
 public:
  static constexpr const char* kClassName = core::screens::kMainUIContext;
  /// A counter that shows itself hides again this long after its last change.
  static constexpr double kCounterShownSeconds = 5;
  /// The small notification stays this long after its last call.
  static constexpr double kSmallNotificationSeconds = 4.5;
  /// A collected card's preview opens this long after the purchase.
  static constexpr double kCardPreviewDelay = 0.8;
  /// The buy button's caption colours: enough money and too little.
  inline static const engine::Colour kBuyTextColor{0.7372549f, 0.7529412f, 0.7529412f, 0.84313726f};
  inline static const engine::Colour kNotEnoughTextColor{1.0f, 0.18431373f, 0.34509805f, 1.0f};
  /// The energy bar's tint with and without the energy monument.
  inline static const engine::Colour kMonumentEnergyColor{1, 1, 1, 1};
  inline static const engine::Colour kEnergyColor{0.28627452f, 0.6901961f, 1.0f, 1.0f};

  explicit MainUIContext(engine::World& world);
  ~MainUIContext() override;

  static MainUIContext* I(const engine::World& world) { return world.Instance<MainUIContext>(); }

  // --- State: counters, bars, army, mode, level ---
  engine::Bound<bool> IsEnabled{*this, "IsEnabled"};
  engine::Bound<int> Coins{*this, "Coins"};
  engine::Bound<int> Beans{*this, "Beans"};
  engine::Bound<int> Gems{*this, "Gems"};
  engine::Bound<int> MiracleStones{*this, "MiracleStones"};
  engine::Bound<int> Arrows{*this, "Arrows"};
  engine::Bound<bool> IsBeans{*this, "IsBeans"};
  engine::Bound<bool> IsArrows{*this, "IsArrows"};
  engine::Bound<bool> IsMiracleStones{*this, "IsMiracleStones"};
  engine::Bound<float> HealthLevel{*this, "HealthLevel"};
  engine::Bound<float> EnergyLevel{*this, "EnergyLevel"};
  engine::Bound<float> EnergyExtraLevel{*this, "EnergyExtraLevel"};
  /// "IsExtraEnergyBar" (the partner interface's getter and setter carry the name).
  engine::Bound<bool> ExtraEnergyBar{*this, "IsExtraEnergyBar"};
  engine::Bound<engine::Colour> EnergyBarColor{*this, "EnergyBarColor"};
  engine::Bound<bool> IsArmyDetails{*this, "IsArmyDetails"};
  engine::Bound<int> TotalCount{*this, "TotalCount"};
  engine::Bound<int> SwordsCount{*this, "SwordsCount"};
  engine::Bound<int> ArchersCount{*this, "ArchersCount"};
  engine::Bound<int> KnightsCount{*this, "KnightsCount"};
  engine::Bound<bool> IsCounters{*this, "IsCounters"};
  engine::Bound<float> ModeProgress{*this, "ModeProgress"};
  engine::Bound<std::string> ModeName{*this, "ModeName"};
  engine::Bound<engine::Colour> ModeColor{*this, "ModeColor"};
  engine::Bound<bool> IsModeProgress{*this, "IsModeProgress"};
  engine::Bound<bool> IsLevelUpGlow{*this, "IsLevelUpGlow"};
  engine::Bound<bool> IsLevelNumberHighlight{*this, "IsLevelNumberHighlight"};
  engine::Bound<float> CurLevelProgressNum{*this, "CurLevelProgressNum"};
  engine::Bound<int> CurLevelNum{*this, "CurLevelNum"};

  // --- Buttons, prompts and notifications (images are sprite names) ---
  engine::Bound<bool> JoystickActive{*this, "JoystickActive"};
  engine::Bound<bool> AttackButtonsActive{*this, "AttackButtonsActive"};
  engine::Bound<std::string> RunButtonSprite{*this, "RunButtonSprite"};
  engine::Bound<bool> IsRunButtonOverlay{*this, "IsRunButtonOverlay"};
  engine::Bound<std::string> RunButtonOverlaySprite{*this, "RunButtonOverlaySprite"};
  engine::Bound<bool> IsRunButtonHighlight{*this, "IsRunButtonHighlight"};
  engine::Bound<bool> IsNextModeButton{*this, "IsNextModeButton"};
  engine::Bound<bool> IsArmyManagmentButton{*this, "IsArmyManagmentButton"};
  engine::Bound<bool> IsQuestsButton{*this, "IsQuestsButton"};
  engine::Bound<bool> IsInventoryButton{*this, "IsInventoryButton"};
  engine::Bound<bool> IsBuildButton{*this, "IsBuildButton"};
  engine::Bound<std::string> BuildButtonName{*this, "BuildButtonName"};
  engine::Bound<bool> IsInfoButton{*this, "IsInfoButton"};
  engine::Bound<bool> IsLadderBtn{*this, "IsLadderBtn"};
  engine::Bound<bool> IsBallistaBtn{*this, "IsBallistaBtn"};
  engine::Bound<bool> IsWaterOnOffButton{*this, "IsWaterOnOffButton"};
  engine::Bound<std::string> WaterOnOffButtonText{*this, "WaterOnOffButtonText"};
  engine::Bound<bool> CanCallHorse{*this, "CanCallHorse"};
  engine::Bound<bool> CanSendAwayHorse{*this, "CanSendAwayHorse"};
  engine::Bound<bool> CanMountHorse{*this, "CanMountHorse"};
  engine::Bound<bool> CanUnmountHorse{*this, "CanUnmountHorse"};
  engine::Bound<bool> IsItemInteractButtons{*this, "IsItemInteractButtons"};
  engine::Bound<std::string> CollectItemName{*this, "CollectItemName"};
  engine::Bound<engine::Colour> CollectItemTextColor{*this, "CollectItemTextColor"};
  engine::Bound<std::string> CurrentItemStat{*this, "CurrentItemStat"};
  engine::Bound<std::string> CurrentItemSharpness{*this, "CurrentItemSharpness"};
  engine::Bound<std::string> CurrentItemSprite{*this, "CurrentItemSprite"};
  engine::Bound<bool> IsCollectItemButton{*this, "IsCollectItemButton"};
  engine::Bound<bool> IsSellItemButton{*this, "IsSellItemButton"};
  engine::Bound<bool> IsSwitchItemButton{*this, "IsSwitchItemButton"};
  engine::Bound<bool> IsInteractedItemName{*this, "IsInteractedItemName"};
  engine::Bound<bool> IsCurrentItemInfo{*this, "IsCurrentItemInfo"};
  engine::Bound<engine::Colour> CollectButtonOverlayColor{*this, "CollectButtonOverlayColor"};
  engine::Bound<bool> IsEquipButton{*this, "IsEquipButton"};
  engine::Bound<bool> IsSwitchCollectSellButtons{*this, "IsSwitchCollectSellButtons"};
  engine::Bound<std::string> SellValueText{*this, "SellValueText"};
  engine::Bound<std::string> SellCurrencyIcon{*this, "SellCurrencyIcon"};
  engine::Bound<bool> IsBuyButton{*this, "IsBuyButton"};
  engine::Bound<bool> IsBuyButtonInteractable{*this, "IsBuyButtonInteractable"};
  engine::Bound<bool> IsBuyButtonNotEnoughMoney{*this, "IsBuyButtonNotEnoughMoney"};
  engine::Bound<std::string> BuyButtonText{*this, "BuyButtonText"};
  engine::Bound<engine::Colour> BuyButtonTextColor{*this, "BuyButtonTextColor"};
  engine::Bound<int> BuyButtonNumber{*this, "BuyButtonNumber"};
  engine::Bound<std::string> BuyButtonIcon{*this, "BuyButtonIcon"};
  engine::Bound<std::string> QuestId{*this, "QuestId"};
  engine::Bound<bool> IsNoQuestsDialog{*this, "IsNoQuestsDialog"};
  engine::Bound<bool> IsGetQuestRewardBtn{*this, "IsGetQuestRewardBtn"};
  engine::Bound<bool> IsTalkToBtn{*this, "IsTalkToBtn"};
  engine::Bound<bool> IsSmallNotificationWithTitle{*this, "IsSmallNotificationWithTitle"};
  engine::Bound<std::string> SmallNotificationTitle{*this, "SmallNotificationTitle"};
  engine::Bound<std::string> SmallNotificationText{*this, "SmallNotificationText"};
  engine::Bound<std::string> SmallNotificationIcon{*this, "SmallNotificationIcon"};
  engine::Bound<bool> IsSmallNotificationWithIcon{*this, "IsSmallNotificationWithIcon"};
  engine::Bound<bool> IsSmallNotificaionWitoutIcon{*this, "IsSmallNotificaionWitoutIcon"};
  engine::Bound<bool> IsTutorialNotification{*this, "IsTutorialNotification"};
  engine::Bound<std::string> TutorialNotificationText{*this, "TutorialNotificationText"};
  engine::Bound<bool> IsTutorialArrowMode{*this, "IsTutorialArrowMode"};
  engine::Bound<bool> IsTutorialArrowArmy{*this, "IsTutorialArrowArmy"};
  engine::Bound<bool> IsTutorialArrowProgressUI{*this, "IsTutorialArrowProgressUI"};

  // --- Plain fields, set by the objects they name (held weakly) ---
  PartnerHandle<IHudEquipment> CharArmors;
  PartnerHandle<IHudItem> CurrentItem;
  PartnerHandle<IHudHorse> CurrentHorse;
  PartnerHandle<IHudBath> BathController;
  PartnerHandle<IHudSprites> AllSpritesNeeded;
  PartnerHandle<IHudHero> _CharacterController;
  /// The hero stands in a no-mount area.
  bool CantMount = false;
  /// The tumbler of HideAllItems: the worn pieces are shown.
  bool AllItemsOn = true;

  // --- State side ---
  /// Recounts the army counters from the roster (units in training do not count).
  void UpdateUnitCount();
  /// The mode's translated name and colour; other values change nothing.
  void SetMode(core::GameMode mode);
  /// Seconds a counter takes from one amount to another: a tenth of a second
  /// per unit, at most 1.
  static float GetCoinTweenDuration(int from, int to);

  void OnCoinsChanged(int amount);
  void OnBeansChanged(int amount);
  void OnGemsChanged(int amount);
  void OnMiracleStonesChanged(int amount);
  void OnArrowsChanged(int amount);
  void OnHealthChanged(float val);
  void OnEnergyChanged(float val);
  void OnEnergyExtraChanged(float val);
  /// A quest became active: the offer of one at hand goes.
  void OnQuestChanged(const std::string& id);

  // --- Operations of other subsystems ---
  void ShowSmallNotificationWithTitle(bool withIcon, const std::string& title, const std::string& text,
                                      const std::string& icon) override;
  void BuyButtonSetValues(engine::GameObject& item, bool enoughMoney) override;
  /// The card preview of a collected card, a moment later.
  void OpenCardUIAfterCollect(const CardPreviewValues& card);
  bool IsExtraEnergyBar() const override { return ExtraEnergyBar; }
  void SetExtraEnergyBar(bool shown) override { ExtraEnergyBar = shown; }
  void SetHealthLevel(float fraction) override { HealthLevel = fraction; }
  /// The object the buy button buys, or null.
  engine::GameObject* PurchasableItem() const { return purchasableItem_.Get(); }

  // --- Commands (the views' names are given where they register) ---
  void RunButtonCommand();
  void EquipItemCommand();
  void SwitchItemCommand();
  void CollectItemCommand();
  void SellButtonCommand();
  void WaterOnOffCommand();
  void OpenCurrentItemsWindowCommand();
  void HideAllItems();
  void RemoveHelmetCommand();
  void RemoveWeaponCommand();
  void RemoveArmourCommand();
  void BuyButtonCommand();
  void BuildButtonCommand();
  void OpenInfoWindowCommand();
  void TakeControlOfBallista();
  void ReleaseControlOfBallista();
  /// "CallHorseCommand" (named apart from the message it sends).
  void CallHorse();
  void SendHorseCommand();
  void MountHorseCommand();
  void UnmountHorseCommand();
  void OpenQuestCommand();
  void OpenCurrentQuestCommand();
  void CloseNoQuestsDialogCommand();
  /// "GetQuestRewardCommand" (named apart from the message it sends).
  void GetQuestReward();
  void ToggleArmyStatsCommand();
  /// The army button: the army management window opens (only while the button is shown).
  void ArmyButtonCommand();
  /// The mode display: the mode information window opens over the HUD.
  void OpenModesInfoCommand();

  // --- Bus ---
  void Handle(const EnableMainUiCommand& command) override;
  void Handle(const ShowGetQuestBtnCommand& command) override;
  void Handle(const ShowGetQuestRewardBtnCommand& command) override;
  void Handle(const ShowTalkToBtnCommand& command) override;
  void Handle(const NearLadderEvent& event) override;
  void Handle(const defence::ArmyUnitCreatedEvent& event) override;
  void Handle(const defence::ArmyUnitDestroyedEvent& event) override;

 protected:
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  /// A tweened counter and, for those that show themselves, its visibility
  /// and pending hide.
  struct Counter {
    engine::Bound<int>& value;
    engine::Bound<bool>* shown;
    engine::TweenHandle tween;
    engine::RoutineHandle hide;
  };
  void CounterChanged(Counter& counter, int amount);
  engine::Routine HideAfter(engine::Bound<bool>& shown, double seconds);
  engine::Routine OpenCardUIAfterPause(CardPreviewValues card);
  void RegisterCommands();
  void ClickButton();
  /// The run button's sprite and overlay for the hero's run toggle.
  void ShowRunToggle(bool running);
  /// The toggle also changes by the run key: the button follows it each frame.
  engine::Routine FollowRunToggle();

  Counter coins_{Coins, nullptr, {}, {}};
  Counter beans_{Beans, &IsBeans, {}, {}};
  Counter gems_{Gems, nullptr, {}, {}};
  Counter miracleStones_{MiracleStones, &IsMiracleStones, {}, {}};
  Counter arrows_{Arrows, &IsArrows, {}, {}};
  engine::RoutineHandle smallNotification_;
  engine::RoutineHandle cardPreview_;
  engine::Handle<engine::GameObject> purchasableItem_;
  engine::Handle<engine::Component> ballista_;  ///< The one taken, for its release.
  bool onBus_ = false;
  bool runShown_ = false;  ///< The run toggle the button shows.
};

}  // namespace screens

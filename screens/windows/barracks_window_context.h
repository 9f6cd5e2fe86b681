#pragma once
// The barracks window: the player picks a unit type and a post, sees the
// places of that post still free for the type, and buys; each paid trainee
// is a row whose bar fills on the device clock until the unit is made.
// During the first play it carries the tutorial's barracks part: arrows at
// the archer, the posts, the buy button and the close button, and its close
// starts the tutorial's wall step.
//
// Animated (the barracks' trigger zone OpenUIs opens it as the hero walks
// in and closes it as he walks out); its close button hides it at once.
// The world's single instance; the mode banner fills its lists once as play
// starts (InitValues), which also puts it on the bus for the training queue's
// news, handled open or closed, until the window goes.
//
// A purchase is asked of the army state controller directly: the window shows
// what the controller answered (paid and queued, or refused for coins), and
// the queue it left, so that a second quick tap already sees one place fewer.
// The free places count the queued trainees of the chosen post as the post
// counts its units: melee places are shared by swordsmen and knights,
// archers have their own, and the rest holds all three.

#include <array>
#include <memory>
#include <string>

#include "core/bus/handler.h"
#include "core/flow/screen_names.h"
#include "core/state/game_enums.h"
#include "defence/army/army_messages.h"
#include "defence/partners.h"
#include "engine/math.h"
#include "engine/observable.h"
#include "engine/presentation/render.h"
#include "screens/partners.h"
#include "screens/window_context.h"
#include "screens/windows/barracks_list_items.h"

namespace screens {

/// What one scripted purchase did, as the window showed it.
struct BarracksPurchaseNews {
  core::UnitType type = core::UnitType::Swordsmen;
  core::UnitLocation post = core::UnitLocation::Wall;
  int asked = 0;
  int bought = 0;
  std::string emptyPlaces;  ///< The free-places text after the taps ("3 / 10 empty places").
  std::string refusal;      ///< The window's message for the first tap that bought nothing; empty when all went through.
};

class BarracksWindowContext final : public BaseWindowContext,
                                    public IInitValues,
                                    public defence::IBarracksPlaceMarkers,
                                    public core::Handles<defence::UnitRequestCreatedEvent, defence::CreateArmyUnitCommand> {
 public:
  static constexpr const char* kClassName = core::screens::kBarracksWindowContext;
  static constexpr int kPlaceMarkers = 30;
  static constexpr double kRefreshPeriod = 0.5;  ///< Seconds between refreshes of the training rows.
  static constexpr const char* kNotEnoughCoinsTerm = "Not enough coins";
  static constexpr const char* kNoEmptyPlaceTerm = "No empty place";

  explicit BarracksWindowContext(engine::World& world);
  ~BarracksWindowContext() override;

  static BarracksWindowContext* I(const engine::World& world) { return world.Instance<BarracksWindowContext>(); }

  // --- Bound values ---
  engine::BoundList<UnitViewContext> UnitViewsList{*this, "UnitViewsList"};
  engine::BoundList<UnitLocationViewContext> UnitLocationList{*this, "UnitLocationList"};
  engine::BoundList<UnitProgressViewContext> UnitProgressList{*this, "UnitProgressList"};
  engine::Bound<int> UnitPrice{*this, "UnitPrice"};
  engine::Bound<std::string> UnitName{*this, "UnitName"};
  engine::Bound<int> CoinAmount{*this, "CoinAmount"};
  engine::Bound<std::string> EmptySpotsMsg{*this, "EmptySpotsMsg"};
  engine::Bound<bool> CanBuy{*this, "CanBuy"};
  engine::Bound<bool> IsUnitSelected{*this, "IsUnitSelected"};
  engine::Bound<bool> IsBuyButton{*this, "IsBuyButton"};
  engine::Bound<int> SelectedLocation{*this, "SelectedLocation"};
  engine::Bound<engine::Vec3> CastleLinesPosition{*this, "CastleLinesPosition"};
  engine::Bound<engine::Colour> PriceColor{*this, "PriceColor"};  ///< Not written by the window.
  engine::Bound<int> EmptySpots{*this, "EmptySpots"};
  engine::Bound<bool> NotEnoughCoins{*this, "NotEnoughCoins"};
  engine::Bound<bool> IsSelectTextAnimation{*this, "IsSelectTextAnimation"};
  engine::Bound<bool> IsSelectLocationTextAnim{*this, "IsSelectLocationTextAnim"};
  engine::Bound<bool> IsBuyButtonHighlighted{*this, "IsBuyButtonHighlighted"};
  engine::Bound<bool> IsEmptyPlaces{*this, "IsEmptyPlaces"};
  engine::Bound<bool> IsCloseButton{*this, "IsCloseButton"};
  engine::Bound<bool> IsTutorialArrowArcher{*this, "IsTutorialArrowArcher"};
  engine::Bound<bool> IsTutorialArrowLocation{*this, "IsTutorialArrowLocation"};
  engine::Bound<bool> IsTutorialArrowBuyButton{*this, "IsTutorialArrowBuyButton"};
  engine::Bound<bool> IsTutorialArrowClose{*this, "IsTutorialArrowClose"};
  engine::Bound<bool> IsSoldierPurchasedText{*this, "IsSoldierPurchasedText"};
  engine::Bound<std::string> SoldierPurchasedText{*this, "SoldierPurchasedText"};

  /// Place marker 1 to kPlaceMarkers ("Place<n>Color").
  engine::Bound<engine::Colour>& PlaceColor(int n) { return *places_.at(std::size_t(n - 1)); }

  // --- Fixed tables ---
  static const engine::Colour kEmptyPlaceColour;
  static const engine::Colour kFilledPlaceColour;
  static const engine::Vec3 kMeleeLinesPosition;
  static const engine::Vec3 kArcherLinesPosition;
  /// The training colour of a type ("#1297EE", "#579722", "#B032E3").
  static engine::Colour TrainingColour(core::UnitType type);
  /// The training row's background sprite of a type.
  static const char* TrainingIcon(core::UnitType type);

  /// The lists, once as play starts; also puts the window on the bus.
  void InitValues() override;
  /// Opens unless it is open already.
  void Open() { OpenWindow(); }

  // --- Commands ---
  /// Only while the buy button is shown and offered (CanBuy).
  void BuyCommand();
  /// The close button: hidden at once, the HUD back; during the tutorial's
  /// barracks part its wall step starts. Only while the button is shown.
  void CloseWindowCommand();
  void SoldierPurchasedTextOff() { IsSoldierPurchasedText = false; }

  // --- Item callbacks ---
  void OnUnitSelected(core::UnitType type);
  void OnLocationSelected(core::UnitLocation post);

  /// Markers 1..filled show as taken, the rest as free.
  void SetPositionsColors(int filledPositionsNum) override;
  void UpdateCoins(int amount) { CoinAmount = amount; }
  /// The post's places from the game data less the units and trainees there, of any type.
  int GetEmptySpots(core::UnitLocation post) const;

  void Handle(const defence::UnitRequestCreatedEvent& event) override;
  void Handle(const defence::CreateArmyUnitCommand& command) override;

  /// A purchase as the player taps it: the window opened when it is not
  /// (closed with its close button afterwards when the taps opened it or it
  /// was shown), the type, the post, then the buy button count times.
  BarracksPurchaseNews TapPurchase(core::UnitType type, core::UnitLocation post, int count);
  /// After each TapPurchase, for a reporter.
  engine::Event<const BarracksPurchaseNews&> purchased;

  core::UnitType ChosenType() const { return unitType_; }
  core::UnitLocation ChosenPost() const { return unitLocation_; }
  bool RefreshRunning() const { return IsRunning(refresh_); }

 protected:
  void OnOpeningStarted() override;
  void OnClosed() override;
  void OnDeactivate() override;

 private:
  void ClickButton();
  bool BarrackTutorialCompleted() const;
  /// The manager counts for the window's own choice.
  void TellManager();
  void UpdateEmptySpots();
  void CheckIfCanBuy();
  void UpdateUnitProgress();
  void RefreshRows();
  /// Rows whose trainee has left the queue (the unit was made) go.
  void RemoveMadeRows();
  void AddRow(core::UnitType type, std::int64_t spawnTime, const std::string& id);
  void UpdateProgressView(UnitProgressViewContext& row) const;
  engine::Routine RefreshRoutine();
  void Register();
  void Unregister();

  std::array<std::unique_ptr<engine::Bound<engine::Colour>>, kPlaceMarkers> places_;
  core::UnitType unitType_ = core::UnitType::Swordsmen;
  core::UnitLocation unitLocation_ = core::UnitLocation::Wall;
  engine::RoutineHandle refresh_;
  std::string firstWord_, secondWord_;
  bool registered_ = false;
};

}  // namespace screens

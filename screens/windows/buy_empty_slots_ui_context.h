#pragma once
// The extra-places window: one more armoury place of an item type, or one
// more stable place, bought with gems. It shows the places as a row of icons
// (seven in the armoury, four in the stables), marks the next purchasable
// one with its price, and says whether the purchase went through.
//
// The hero's equipment fills and opens it (the variant, the header, the
// icons) and hands itself over with the place to mark; a paid place goes
// back to it. Armoury places cost 15, 15, 15, 25, 35, 45 gems by the index
// of the next place (the armoury starts with two of each type), stable
// places 10 × index + 20 (the stables start with one).

#include <string>

#include "core/flow/screen_names.h"
#include "engine/math.h"
#include "engine/presentation/render.h"
#include "screens/partners.h"
#include "screens/window_context.h"

namespace screens {

class BuyEmptySlotsUIContext final : public BaseWindowContext {
 public:
  static constexpr const char* kClassName = core::screens::kBuyEmptySlotsUIContext;
  /// The item types, as the hero's equipment numbers them.
  static constexpr int kArmor = 0;
  static constexpr int kHelmet = 1;
  static constexpr int kWeapon = 2;
  static constexpr int kHorse = 3;
  /// Places shown in each row.
  static constexpr int kArsenalPlaces = 7;
  static constexpr int kStablesPlaces = 4;
  /// The next place's index when none is left.
  static constexpr int kNoPlaceLeft = -1;
  static constexpr const char* kAllBoughtTerm = "You have bought all available places.";

  explicit BuyEmptySlotsUIContext(engine::World& world);
  ~BuyEmptySlotsUIContext() override;

  static BuyEmptySlotsUIContext* I(const engine::World& world) { return world.Instance<BuyEmptySlotsUIContext>(); }

  // --- Bound values ---
  engine::Bound<bool> IsArmory{*this, "IsArmory"};
  engine::Bound<bool> IsStables{*this, "IsStables"};
  /// Sprite names of the armoury row, first to seventh.
  engine::Bound<std::string> FirstArsenalPlaceIcon{*this, "FirstArsenalPlaceIcon"};
  engine::Bound<std::string> SecondArsenalPlaceIcon{*this, "SecondArsenalPlaceIcon"};
  engine::Bound<std::string> ThirdArsenalPlaceIcon{*this, "ThirdArsenalPlaceIcon"};
  engine::Bound<std::string> FourthArsenalPlaceIcon{*this, "FourthArsenalPlaceIcon"};
  engine::Bound<std::string> FifthArsenalPlaceIcon{*this, "FifthArsenalPlaceIcon"};
  engine::Bound<std::string> SixthArsenalPlaceIcon{*this, "SixthArsenalPlaceIcon"};
  engine::Bound<std::string> SeventhArsenalPlaceIcon{*this, "SeventhArsenalPlaceIcon"};
  /// Sprite names of the stables row, first to fourth.
  engine::Bound<std::string> FirstStablesPlaceIcon{*this, "FirstStablesPlaceIcon"};
  engine::Bound<std::string> SecondStablesPlaceIcon{*this, "SecondStablesPlaceIcon"};
  engine::Bound<std::string> ThirdStablesPlaceIcon{*this, "ThirdStablesPlaceIcon"};
  engine::Bound<std::string> FourthStablesPlaceIcon{*this, "FourthStablesPlaceIcon"};
  /// The mark of the next purchasable place: at most one on, never the seventh.
  engine::Bound<bool> FirstPlacePurchasable{*this, "FirstPlacePurchasable"};
  engine::Bound<bool> SecondPlacePurchasable{*this, "SecondPlacePurchasable"};
  engine::Bound<bool> ThirdPlacePurchasable{*this, "ThirdPlacePurchasable"};
  engine::Bound<bool> FourthPlacePurchasable{*this, "FourthPlacePurchasable"};
  engine::Bound<bool> FifthPlacePurchasable{*this, "FifthPlacePurchasable"};
  engine::Bound<bool> SixthPlacePurchasable{*this, "SixthPlacePurchasable"};
  engine::Bound<bool> SeventhPlacePurchasable{*this, "SeventhPlacePurchasable"};
  engine::Bound<std::string> HeaderText{*this, "HeaderText"};
  engine::Bound<std::string> YourPlacesInArmouryText{*this, "YourPlacesInArmouryText"};
  engine::Bound<std::string> SlotPriceText{*this, "SlotPriceText"};
  engine::Bound<bool> IsBuyButton{*this, "IsBuyButton"};
  /// Every armoury place of the type is bought.
  engine::Bound<bool> IsLastPlaceText{*this, "IsLastPlaceText"};
  /// The result line is shown (for a success too; off and on again to restart it).
  engine::Bound<bool> IsNotEnoughGems{*this, "IsNotEnoughGems"};
  engine::Bound<std::string> NotEnoughGemsText{*this, "NotEnoughGemsText"};
  engine::Bound<engine::Colour> NotEnoughtGemsTextColor{*this, "NotEnoughtGemsTextColor"};
  engine::Bound<engine::Vec3> NotEnoughGemsPosition{*this, "NotEnoughGemsPosition"};

  /// The armoury row's icon, 0 the first (of kArsenalPlaces).
  engine::Bound<std::string>& ArsenalPlaceIcon(int index);
  /// The stables row's icon, 0 the first (of kStablesPlaces).
  engine::Bound<std::string>& StablesPlaceIcon(int index);
  /// The purchasable mark of a place, 0 the first (of kArsenalPlaces).
  engine::Bound<bool>& PlacePurchasable(int index);

  // --- Settings ---
  /// Where the result line stands in each variant.
  engine::Vec3 _notEnoughGemsArmouryPos{0, 220, 0};
  engine::Vec3 _notEnoughGemsStablesPos{0, -640, 0};
  /// Localisation terms of the result line.
  std::string _notEnoughtGemsText = "You don't have enough Gems";
  std::string _purchasedNewPlaceText = "You have purchased new place!";
  engine::Colour _notEnoughtGemsColor{1.0f, 59 / 255.0f, 25 / 255.0f, 1.0f};
  engine::Colour _purchasedNewPlaceColor{80 / 255.0f, 209 / 255.0f, 86 / 255.0f, 1.0f};

  /// Marks the next place (0-based; kNoPlaceLeft or 6 when none is left) of
  /// that type and keeps the equipment the bought place goes to. None left:
  /// the all-bought header, no buy button, and for the armoury the last-place
  /// text.
  void SetPurchasablePlaceIconAnim(int placeNum, int type, IArmouryPlaces* charArmors);
  /// The price of the next place for the type on show; writes it and its text.
  /// An armoury index above 5 keeps the price as it was.
  void GetCurPlacePrice(int place);
  /// Pays the price in gems; paid, the equipment adds the place. The result
  /// line says which. Only while the window and its buy button are shown.
  void BuyNextItemSlotCommand();
  /// Click; the HUD's buy button back when asked, its item buttons back when
  /// items are in reach; the result line off; hidden.
  void CloseWindowUI();
  /// The sweep hides it at once; a buy button to come back is forgotten.
  void HideAtOnce() override;

  /// The HUD's buy button is to be shown again when the window closes (the
  /// equipment hid it for a horse purchase with the stables full).
  void SetShowBuyButtonAfterClose(bool show) { _showBuyButtonAfterClose = show; }
  bool ShowBuyButtonAfterClose() const { return _showBuyButtonAfterClose; }
  int CurSlotPrice() const { return _curSlotPrice; }
  int CurrentSelectedType() const { return _currentSelectedType; }
  IArmouryPlaces* CharArmorsController() const { return _charArmorsController.Get(); }

 private:
  void ClickButton();
  void ShowResult(const std::string& term, const engine::Colour& colour);

  int _curSlotPrice = 0;
  bool _showBuyButtonAfterClose = false;
  int _currentSelectedType = kArmor;
  PartnerHandle<IArmouryPlaces> _charArmorsController;
};

}  // namespace screens

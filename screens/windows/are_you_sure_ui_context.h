#pragma once
// The confirmation window: "sell this for ...?" for the item or horse in
// reach, or "skip this mode?" from the mode info. Yes acts on the question
// shown: a sale pays the player in the price's currency and lets the item
// (or horse) go; a skip moves the day cycle on (peace ends at once,
// preparation only after its first 20 s). No changes nothing.
//
// The question may change while the window is up (the mode info asks for
// the skip while a sale question is shown): the mode and its text switch
// together, so Yes never does what the player no longer reads.

#include <string>

#include "core/flow/screen_names.h"
#include "screens/partners.h"
#include "screens/window_context.h"

namespace screens {

class AreYouSureUIContext final : public BaseWindowContext {
 public:
  static constexpr const char* kClassName = core::screens::kAreYouSureUIContext;
  /// Window modes.
  static constexpr int kSellMode = 0;
  static constexpr int kSkipMode = 1;
  /// The item type that names a horse rather than an item.
  static constexpr int kHorseType = 3;
  /// The term of the skip question.
  static constexpr const char* kSkipQuestionTerm = "Skip this mode?";

  explicit AreYouSureUIContext(engine::World& world);
  ~AreYouSureUIContext() override;

  static AreYouSureUIContext* I(const engine::World& world) { return world.Instance<AreYouSureUIContext>(); }

  engine::Bound<std::string> MessageText{*this, "MessageText"};
  engine::Bound<bool> IsSellWindow{*this, "IsSellWindow"};
  engine::Bound<bool> IsSkipModeWindow{*this, "IsSkipModeWindow"};

  /// The hero's equipment: set by whoever prepares a sale, else found on the
  /// hero when a mode is set. Absent: the sale still pays, nothing is removed.
  PartnerHandle<IConfirmSeller> _charArmorsController;

  /// The sale question: text, then the price and its currency word in yellow.
  void SetMessageText(const std::string& text, int price, int currencyType, int itemType);
  /// 0 sale, 1 skip, other values neither.
  void SetWindowMode(int mode);
  void YesButtonCommand();
  void NoButtonCommand();

  int Price() const { return _priceValue; }
  int CurrencyType() const { return _currencyType; }
  int ItemType() const { return _itemType; }

  /// The translated word of a currency ("gold", "beans", "gems", "miracle stones"); empty for others.
  std::string CurrencyWord(int currencyType) const;

 private:
  void ClickButton();
  void Pay();
  void ShowItemButtons();

  int _priceValue = 0;
  int _currencyType = 0;
  int _itemType = 0;
  std::string sellText_;  ///< The sale question, kept while the skip question is shown.
};

}  // namespace screens

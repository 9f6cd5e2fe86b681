#pragma once
// The miracle-stone shop: three fixed packs of stones, the smallest for
// beans, the two larger for gems. While it is open its counters follow the
// bank, counting to each new value.
//
// An immediate window. It follows the bank from its opening to its closing,
// once however often it is opened; the mode switch's sweep only hides it.

#include <array>
#include <string>

#include "core/flow/screen_names.h"
#include "engine/observable.h"
#include "screens/window_context.h"

namespace screens {

/// What castle tells of the shop: "miracle stones: pack 2 bought, 10 for 80 gems".
class ItemWindowsNews final : public engine::WorldSystem {
 public:
  explicit ItemWindowsNews(engine::World&) {}
  engine::Event<const std::string&> told;
};

class MiracleStonesUIContext final : public BaseWindowContext {
 public:
  static constexpr const char* kClassName = core::screens::kMiracleStonesUIContext;
  static constexpr const char* kNotEnoughBeansText = "You don't have enough Beans";
  static constexpr const char* kNotEnoughGemsText = "You don't have enough Gems";

  explicit MiracleStonesUIContext(engine::World& world);
  ~MiracleStonesUIContext() override;

  static MiracleStonesUIContext* I(const engine::World& world) { return world.Instance<MiracleStonesUIContext>(); }

  std::array<int, 3> _miracleStonesPacksNums{1, 10, 50};
  std::array<int, 3> _miracleStonesPacksPrices{50, 80, 350};

  engine::Bound<int> GemsNumber{*this, "GemsNumber"};
  engine::Bound<int> MiracleStonesNumber{*this, "MiracleStonesNumber"};
  engine::Bound<int> PackNum1{*this, "PackNum1"}, PackNum2{*this, "PackNum2"}, PackNum3{*this, "PackNum3"};
  engine::Bound<int> PackPrice1{*this, "PackPrice1"}, PackPrice2{*this, "PackPrice2"}, PackPrice3{*this, "PackPrice3"};
  engine::Bound<bool> IsDefaultInfoText{*this, "IsDefaultInfoText"};
  engine::Bound<bool> IsNotEnoughGemsText{*this, "IsNotEnoughGemsText"};
  engine::Bound<std::string> NotEnoughtCurrencyText{*this, "NotEnoughtCurrencyText"};
  engine::Bound<bool> IsHighlight1{*this, "IsHighlight1"}, IsHighlight2{*this, "IsHighlight2"},
      IsHighlight3{*this, "IsHighlight3"};

  void OpenWindowCommand();
  void CloseWindowCommand();
  void RestartDefaultTextCommand();
  /// Pack 0 to 2; any other number is refused.
  void BuyMiracleStonesCommand(int num);

  /// Following the bank now (between an opening and its closing).
  bool FollowsBank() const { return following_; }

 protected:
  void OnDeactivate() override;

 private:
  void SetValues();
  void Follow();
  void Unfollow();
  void CountTo(engine::Bound<int>& shown, engine::TweenHandle& tween, int amount);
  void Flash(engine::Bound<bool>& flag);

  bool following_ = false;
  engine::Subscription gems_, stones_;
  engine::TweenHandle gemsTween_, stonesTween_;
};

}  // namespace screens

#pragma once
// The build place window: what the place the hero stands on would build,
// its description, its price in its currency and whether the player can
// pay, while the place shows its preview. Building and closing are the
// place's (economy's BuildObjectPlace, through IBuildPlace).
//
// An immediate window: its commands only show and hide it.

#include <string>

#include "core/flow/screen_names.h"
#include "core/state/game_enums.h"
#include "engine/handle.h"
#include "screens/window_context.h"

namespace engine {
class Component;
}

namespace screens {

/// A build place as the window sees it.
class IBuildPlace {
 public:
  virtual const std::string& TitleTerm() const = 0;
  virtual const std::string& DescriptionTerm() const = 0;
  virtual core::CurrencyTypes PriceCurrency() const = 0;
  virtual int PriceAmount() const = 0;
  /// The place's component, which the window keeps by handle.
  virtual engine::Component& AsComponent() = 0;
  virtual void ShowPreview() = 0;
  virtual void ClosePreview() = 0;
  virtual void PurchaseItem() = 0;

 protected:
  ~IBuildPlace() = default;
};

class BuildUIContext final : public BaseWindowContext {
 public:
  static constexpr const char* kClassName = core::screens::kBuildUIContext;
  /// The currencies' icons, by currency number.
  static constexpr const char* kCurrencyIcons[] = {"CoinIcon", "BeanIcon", "GemIcon", "MiracleStoneIcon"};

  explicit BuildUIContext(engine::World& world);
  ~BuildUIContext() override;

  static BuildUIContext* I(const engine::World& world) { return world.Instance<BuildUIContext>(); }

  engine::Bound<std::string> TitleText{*this, "TitleText"};
  engine::Bound<std::string> DescriptionText{*this, "DescriptionText"};
  engine::Bound<std::string> CurrencyIcon{*this, "CurrencyIcon"};  ///< Sprite name.
  engine::Bound<int> Price{*this, "Price"};
  engine::Bound<bool> IsEnoughCurrency{*this, "IsEnoughCurrency"};
  engine::Bound<bool> NotEnoughCurrency{*this, "NotEnoughCurrency"};

  /// The hero stepped onto the place: its texts, price and whether he can pay, as they are now.
  void SetCurrentBuildPlace(IBuildPlace& place);
  /// The last place the hero stepped onto, while it exists.
  IBuildPlace* CurrentBuildPlace() const;

  void OpenWindowCommand();
  void BuildButtonCommand();
  void CloseWindowCommand();

 private:
  void ClickButton();

  engine::Handle<engine::Component> place_;
};

}  // namespace screens

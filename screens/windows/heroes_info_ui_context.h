#pragma once
// A hero's info card, shown while the hero stands at a hero shrine's info
// zone: the hero's title, a quote, a biography, the age and the years of
// service. Only the old captain (hero 0) has a card; another number shows
// whatever the card held before. Each opening draws one of the captain's
// eight quotes from the world's seeded source.

#include <string>

#include "core/flow/screen_names.h"
#include "screens/window_context.h"

namespace screens {

class HeroesInfoUIContext final : public BaseWindowContext {
 public:
  static constexpr const char* kClassName = core::screens::kHeroesInfoUIContext;
  static constexpr int kCaptain = 0;
  /// The captain's quotes: "OldCapQuote1" to "OldCapQuote8".
  static constexpr int kCaptainQuotes = 8;

  explicit HeroesInfoUIContext(engine::World& world);
  ~HeroesInfoUIContext() override;

  static HeroesInfoUIContext* I(const engine::World& world) { return world.Instance<HeroesInfoUIContext>(); }

  engine::Bound<std::string> Title{*this, "Title"};
  engine::Bound<std::string> QuoteText{*this, "QuoteText"};
  engine::Bound<std::string> BiographyText{*this, "BiographyText"};
  engine::Bound<int> AgeText{*this, "AgeText"};
  engine::Bound<int> YearsOfServiceText{*this, "YearsOfServiceText"};

  // The captain's card.
  std::string _captainBiographyTerm = "Captain Biography";
  int _captainAge = 53;
  int _captainYearsOfService = 38;

  /// The shrine's info zone was entered: the card of that hero, shown.
  void OpenWindowCommand(int heroNum);
  /// The zone was left: hidden (the click only when it was shown).
  void CloseWindowCommand();

  /// The quote term of the last opening ("OldCapQuote3"); empty before any.
  const std::string& QuoteTerm() const { return quoteTerm_; }

 private:
  void OpenCaptainWindow();
  void ClickButton();

  std::string quoteTerm_;
};

}  // namespace screens

#pragma once
// The card preview: a collection card's picture, type, name and description,
// shown over a hidden HUD. A card touched in the card rooms opens it at once;
// one found in the town or bought opens it a moment later (through the HUD)
// with the "collected" notice to follow when it closes. The window keeps a
// copy of what it shows, never the card: a card found or bought is gone by
// the time the preview opens.

#include <string>

#include "core/flow/screen_names.h"
#include "screens/partners.h"
#include "screens/window_context.h"

namespace screens {

class CardPreviewUIContext final : public BaseWindowContext, public ICardPreview {
 public:
  static constexpr const char* kClassName = core::screens::kCardPreviewUIContext;
  static constexpr const char* kCollectedTerm = "Collected to Stronghold";

  explicit CardPreviewUIContext(engine::World& world);
  ~CardPreviewUIContext() override;

  static CardPreviewUIContext* I(const engine::World& world) { return world.Instance<CardPreviewUIContext>(); }

  engine::Bound<std::string> CardSprite{*this, "CardSprite"};
  engine::Bound<std::string> CardType{*this, "CardType"};
  engine::Bound<std::string> CardName{*this, "CardName"};
  engine::Bound<std::string> CardDescription{*this, "CardDescription"};

  /// Shows the card over a hidden HUD; with showCollectedNotif the HUD tells
  /// "Collected to Stronghold" with the collection's count once it closes.
  void SetValueAndOpen(const CardPreviewValues& card, bool showCollectedNotif) override;
  /// Hidden, the HUD shown again, then the notice if one was asked for.
  void CloseWindowCommand();

  bool ShowsCollectedNotification() const { return _showCollectedNotofication; }
  const std::string& Progress() const { return progress_; }

 private:
  void ClickButton();

  bool _showCollectedNotofication = false;
  std::string progress_, icon_;
};

}  // namespace screens

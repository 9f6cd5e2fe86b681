#pragma once
// The quest window: one quest, offered or current, with its title, text and
// rewards; start takes it up, cancel quest drops the current one, close
// only closes. Opened only by OpenQuestWindowCommand on the bus (the HUD's
// quest buttons), which it hears while active. Animated (the window base's
// open/close protocol).
//
// Start and cancel close the window as they send: the player's quest
// changes when the bus delivers the command, a frame later.

#include <string>

#include "core/bus/handler.h"
#include "core/flow/screen_names.h"
#include "screens/hud_messages.h"
#include "screens/window_context.h"

namespace screens {

class GetQuestWindowContext final : public BaseWindowContext, public core::Handles<OpenQuestWindowCommand> {
 public:
  static constexpr const char* kClassName = core::screens::kGetQuestWindowContext;

  explicit GetQuestWindowContext(engine::World& world);
  ~GetQuestWindowContext() override;

  engine::Bound<std::string> QuestTitle{*this, "QuestTitle"};
  engine::Bound<std::string> QuestDescription{*this, "QuestDescription"};
  engine::Bound<int> CoinAmount{*this, "CoinAmount"};
  engine::Bound<int> XpAmount{*this, "XpAmount"};
  engine::Bound<int> ItemAmount{*this, "ItemAmount"};
  engine::Bound<std::string> ItemIcon{*this, "ItemIcon"};  ///< No quest gives an item yet: stays empty.
  engine::Bound<bool> IsViewMode{*this, "IsViewMode"};     ///< The shown quest is the player's current one.
  /// The opposite of IsViewMode, for the view's start button (a view shows by a true bool only).
  engine::Bound<bool> IsOfferMode{*this, "IsOfferMode"};

  /// Shows the quest (an empty id: the current one) and opens. An id no
  /// quest has throws, and the window stays as it was.
  void Handle(const OpenQuestWindowCommand& command) override;

  void StartQuestCommand();
  void CancelCommand();
  void CancelQuestCommand();

  /// The id of the quest shown.
  const std::string& ShownQuestId() const { return questId_; }

 protected:
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void ClickButton();
  std::string questId_;
  bool onBus_ = false;
};

}  // namespace screens

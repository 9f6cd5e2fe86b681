#pragma once
// The screen fade: blacks the screen out, runs its callers' actions while it
// is black and fades back. Anyone may ask for it over the bus with
// core::StartFadeOutCommand (the day cycle's teleport, the hero's respawn).
//
// Every requested action runs exactly once, in the order the requests came,
// from a delayed step a moment after the screen went black: two callers that
// ask within the same fade (one while it darkens, one while it is black) are
// both served at that black moment; a request while it fades back reopens the
// fade and waits for the next one. Actions never run inside the bus delivery.
//
// No single instance: the fade is found by its class name. Its view is an
// animated clip on "FadeOutContext.IsOpened" (see BaseWindowContext).

#include <functional>
#include <vector>

#include "core/bus/handler.h"
#include "core/flow/main_game_controller.h"
#include "screens/window_context.h"

namespace screens {

class FadeOutContext final : public BaseWindowContext, public core::Handles<core::StartFadeOutCommand> {
 public:
  static constexpr const char* kClassName = "FadeOutContext";
  /// From the end of the darkening clip to the actions and the fade back. Seconds.
  static constexpr double kBlackPause = 0.1;

  explicit FadeOutContext(engine::World& world);
  ~FadeOutContext() override;

  void Handle(const core::StartFadeOutCommand& command) override;
  /// Actions waiting for their black moment.
  std::size_t PendingActions() const { return pending_.size(); }

 protected:
  void OnActivate() override;
  void OnDeactivate() override;
  void OnOpened() override;

 private:
  engine::Routine AtTheBlackMoment();

  std::vector<std::function<void()>> pending_;
  engine::RoutineHandle black_;
  bool onBus_ = false;
};

}  // namespace screens

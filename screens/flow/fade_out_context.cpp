#include "screens/flow/fade_out_context.h"

#include <exception>
#include <string>

#include "core/bus/message_bus.h"
#include "engine/binding/registry.h"
#include "engine/world.h"

namespace screens {

CASTLE_CONTEXT(FadeOutContext);

FadeOutContext::FadeOutContext(engine::World& world) : BaseWindowContext(world, kClassName, WindowKind::Animated) {}

FadeOutContext::~FadeOutContext() { EndScreen(); }

void FadeOutContext::OnActivate() {
  core::MessageBus::Of(world()).RegisterHandler(*this);
  onBus_ = true;
}

void FadeOutContext::OnDeactivate() {
  BaseWindowContext::OnDeactivate();
  // During the world's end the bus may already be gone: never make one here.
  if (onBus_)
    if (auto* bus = world().FindSystem<core::MessageBus>()) bus->UnregisterHandler(*this);
  onBus_ = false;
}

void FadeOutContext::Handle(const core::StartFadeOutCommand& command) {
  // Kept beside the earlier ones: a second caller must not take the first
  // one's turn (a teleport and a respawn asked for in the same second).
  if (command.OnFadedOut) pending_.push_back(command.OnFadedOut);
  OpenWindow();
}

void FadeOutContext::OnOpened() {
  // A second report of the same end (another view of this window) changes nothing.
  if (IsRunning(black_)) return;
  world().GetLog().Info("Fade out");
  black_ = StartRoutine(AtTheBlackMoment(), "FadeOutContext.AtTheBlackMoment");
}

engine::Routine FadeOutContext::AtTheBlackMoment() {
  co_await engine::Wait(kBlackPause);
  // Requests that came while black join this batch; those that come from the
  // actions themselves wait for the next black moment.
  auto batch = std::move(pending_);
  pending_.clear();
  // One failing action must neither cost the others their turn nor keep the
  // screen black: every later fade would only queue behind it.
  for (auto& action : batch) {
    try {
      action();
    } catch (const std::exception& e) {
      world().GetLog().Error(std::string("FadeOutContext: a fade action failed: ") + e.what());
    } catch (...) {
      world().GetLog().Error("FadeOutContext: a fade action failed");
    }
  }
  CloseWindow();
  if (!pending_.empty()) OpenWindow();
}

}  // namespace screens

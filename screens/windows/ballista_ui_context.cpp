/*
 * Turns the overlay's button presses into calls on the ballista handed over last. The ballista is
 * looked up afresh through CurrentBallista() at each use, so a press after its destruction moves
 * and shoots nothing. Continuous turning is a routine kept in hold_: a press starts it, and a
 * release, another press, hiding the overlay or deactivation stops it. Leaving works even without
 * a ballista.
 */
#include "screens/windows/ballista_ui_context.h"

#include "core/state/player_state_controller.h"
#include "defence/ballista/dragon_ballista_new.h"
#include "engine/binding/registry.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"

namespace screens {

CASTLE_CONTEXT(BallistaUIContext);

BallistaUIContext::BallistaUIContext(engine::World& world) : BaseWindowContext(world, kClassName, WindowKind::Immediate) {
  PublishInstance(this);
  AddCommand("MoveUpCommand", &BallistaUIContext::MoveUpCommand);
  AddCommand("MoveDownCommand", &BallistaUIContext::MoveDownCommand);
  AddCommand("MoveLeftCommand", &BallistaUIContext::MoveLeftCommand);
  AddCommand("MoveRightCommand", &BallistaUIContext::MoveRightCommand);
  AddCommand("MoveButtonPressedStart", &BallistaUIContext::MoveButtonPressedStart);
  AddCommand("MoveButtonPressedFinish", &BallistaUIContext::MoveButtonPressedFinish);
  AddCommand("StopMoveSound", &BallistaUIContext::StopMoveSound);
  AddCommand("ShootCommand", &BallistaUIContext::ShootCommand);
  AddCommand("ReleaseControlOfBallista", &BallistaUIContext::ReleaseControlOfBallista);
}

BallistaUIContext::~BallistaUIContext() {
  // Run here because virtual calls from a base destructor no longer reach this class's overrides,
  // such as OnDeactivate().
  EndScreen();
  world().ClearInstance<BallistaUIContext>(this);
}

void BallistaUIContext::OnActivate() {
  auto& inventory = core::PlayerStateController::I(world()).State().Inventory();
  Keep(inventory.OnArrowsChanged.Subscribe([this](const int& amount) { CurrentArrowText = amount; }));
  // A hidden overlay gets no release: whatever hides it ends the hold.
  Keep(IsEnabled.Subscribe([this](const bool& shown) {
    if (!shown) EndHold();
  }));
}

void BallistaUIContext::OnDeactivate() {
  EndHold();
  BaseWindowContext::OnDeactivate();
}

void BallistaUIContext::SetCurrentBallista(defence::DragonBallistaNew* ballista) {
  current_ = engine::Handle<defence::DragonBallistaNew>(ballista);
}

defence::DragonBallistaNew* BallistaUIContext::CurrentBallista() const {
  auto* b = current_.Get();
  // Null stands for no ballista set and for one still reachable but already marked destroyed.
  return b && !b->Destroyed() ? b : nullptr;
}

void BallistaUIContext::Step(int num) {
  // Looked up on each step, so a running hold follows a newly set ballista and idles once it is
  // gone.
  auto* b = CurrentBallista();
  if (!b) return;
  switch (num) {
    case kUp: b->MoveUp(); break;
    case kDown: b->MoveDown(); break;
    case kLeft: b->MoveLeft(); break;
    case kRight: b->MoveRight(); break;
    default: break;
  }
}

void BallistaUIContext::MoveUpCommand() { Step(kUp); }
void BallistaUIContext::MoveDownCommand() { Step(kDown); }
void BallistaUIContext::MoveLeftCommand() { Step(kLeft); }
void BallistaUIContext::MoveRightCommand() { Step(kRight); }

// The loop has no exit of its own; stopping it through hold_ is what ends it.
engine::Routine BallistaUIContext::Hold(int num) {
  while (true) {
    Step(num);
    co_await engine::NextFrame();
  }
}

void BallistaUIContext::MoveButtonPressedStart(int num) {
  // A second finger on another button: the first hold must not keep turning unseen.
  StopRoutine(hold_);
  hold_ = StartRoutine(Hold(num), "BallistaHold");
}

void BallistaUIContext::MoveButtonPressedFinish() {
  StopMoveSound();
  StopRoutine(hold_);
}

void BallistaUIContext::EndHold() {
  // With no hold there is nothing to stop, so hiding and deactivating may both call this.
  if (!hold_) return;
  StopMoveSound();
  StopRoutine(hold_);
}

void BallistaUIContext::StopMoveSound() {
  if (auto* b = CurrentBallista()) b->StopMoveSound();
}

void BallistaUIContext::ShootCommand() {
  if (auto* b = CurrentBallista()) b->ShootArrow();
}

void BallistaUIContext::ReleaseControlOfBallista() {
  // A living ballista handles the release itself, so the direct switch to the HUD below is only
  // the fallback.
  if (auto* b = CurrentBallista()) {
    b->ReleaseControlOfBallista();
    return;
  }
  // Its ballista is gone: the screen goes back to the HUD all the same.
  IsEnabled = false;
  if (auto* hud = MainUIContext::I(world())) hud->IsEnabled = true;
}

}  // namespace screens

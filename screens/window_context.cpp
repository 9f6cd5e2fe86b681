/*
 * Carries a window through its opening and closing and calls the hooks of derived windows on the
 * way. The state flags are written before each hook runs, so a hook sees the new state.
 * OpenAnimOver serves the end of both clips and tells them apart by IsOpened alone.
 */
#include "screens/window_context.h"

namespace screens {

BaseWindowContext::BaseWindowContext(engine::World& world, std::string className, WindowKind kind)
    : ScreenContext(world, std::move(className)), kind_(kind) {
  AddCommand("OpenAnimOver", &BaseWindowContext::OpenAnimOver);
}

void BaseWindowContext::OpenWindow() {
  if (IsOpened) return;
  // Rearms the closing notice for this opening. It starts out true, so a window that was never
  // opened does not call OnClosed.
  closedNotified_ = false;
  openedNotified_ = false;
  IsOpened = true;
  IsEnabled = true;
  OnOpeningStarted();
}

void BaseWindowContext::CloseWindow() {
  if (!IsOpened) return;
  IsOpened = false;
  OnClosingStarted();
}

void BaseWindowContext::OpenAnimOver() {
  if (IsOpened) {
    openedNotified_ = true;
    OnOpened();
    return;
  }
  // A clip that ends after the window was hidden and closed at once finds
  // its closing told already.
  IsEnabled = false;
  NotifyClosed();
}

void BaseWindowContext::HideAtOnce() {
  if (kind_ == WindowKind::Immediate) {
    IsEnabled = false;
    return;
  }
  if (!IsOpened && !IsEnabled) return;
  const bool wasOpened = IsOpened;
  IsOpened = false;
  IsEnabled = false;
  // A window already closing had this call from CloseWindow, so only one that was still open gets
  // it here.
  if (wasOpened) OnClosingStarted();
  NotifyClosed();
}

void BaseWindowContext::NotifyClosed() {
  whileOpen_.clear();
  if (closedNotified_) return;
  // Set before the hook, so a call that comes back from inside OnClosed returns above.
  closedNotified_ = true;
  OnClosed();
}

void BaseWindowContext::KeepWhileOpen(engine::Subscription subscription) { whileOpen_.push_back(std::move(subscription)); }

void BaseWindowContext::OnDeactivate() { whileOpen_.clear(); }

const char* BaseWindowContext::StateName() const {
  if (kind_ == WindowKind::Immediate) return IsEnabled ? "shown" : "hidden";
  if (IsOpened) return openedNotified_ ? "open" : "opening";
  return IsEnabled ? "closing" : "closed";
}

}  // namespace screens

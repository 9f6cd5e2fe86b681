#pragma once
// The base of every window. Two kinds:
//
// - Animated: OpenWindow sets IsOpened and IsEnabled (the view shows and plays
//   its open clip), CloseWindow clears IsOpened (the view plays its close
//   clip); the view calls OpenAnimOver at the end of either clip, which
//   notifies OnOpened, or hides the view (IsEnabled false) and notifies
//   OnClosed. A close during the opening reverses the clip; its one end then
//   takes the closing branch.
// - Immediate: the window's commands only show and hide it (IsEnabled); the
//   protocol and the notifications are not used.
//
// The view side headless is an AnimationBinding in "OpenClose" mode on
// "<Window>.IsOpened" whose onFinished is "<Window>.OpenAnimOver".
//
// State (IsOpened, IsEnabled): closed (false, false), opening (true, true,
// before OnOpened), open (true, true, after it), closing (false, true).

#include "core/partners.h"
#include "engine/binding/context.h"
#include "screens/screen_context.h"

namespace screens {

enum class WindowKind { Animated, Immediate };

class BaseWindowContext : public ScreenContext, public core::IWindowContext {
 public:
  BaseWindowContext(engine::World& world, std::string className, WindowKind kind);

  WindowKind Kind() const { return kind_; }

  engine::Bound<bool> IsEnabled{*this, "IsEnabled"};  ///< The view is shown.
  engine::Bound<bool> IsOpened{*this, "IsOpened"};    ///< Logically open (animated windows).

  /// Nothing when already open; else IsOpened, IsEnabled, OnOpeningStarted.
  void OpenWindow();
  /// Nothing when not open; else IsOpened false, OnClosingStarted. The view
  /// stays shown until the close clip ends.
  void CloseWindow() override;
  /// The view's clip ended (command "OpenAnimOver").
  void OpenAnimOver();
  /// Hidden and closed at once, as the sweep of all windows does: an animated
  /// window ends closed (a later OpenWindow opens it again) and its closing
  /// notifications run once; a clip still running ends without effect.
  void HideAtOnce() override;

  /// "closed", "opening", "open" or "closing"; immediate windows "shown" or "hidden".
  const char* StateName() const;

 protected:
  virtual void OnOpened() {}
  virtual void OnClosed() {}
  virtual void OnClosingStarted() {}
  virtual void OnOpeningStarted() {}

  /// OnClosed, at most once per opening (a window whose close button ends it
  /// at once must not be told again when its close clip ends).
  void NotifyClosed();
  /// Held while the window is open: dropped when it closes or deactivates.
  void KeepWhileOpen(engine::Subscription subscription);

  void OnDeactivate() override;

 private:
  WindowKind kind_;
  bool closedNotified_ = true;
  bool openedNotified_ = false;
  std::vector<engine::Subscription> whileOpen_;
};

}  // namespace screens

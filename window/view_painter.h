#pragma once
// Draws the screen contexts with Dear ImGui from their view files: each view
// whose context lives and is shown, its widgets at their layout, buttons and
// toggles calling the context's commands. A view with a "window" block fades
// and grows in while its open bool turns true and out when it turns false;
// at each end it calls the block's command, unless the scene already has an
// animation binding that calls it (then the painter only follows that
// animation, so that the command is never called twice).
//
// A list's box is the box of one item; the items stand one below the other
// from it, each holding its item widgets at their fractions of that box.
//
// A window already open when the painter first sees it (and not played by
// the scene) plays its opening then, so that its protocol still completes.
//
// Call Paint between ImGui::NewFrame and ImGui::Render. Animations run on the
// world's unscaled game time, as the headless view animations do.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/binding/view_file.h"
#include "engine/handle.h"
#include "engine/observable.h"
#include "window/pictures.h"

namespace engine {
class AnimationBinding;
class BindingContext;
class ViewAnimation;
class World;
}  // namespace engine

namespace window {

struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

/// A widget's box in pixels: its fractions of `box`.
PixelRect LayoutIn(const engine::ViewWidget& widget, const PixelRect& box);

/// Where a window's open animation stands, driven by its open bool.
class WindowAnimation {
 public:
  /// The open bool's state when the window was first seen: no animation.
  void Reset(bool open);
  /// The open bool changed: true restarts the opening, false plays back from where it stands.
  void OpenChanged(bool open);
  /// Shown open already, its opening's end (and call) due at the next step.
  void Arrive();
  /// Moves on; true when an end was reached in this step (the "over" call is due).
  bool Advance(double seconds, float length);
  float Progress() const { return progress_; }
  bool Playing() const { return direction_ != 0; }

 private:
  float progress_ = 0;
  int direction_ = 0;
};

class ViewPainter {
 public:
  ViewPainter(engine::World& world, std::vector<engine::ViewFile> views);
  ~ViewPainter();
  ViewPainter(const ViewPainter&) = delete;
  ViewPainter& operator=(const ViewPainter&) = delete;

  /// Draws every shown view into a screen of that size (inside an ImGui frame).
  void Paint(int width, int height);
  /// A painted window covers that point (clicks there are not the game's).
  bool Covers(float x, float y) const;

  const std::vector<engine::ViewFile>& Views() const { return views_; }
  /// The view's context is shown now (after the last Paint).
  bool Shown(const std::string& contextClass) const;

  /// The gamepad's focus, over the buttons and toggles of the window on top
  /// (the HUD's when no other window is shown): moved by the d-pad, pressed
  /// in the next Paint as a click would.
  void PadMove(int dx, int dy);
  void PadPress() { padPress_ = true; }
  /// The pad's focus is on a window other than the HUD (its presses are the window's).
  bool PadInWindow() const { return padInWindow_; }

 private:
  /// A call made once the frame's widgets are drawn: on a screen context, or
  /// on an item of its lists (found again by its path, in case an earlier
  /// call changed the lists).
  struct PendingCall {
    std::string screen;
    std::uint64_t serial = 0;
    std::string itemPath;  ///< "Tips[2]"; empty: the screen itself.
    std::function<void(engine::BindingContext&)> call;
  };
  /// What the widgets being drawn belong to.
  struct PaintTarget {
    engine::BindingContext* screen = nullptr;
    std::string itemPath;
    int itemIndex = -1;  ///< Within the innermost list; -1 outside lists.
  };
  struct WindowState {
    std::uint64_t serial = 0;
    WindowAnimation animation;
    engine::Subscription openSub;
    /// The scene's binding that plays this window and calls its command; null: the painter does.
    engine::Handle<engine::ViewAnimation> sceneAnimation;
    double lastTime = 0;
    std::uint64_t lookedForBindingAt = 0;
  };
  /// Follows a new context of the view: its window's animation and a check of its names.
  void Bind(std::size_t index, engine::BindingContext& context);
  engine::ViewAnimation* SceneAnimationFor(const std::string& contextClass, const std::string& over) const;
  /// The window's shown fraction (0 hidden .. 1 open); advances its animation.
  float WindowStep(std::size_t index, engine::BindingContext& context);
  void PaintWidgets(const std::vector<engine::ViewWidget>& widgets, engine::BindingContext& context, const PixelRect& box,
                    const std::string& id, float alpha);
  void PaintWidget(const engine::ViewWidget& widget, engine::BindingContext& context, const PixelRect& rect,
                   const std::string& id, float alpha);
  /// Queues the command; one that takes an int gets `arg`, or else the item's place in its list.
  void InvokeCommand(engine::BindingContext& context, const std::string& command, const bool* toggled,
                     std::optional<int> arg = std::nullopt);
  std::string Caption(const engine::ViewWidget& widget) const;
  /// An input action's on-screen control down or up.
  void HoldInput(const std::string& action, bool held);
  /// Its "visible" bool is true or it has none.
  bool WidgetShown(const engine::ViewWidget& widget, const engine::BindingContext& context);
  void PaintPanel(const PixelRect& panel, const std::string& id, float shownPart);
  void WarnOnce(const std::string& text);
  /// Where the view stands among the screens: 0 the HUD, 1 the windows, 2 a question over them, 3 fades.
  int Rank(std::size_t index) const;

  engine::World& world_;
  std::vector<engine::ViewFile> views_;
  std::vector<std::size_t> order_;  ///< Views in the order drawn, lowest rank first.
  PictureTable pictures_;
  bool front_ = false;    ///< The widgets being drawn are raised over the HUD's.
  bool painted_ = false;  ///< A frame was painted already.
  std::map<std::size_t, WindowState> windows_;
  std::map<std::size_t, std::uint64_t> boundSerial_;
  std::vector<PixelRect> covered_;
  std::vector<PendingCall> pending_;
  PaintTarget* target_ = nullptr;
  float scale_ = 1;
  std::set<std::string> shown_, warned_;
  /// The input actions held by on-screen buttons: since the last paint, and in this one.
  std::set<std::string> inputsHeld_, inputsHeldNow_;
  /// This frame's buttons and toggles, by id, with their view.
  struct Pressable {
    std::string id;
    PixelRect rect;
    std::size_t view;
  };
  std::vector<Pressable> pressables_, padTargets_;
  std::string padFocus_;
  bool padPress_ = false, padInWindow_ = false;
  std::size_t paintingView_ = 0;
  /// Picks the pad's targets among this frame's pressables and keeps the focus on one of them.
  void FollowPad();
};

}  // namespace window

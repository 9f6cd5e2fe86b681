#pragma once
// Turns the window's SDL events into the engine's input: keys by their
// input-map names, the left button as the pointer and "Mouse0", the right
// button's drag as the camera drag, a left drag begun in the lower-left
// quarter as the on-screen joystick, a gamepad through the same actions, and
// E or a click on nothing as the HUD's button at hand.
//
// Events the UI took (a click on a widget, a key while a widget is active)
// do not reach the game, but a release always does, so that nothing the game
// saw pressed stays held.

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {
class BindingContext;
class World;
}  // namespace engine

namespace window {

/// The input map's name of a key ("W", "Space", "LeftShift", "Alpha1"); empty for a key the game has no name for.
std::string KeyNameOf(SDL_Scancode scancode);

/// The test keys the game reads for its developers (currency, a next day,
/// levels, the enemies' and defenders' test moves): they reach the game
/// only in developer mode.
const std::vector<std::string>& DebugKeys();

/// A HUD button that acts on what the hero stands at: the bool that shows it,
/// its command and the bools of the panels it sits in (as its view has them).
struct InteractionButton {
  const char* shown;
  const char* command;
  std::vector<const char*> panels;
};
/// Those E and a click on nothing press, first wanted first.
const std::vector<InteractionButton>& InteractionButtons();

/// The command of the HUD's interaction button shown now ("BuyButtonCommand"), in
/// the order a player would want them; empty when none is at hand or the HUD is hidden.
std::string InteractionCommand(const engine::BindingContext& hud);

/// Where a drag from `from` to `to` puts the on-screen joystick: the offset
/// over the stick's radius, up positive, within the unit circle.
engine::Vec2 JoystickFromDrag(engine::Vec2 from, engine::Vec2 to, float radius);

/// A stick axis of SDL (-32768..32767) as -1..1, zero inside the dead zone.
float StickAxis(Sint16 raw);

class InputBridge {
 public:
  explicit InputBridge(engine::World& world);
  ~InputBridge();
  InputBridge(const InputBridge&) = delete;
  InputBridge& operator=(const InputBridge&) = delete;

  /// One event. uiMouse / uiKeyboard: the UI wants that device now.
  /// width, height: the window's size in the events' coordinates.
  void Handle(const SDL_Event& event, bool uiMouse, bool uiKeyboard, int width, int height);
  /// Once a frame after the events: the gamepad's sticks.
  void FrameDone();
  /// Lets go of everything held (the window lost the focus).
  void ReleaseAll();
  /// Developer mode: the debug keys reach the game (off: they do nothing).
  void SetDeveloperMode(bool on) { developer_ = on; }

  /// The joystick is being dragged with the mouse.
  bool JoystickDragged() const { return joystickDrag_; }

 private:
  void Key(const std::string& name, bool held);
  void Interact();
  void OpenController(int deviceIndex);
  void CloseController(SDL_JoystickID id);
  void GamepadButton(Uint8 button, bool held);

  engine::World& world_;
  bool leftToGame_ = false;   ///< The left press went to the game (pointer held).
  bool mouse0Held_ = false;   ///< That press is also the "Mouse0" key.
  bool rightDrag_ = false;
  bool joystickDrag_ = false;
  engine::Vec2 joystickFrom_{0};
  float joystickRadius_ = 1;
  SDL_GameController* pad_ = nullptr;
  SDL_JoystickID padId_ = -1;
  bool padStickActive_ = false;  ///< The pad's left stick moved the joystick last.
  bool developer_ = false;
};

}  // namespace window

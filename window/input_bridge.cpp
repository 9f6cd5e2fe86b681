#include "window/input_bridge.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/flow/screen_names.h"
#include "engine/binding/context.h"
#include "engine/binding/registry.h"
#include "engine/input/input.h"
#include "engine/world.h"

namespace window {

namespace {

/// Stick travel below this reads as rest (worn sticks do not sit at 0).
constexpr float kDeadZone = 0.18f;
/// Camera drag per frame of a right stick held all the way: about what a
/// brisk mouse drag gives.
constexpr float kStickDragPerFrame = 12;
/// The mouse joystick's radius as a share of the window's shorter side.
constexpr float kJoystickRadiusShare = 0.12f;

bool BoolOf(const engine::BindingContext& context, const char* name) {
  auto* b = dynamic_cast<const engine::Bound<bool>*>(context.FindValue(name));
  return b && b->Get();
}

}  // namespace

const std::vector<InteractionButton>& InteractionButtons() {
  // The buy button first: it is the one the zones the hero walks into offer most.
  // Equip before collect: an item the hero has no like of is worn, not stored.
  static const std::vector<InteractionButton> buttons = {
      {"IsBuyButton", "BuyButtonCommand", {}},
      {"IsEquipButton", "EquipItemCommand", {"IsItemInteractButtons"}},
      {"IsCollectItemButton", "CollectItemCommand", {"IsItemInteractButtons", "IsSwitchCollectSellButtons"}},
      {"IsBuildButton", "BuildButtonCommand", {}},
      {"IsBallistaBtn", "TakeControlOfBallista", {}},
      {"IsGetQuestRewardBtn", "GetQuestRewardCommand", {}},
      {"IsInfoButton", "OpenInfoWindowCommand", {}},
      {"CanMountHorse", "MountHorseCommand", {}},
      {"IsWaterOnOffButton", "WaterOnOffCommand", {}},
  };
  return buttons;
}

const std::vector<std::string>& DebugKeys() {
  static const std::vector<std::string> keys = {"B", "G", "I", "J", "K", "L", "M", "N", "R", "T", "X"};
  return keys;
}

std::string KeyNameOf(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return std::string(1, char('A' + (sc - SDL_SCANCODE_A)));
  // SDL numbers the top row 1..9 then 0.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return "Alpha" + std::to_string(1 + (sc - SDL_SCANCODE_1));
  if (sc == SDL_SCANCODE_0) return "Alpha0";
  switch (sc) {
    case SDL_SCANCODE_UP: return "UpArrow";
    case SDL_SCANCODE_DOWN: return "DownArrow";
    case SDL_SCANCODE_LEFT: return "LeftArrow";
    case SDL_SCANCODE_RIGHT: return "RightArrow";
    case SDL_SCANCODE_SPACE: return "Space";
    // The game runs on the left shift alone; either shift key runs.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return "LeftShift";
    case SDL_SCANCODE_LCTRL: return "LeftControl";
    case SDL_SCANCODE_RCTRL: return "RightControl";
    case SDL_SCANCODE_LALT: return "LeftAlt";
    case SDL_SCANCODE_RALT: return "RightAlt";
    case SDL_SCANCODE_RETURN: return "Return";
    case SDL_SCANCODE_ESCAPE: return "Escape";
    case SDL_SCANCODE_TAB: return "Tab";
    case SDL_SCANCODE_BACKSPACE: return "Backspace";
    default: return {};
  }
}

std::string InteractionCommand(const engine::BindingContext& hud) {
  if (!BoolOf(hud, "IsEnabled")) return {};
  for (const auto& i : InteractionButtons()) {
    if (!BoolOf(hud, i.shown) || !hud.HasCommand(i.command)) continue;
    // A button left on in a hidden panel is not at hand.
    if (!std::all_of(i.panels.begin(), i.panels.end(), [&](const char* panel) { return BoolOf(hud, panel); })) continue;
    // A buy button the purse cannot pay shows "Not enough"; pressing it would do nothing.
    if (std::string(i.shown) == "IsBuyButton" && hud.FindValue("IsBuyButtonInteractable") &&
        !BoolOf(hud, "IsBuyButtonInteractable"))
      continue;
    return i.command;
  }
  // A quest giver in reach shows its offer by the quest's id.
  if (auto* quest = dynamic_cast<const engine::Bound<std::string>*>(hud.FindValue("QuestId"));
      quest && !quest->Get().empty() && hud.HasCommand("OpenQuestCommand"))
    return "OpenQuestCommand";
  return {};
}

engine::Vec2 JoystickFromDrag(engine::Vec2 from, engine::Vec2 to, float radius) {
  if (!(radius > 0)) return engine::Vec2(0);
  // Screen rows grow downward; the stick's y is forward.
  engine::Vec2 v((to.x - from.x) / radius, (from.y - to.y) / radius);
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  if (!std::isfinite(len)) return engine::Vec2(0);
  return len > 1 ? v / len : v;
}

float StickAxis(Sint16 raw) {
  const float v = std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
  if (std::fabs(v) < kDeadZone) return 0;
  // Rescaled past the dead zone, so that the stick still reaches every speed.
  return std::copysign((std::fabs(v) - kDeadZone) / (1 - kDeadZone), v);
}

InputBridge::InputBridge(engine::World& world) : world_(world) {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
    for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
      if (SDL_IsGameController(i)) OpenController(i);
}

InputBridge::~InputBridge() {
  if (pad_) SDL_GameControllerClose(pad_);
}

void InputBridge::Key(const std::string& name, bool held) {
  if (!name.empty()) world_.System<engine::Input>().SetKey(name, held);
}

void InputBridge::Interact() {
  auto* hud = world_.System<engine::BindingRegistry>().Find(core::screens::kMainUIContext);
  if (!hud) return;
  const std::string command = InteractionCommand(*hud);
  if (command.empty()) return;
  try {
    hud->Invoke(command);
  } catch (const engine::BindingError& e) {
    world_.GetLog().Warning(std::string("window: ") + e.what());
  }
}

void InputBridge::Handle(const SDL_Event& e, bool uiMouse, bool uiKeyboard, int width, int height) {
  auto& input = world_.System<engine::Input>();
  switch (e.type) {
    case SDL_KEYDOWN: {
      if (uiKeyboard || e.key.repeat) return;
      const std::string name = KeyNameOf(e.key.keysym.scancode);
      if (!developer_ && std::find(DebugKeys().begin(), DebugKeys().end(), name) != DebugKeys().end()) return;
      Key(name, true);
      if (name == "E") Interact();
      return;
    }
    case SDL_KEYUP:
      Key(KeyNameOf(e.key.keysym.scancode), false);
      return;
    case SDL_MOUSEBUTTONDOWN: {
      if (uiMouse) return;
      const engine::Vec2 at(float(e.button.x), float(e.button.y));
      if (e.button.button == SDL_BUTTON_LEFT) {
        leftToGame_ = true;
        input.SetPointer(true);
        if (at.x < width * 0.5f && at.y > height * 0.5f) {
          // The on-screen joystick's quarter: the press is where the stick's centre is.
          joystickDrag_ = true;
          joystickFrom_ = at;
          joystickRadius_ = std::max(1.0f, kJoystickRadiusShare * float(std::min(width, height)));
          return;
        }
        auto* hud = world_.System<engine::BindingRegistry>().Find(core::screens::kMainUIContext);
        if (hud && !InteractionCommand(*hud).empty()) {
          // A click on nothing presses the button at hand rather than swinging.
          Interact();
          return;
        }
        mouse0Held_ = true;
        Key("Mouse0", true);
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        rightDrag_ = true;
      }
      return;
    }
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) {
        if (leftToGame_) input.SetPointer(false);
        if (mouse0Held_) Key("Mouse0", false);
        if (joystickDrag_) input.SetJoystick(engine::Vec2(0));
        leftToGame_ = mouse0Held_ = joystickDrag_ = false;
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        rightDrag_ = false;
      }
      return;
    case SDL_MOUSEMOTION:
      if (joystickDrag_) {
        padStickActive_ = false;
        input.SetJoystick(JoystickFromDrag(joystickFrom_, {float(e.motion.x), float(e.motion.y)}, joystickRadius_));
      } else if (rightDrag_) {
        input.AddDrag(engine::Vec2(float(e.motion.xrel), float(-e.motion.yrel)));
      }
      return;
    case SDL_CONTROLLERDEVICEADDED:
      if (!pad_) OpenController(e.cdevice.which);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      CloseController(e.cdevice.which);
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (pad_ && e.cbutton.which == padId_) GamepadButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      return;
    default:
      return;
  }
}

void InputBridge::GamepadButton(Uint8 button, bool held) {
  // The right shoulder is E: the HUD's button at hand.
  if (button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) {
    if (held) Interact();
    return;
  }
  const char* action = nullptr;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: action = "Jump"; break;
    case SDL_CONTROLLER_BUTTON_X: action = "Attack"; break;
    case SDL_CONTROLLER_BUTTON_B: action = "Run"; break;
    case SDL_CONTROLLER_BUTTON_Y: action = "Climb"; break;
    default: return;
  }
  auto& input = world_.System<engine::Input>();
  const int id = input.ActionId(action);
  if (id >= 0) input.SetButton(id, held);
}

void InputBridge::FrameDone() {
  if (!pad_) return;
  auto& input = world_.System<engine::Input>();
  const engine::Vec2 move(StickAxis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX)),
                          -StickAxis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY)));
  if (!joystickDrag_) {
    // The stick only takes the joystick while it is off rest, and lets it go once.
    if (move != engine::Vec2(0)) {
      input.SetJoystick(move);
      padStickActive_ = true;
    } else if (padStickActive_) {
      input.SetJoystick(engine::Vec2(0));
      padStickActive_ = false;
    }
  }
  const engine::Vec2 turn(StickAxis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_RIGHTX)),
                          -StickAxis(SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_RIGHTY)));
  if (turn != engine::Vec2(0)) input.AddDrag(turn * kStickDragPerFrame);
}

void InputBridge::ReleaseAll() {
  auto& input = world_.System<engine::Input>();
  const int numKeys = SDL_NUM_SCANCODES;
  for (int sc = 0; sc < numKeys; ++sc)
    if (const std::string name = KeyNameOf(SDL_Scancode(sc)); !name.empty()) input.SetKey(name, false);
  if (leftToGame_) input.SetPointer(false);
  if (mouse0Held_) Key("Mouse0", false);
  if (joystickDrag_ || padStickActive_) input.SetJoystick(engine::Vec2(0));
  leftToGame_ = mouse0Held_ = joystickDrag_ = rightDrag_ = padStickActive_ = false;
  for (const char* action : {"Jump", "Attack", "Run", "Climb"})
    if (const int id = input.ActionId(action); id >= 0) input.SetButton(id, false);
}

void InputBridge::OpenController(int deviceIndex) {
  pad_ = SDL_GameControllerOpen(deviceIndex);
  padId_ = pad_ ? SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) : -1;
}

void InputBridge::CloseController(SDL_JoystickID id) {
  if (!pad_ || id != padId_) return;
  SDL_GameControllerClose(pad_);
  pad_ = nullptr;
  padId_ = -1;
  // A pad pulled out mid-press lets go of what it held.
  auto& input = world_.System<engine::Input>();
  for (const char* action : {"Jump", "Attack", "Run", "Climb"})
    if (const int id2 = input.ActionId(action); id2 >= 0) input.SetButton(id2, false);
  if (padStickActive_) input.SetJoystick(engine::Vec2(0));
  padStickActive_ = false;
}

}  // namespace window

#pragma once
// Input mapping for player 0: actions (axes and buttons) fed by the on-screen
// controls, the keyboard through key bindings, and the on-screen joystick;
// raw keys; the pointer; and a scripted source for headless runs.
//
// Input is sampled once a frame at its very start (before physics steps), so
// a button's down edge holds for exactly that frame, in every call of it.
// A state set between frames shows from the next frame; a tap (press without
// a value) is down for one frame and up the next.
//
// The map comes from the configuration asset "InputMap" when present:
//   {"actions": [{"id": 1, "name": "MoveX", "kind": "axis", "joystick": "x",
//                 "keys": [{"key": "D", "value": 1}, {"key": "A", "value": -1}]},
//                {"id": 5, "name": "Jump", "kind": "button", "keys": [{"key": "Space"}]}]}
// Actions not in the map are made on first use (by id, as an axis when set
// as one, else a button). Disabling the maps makes every action read zero
// and released; raw keys, the pointer and the joystick stay readable.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/observable.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace engine {

class InputScript;

enum class ActionKind { Axis, Button };

struct KeyBindingConfig {
  std::string key;
  float value = 1;  ///< What the held key gives an axis. [Limit: -1..1]
  static void Fields(FieldList<KeyBindingConfig>& f) { f("key", &KeyBindingConfig::key)("value", &KeyBindingConfig::value); }
};

struct InputActionConfig {
  int id = 0;                ///< [Limit: >= 0]
  std::string name;
  std::string kind = "button";  ///< "axis" or "button".
  std::string joystick;      ///< "x", "y" or empty: which joystick axis drives it.
  std::vector<KeyBindingConfig> keys;
  static void Fields(FieldList<InputActionConfig>& f) {
    f("id", &InputActionConfig::id)("name", &InputActionConfig::name)("kind", &InputActionConfig::kind)(
        "joystick", &InputActionConfig::joystick)("keys", &InputActionConfig::keys);
  }
  void Validate(FieldContext& ctx) const;
};

struct InputMapConfig {
  std::vector<InputActionConfig> actions;
  static void Fields(FieldList<InputMapConfig>& f) { f("actions", &InputMapConfig::actions); }
  void Validate(FieldContext& ctx) const;
};

class Input : public WorldSystem {
 public:
  /// Reads the "InputMap" configuration asset if there is one; throws LoadError when it is malformed.
  explicit Input(World& world);
  ~Input() override;

  // --- Actions of player 0 ---
  float GetAxis(int action) const;
  /// Held this frame.
  bool GetButton(int action) const;
  /// Went down this frame.
  bool GetButtonDown(int action) const;
  /// Went up this frame.
  bool GetButtonUp(int action) const;
  /// The action's id by map name; -1 when the map has none.
  int ActionId(const std::string& name) const;
  ActionKind KindOf(int action) const;

  /// The on-screen control of an axis action (the value holds until changed).
  void SetAxis(int action, float value);
  /// The on-screen control of a button action: held or released.
  void SetButton(int action, bool held);
  /// A press that is down for one frame and up the next.
  void TapButton(int action);

  /// Every map of the player on or off.
  void SetMapsEnabled(bool on) { mapsEnabled_ = on; }
  bool MapsEnabled() const { return mapsEnabled_; }

  // --- Keyboard (names as "B", "Space", "LeftShift"; case does not matter) ---
  bool GetKey(const std::string& key) const;
  bool GetKeyDown(const std::string& key) const;
  bool GetKeyUp(const std::string& key) const;
  void SetKey(const std::string& key, bool held);
  void TapKey(const std::string& key);

  // --- Pointer (the primary touch or mouse button) ---
  bool PointerHeld() const { return pointer_.now; }
  bool PointerDown() const { return pointer_.now && !pointer_.before; }
  bool PointerUp() const { return !pointer_.now && pointer_.before; }
  void SetPointer(bool held);
  void TapPointer();
  /// Pointer movement while dragging, summed for the next frame.
  void AddDrag(const Vec2& delta) { pendingDrag_ += delta; }
  /// This frame's drag.
  Vec2 DragDelta() const { return drag_; }
  /// Raised at the start of a frame with that frame's drag, when there is one.
  Event<const Vec2&> Dragged;
  /// Raised at the start of a frame in which the pointer went down.
  Event<> PointerPressed;

  // --- On-screen joystick ---
  Vec2 Joystick() const { return joystick_; }
  /// Sets the stick (clamped to the unit square); a change raises JoystickChanged at once.
  void SetJoystick(const Vec2& value);
  Event<const Vec2&> JoystickChanged;

  // --- Scripted input ---
  /// Reads a JSON-lines script (see input_script.h) and plays it from the
  /// next frame on; throws LoadError naming the file and line when malformed.
  void LoadScript(const std::string& path);
  void PlayScript(std::unique_ptr<InputScript> script);
  /// No script, or every line of it applied.
  bool ScriptDone() const;

  /// A line kind the game adds to scripts, named by its key: {"t": 5, "<name>": ...,
  /// <its other keys>}. Add it before a script that uses it is loaded.
  struct ScriptLineKind {
    std::vector<std::string> keys;                ///< Other keys the line may hold.
    std::function<void(const Json&)> check;       ///< At load, the whole line; throws with the reason when malformed.
    std::function<void(const Json&)> apply;       ///< When due; an exception becomes one error line.
    /// When set and false, a due line of this kind waits, and the lines after
    /// it with it, so that the script keeps its order (say, until play begins).
    std::function<bool()> ready;
  };
  void AddScriptLineKind(const std::string& name, ScriptLineKind kind) { lineKinds_[name] = std::move(kind); }
  const ScriptLineKind* FindScriptLineKind(const std::string& name) const {
    auto it = lineKinds_.find(name);
    return it == lineKinds_.end() ? nullptr : &it->second;
  }

  void FrameStart(double dt) override;
  int Order() const override { return -1000; }

 private:
  friend class InputScript;
  struct Action {
    int id = 0;
    std::string name;
    ActionKind kind = ActionKind::Button;
    int joystickAxis = -1;  ///< 0 x, 1 y.
    std::vector<std::pair<std::string, float>> keys;
    float element = 0;      ///< The on-screen control's value.
    bool tapRelease = false;
    float value = 0;        ///< Sampled.
    bool held = false, before = false;
  };
  struct Edge {
    bool raw = false;       ///< Set between samples.
    bool tapRelease = false;
    bool now = false, before = false;
  };
  Action& ActionFor(int id, ActionKind kindIfNew);
  const Action* FindAction(int id) const;
  static std::string KeyName(const std::string& key);
  void Sample();

  World& world_;
  std::map<int, Action> actions_;
  std::map<std::string, int> actionByName_;
  std::map<std::string, Edge> keys_;
  Edge pointer_;
  Vec2 pendingDrag_{0}, drag_{0};
  Vec2 joystick_{0};
  bool mapsEnabled_ = true;
  std::unique_ptr<InputScript> script_;
  std::map<std::string, ScriptLineKind> lineKinds_;
};

}  // namespace engine

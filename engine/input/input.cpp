/*
 * Turns raw input, set at any time between frames, into answers that hold for a whole frame. Key,
 * pointer and action setters only record a raw state; FrameStart then applies due script lines,
 * calls Sample to move the old state to before and take in the new one, and last raises the
 * pointer and drag events, so their listeners already see the new frame. Actions come from the map
 * asset or are made by the first setter that names their id; queries never make one and read zero
 * or released instead.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "engine/input/input_script.h"

namespace engine {

namespace {
// The map asset names nothing in a scene.
class MapReader : public FieldContext {
 public:
  GameObject* ResolveObject(const std::string&) override { Fail("the input map cannot name objects"); }
  void CheckTemplate(const std::string&) override { Fail("the input map cannot name templates"); }
};
}  // namespace

void InputActionConfig::Validate(FieldContext& ctx) const {
  if (id < 0) ctx.Fail("action id must be 0 or more");
  if (kind != "axis" && kind != "button") ctx.Fail("kind must be \"axis\" or \"button\"");
  if (!joystick.empty() && joystick != "x" && joystick != "y") ctx.Fail("joystick must be \"x\", \"y\" or empty");
  for (const auto& k : keys) {
    if (k.key.empty()) ctx.Fail("a key binding names no key");
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(k.value >= -1 && k.value <= 1)) ctx.Fail("key \"" + k.key + "\" gives a value outside -1..1");
  }
}

void InputMapConfig::Validate(FieldContext& ctx) const {
  std::set<int> ids;
  std::set<std::string> names;
  for (const auto& a : actions) {
    if (!ids.insert(a.id).second) ctx.Fail("action " + std::to_string(a.id) + " is listed twice");
    // Several actions may go without a name; they are then reached by id alone.
    if (!a.name.empty() && !names.insert(a.name).second) ctx.Fail("action name \"" + a.name + "\" is used twice");
  }
}

Input::Input(World& world) : world_(world) {
  auto& assets = world.Assets();
  if (assets.Absent("config", "InputMap")) return;  // a folder or unreadable file in its place is reported by Get
  InputMapConfig config;
  MapReader ctx;
  ctx.file = assets.PathOf("config", "InputMap");
  ReadValue(assets.Get("config", "InputMap"), config, ctx);
  for (const auto& a : config.actions) {
    Action& act = actions_[a.id];
    act.id = a.id;
    act.name = a.name;
    act.kind = a.kind == "axis" ? ActionKind::Axis : ActionKind::Button;
    // Doubles as the index into joystick_, so -1 must be tested for before use.
    act.joystickAxis = a.joystick == "x" ? 0 : a.joystick == "y" ? 1 : -1;
    for (const auto& k : a.keys) act.keys.emplace_back(KeyName(k.key), k.value);
    if (!a.name.empty()) actionByName_[a.name] = a.id;
  }
}

Input::~Input() = default;

std::string Input::KeyName(const std::string& key) {
  std::string k = key;
  // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
  // for which it is undefined.
  std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return k;
}

Input::Action& Input::ActionFor(int id, ActionKind kindIfNew) {
  // An action that exists keeps its kind, so SetAxis on a button of the map changes only its
  // element.
  auto [it, added] = actions_.try_emplace(id);
  if (added) {
    it->second.id = id;
    it->second.kind = kindIfNew;
  }
  return it->second;
}

const Input::Action* Input::FindAction(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : &it->second;
}

int Input::ActionId(const std::string& name) const {
  auto it = actionByName_.find(name);
  return it == actionByName_.end() ? -1 : it->second;
}

ActionKind Input::KindOf(int action) const {
  const Action* a = FindAction(action);
  return a ? a->kind : ActionKind::Button;
}

float Input::GetAxis(int action) const {
  const Action* a = FindAction(action);
  // Only the answer is masked: sampling goes on while the maps are off, so a button held
  // throughout gives no new down edge when they come back.
  return a && mapsEnabled_ ? a->value : 0.f;
}

bool Input::GetButton(int action) const {
  const Action* a = FindAction(action);
  return a && mapsEnabled_ && a->held;
}

bool Input::GetButtonDown(int action) const {
  const Action* a = FindAction(action);
  return a && mapsEnabled_ && a->held && !a->before;
}

bool Input::GetButtonUp(int action) const {
  const Action* a = FindAction(action);
  return a && mapsEnabled_ && !a->held && a->before;
}

void Input::SetAxis(int action, float value) {
  // The finite test comes first because clamp would let NaN through; an infinity gives 0 here, not
  // 1.
  ActionFor(action, ActionKind::Axis).element = std::isfinite(value) ? std::clamp(value, -1.f, 1.f) : 0.f;
}

void Input::SetButton(int action, bool held) {
  Action& a = ActionFor(action, ActionKind::Button);
  a.element = held ? 1.f : 0.f;
  // Cancels the release of a tap not yet sampled, so that a tap followed by a hold stays held.
  a.tapRelease = false;
}

void Input::TapButton(int action) {
  Action& a = ActionFor(action, ActionKind::Button);
  a.element = 1;
  a.tapRelease = true;
}

bool Input::GetKey(const std::string& key) const {
  auto it = keys_.find(KeyName(key));
  return it != keys_.end() && it->second.now;
}

bool Input::GetKeyDown(const std::string& key) const {
  auto it = keys_.find(KeyName(key));
  return it != keys_.end() && it->second.now && !it->second.before;
}

bool Input::GetKeyUp(const std::string& key) const {
  auto it = keys_.find(KeyName(key));
  return it != keys_.end() && !it->second.now && it->second.before;
}

void Input::SetKey(const std::string& key, bool held) {
  Edge& e = keys_[KeyName(key)];
  e.raw = held;
  e.tapRelease = false;
}

void Input::TapKey(const std::string& key) {
  Edge& e = keys_[KeyName(key)];
  e.raw = true;
  e.tapRelease = true;
}

void Input::SetPointer(bool held) {
  pointer_.raw = held;
  pointer_.tapRelease = false;
}

void Input::TapPointer() {
  pointer_.raw = true;
  pointer_.tapRelease = true;
}

void Input::SetJoystick(const Vec2& value) {
  Vec2 v = glm::clamp(value, Vec2(-1), Vec2(1));
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) v = Vec2(0);
  if (v == joystick_) return;
  joystick_ = v;
  JoystickChanged.Invoke(joystick_);
}

void Input::LoadScript(const std::string& path) { PlayScript(InputScript::Load(path, *this)); }

void Input::PlayScript(std::unique_ptr<InputScript> script) { script_ = std::move(script); }

bool Input::ScriptDone() const { return !script_ || script_->Done(); }

void Input::FrameStart(double) {
  if (script_) script_->ApplyDue(world_.Clock().time, *this, world_);
  Sample();
  if (PointerDown()) PointerPressed.Invoke();
  if (drag_ != Vec2(0)) Dragged.Invoke(drag_);
}

void Input::Sample() {
  // A tap from rest, traced: the first sample gives now true, before false and clears raw; the
  // second gives now false, before true, which is the up edge.
  auto edge = [](Edge& e) {
    e.before = e.now;
    e.now = e.raw;
    // A tap shows down for this frame; its release shows at the next sample.
    if (e.tapRelease) {
      e.raw = false;
      e.tapRelease = false;
    }
  };
  for (auto& [name, e] : keys_) edge(e);
  edge(pointer_);
  drag_ = pendingDrag_;
  pendingDrag_ = Vec2(0);

  for (auto& [id, a] : actions_) {
    a.before = a.held;
    // The strongest source wins: the on-screen control, then keys, then the stick.
    float v = a.element;
    for (const auto& [key, kv] : a.keys) {
      auto it = keys_.find(key);
      // Strictly greater, so a tie keeps the earlier source: with D at 1 listed before A at -1 and
      // both held, the value stays 1.
      if (it != keys_.end() && it->second.now && std::fabs(kv) > std::fabs(v)) v = kv;
    }
    if (a.joystickAxis >= 0 && std::fabs(joystick_[a.joystickAxis]) > std::fabs(v)) v = joystick_[a.joystickAxis];
    a.value = v;
    // Exactly 0.5 does not hold; the sign does not matter, so a stick at -0.8 does.
    a.held = std::fabs(v) > 0.5f;
    if (a.tapRelease) {
      a.element = 0;
      a.tapRelease = false;
    }
  }
}

}  // namespace engine

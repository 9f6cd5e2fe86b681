/*
 * Loads a JSON-lines input script and replays it as game time passes. Load reads the file and
 * hands its text to Parse, which checks every line and turns it into a typed entry, so a malformed
 * line throws before anything plays. ApplyDue then walks the cursor next_ over the entries in file
 * order and passes those that are due to the setters of Input, the binding registry or the game's
 * own line kinds. Exceptions from the last two are logged with the line number, and the script
 * goes on.
 */
#include "engine/input/input_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>

#include "engine/binding/registry.h"

namespace engine {

namespace {
// Slack for rounding: a clock at 0.0999999999999 still plays a line at 0.1, and Parse does not
// take so small a step back for time going back.
constexpr double kTimeEpsilon = 1e-9;
// Parse tests for these names one by one and its final branch takes what remains as command or
// set, so a name added here needs its own branch there and a place in the "expected one of"
// message.
const char* const kKinds[] = {"axis", "button", "key", "joystick", "pointer", "drag", "command", "set"};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& message) {
  throw LoadError(file, "line " + std::to_string(line), message);
}

Vec2 ReadPair(const Json& j, const std::string& file, int line, const char* what) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number() || !std::isfinite(j[0].get<double>()) ||
      !std::isfinite(j[1].get<double>()))
    Fail(file, line, std::string("\"") + what + "\" expects [x, y] numbers");
  return Vec2(j[0].get<float>(), j[1].get<float>());
}
}  // namespace

std::unique_ptr<InputScript> InputScript::Load(const std::string& path, const Input& input) {
  // Opened without waiting, then looked at through the open file: a FIFO
  // would block the open (and every signal) until a writer came, a device
  // reads for ever; only a regular file of a bounded size is a script.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw LoadError(path, "", std::string("cannot read the input script: ") + std::strerror(errno));
  // Closes the descriptor on each way out, including the throws below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw LoadError(path, "", std::string("cannot read the input script: ") + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw LoadError(path, "", "is a folder, not an input script");
  if (!S_ISREG(st.st_mode)) throw LoadError(path, "", "is not a regular file, so not an input script");
  const auto tooLarge = [&path] {
    return LoadError(path, "", "the input script is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB");
  };
  // Refuses a large file before any of it is read; the loop below repeats the test on the bytes
  // that really arrive.
  if (st.st_size > kMaxScriptBytes) throw tooLarge();
  // The size may change while it is read: at most one byte past the limit is read.
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal that came before any byte was read is no failure, so the read is tried again.
      if (errno == EINTR) continue;
      throw LoadError(path, "", std::string("cannot read the input script: ") + std::strerror(errno));
    }
    if (n == 0) break;
    text.append(buf, std::size_t(n));
    if (text.size() > std::size_t(kMaxScriptBytes)) throw tooLarge();
  }
  return Parse(text, path, input);
}

// Names are resolved against input as it stands now: action names become ids, and the game's line
// kinds must already have been added, or their lines are refused.
std::unique_ptr<InputScript> InputScript::Parse(const std::string& text, const std::string& file, const Input& input) {
  auto script = std::make_unique<InputScript>();
  script->file_ = file;
  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  double lastT = 0;
  while (std::getline(lines, raw)) {
    // Blank lines and # comments count too, so that error messages give the line number an editor
    // shows.
    ++number;
    // getline removes only the line feed. With CRLF endings the carriage return left behind would
    // make a blank line look filled and fail as JSON.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const auto first = raw.find_first_not_of(" \t");
    if (first == std::string::npos || raw[first] == '#') continue;
    Json j;
    try {
      j = Json::parse(raw);
    } catch (const Json::parse_error& e) {
      Fail(file, number, "invalid JSON at column " + std::to_string(e.byte));
    } catch (const Json::out_of_range&) {
      // A number past a double ("1e309") is refused like any malformed line.
      Fail(file, number, "a number out of range");
    }
    if (!j.is_object()) Fail(file, number, "expected an object");
    Line l;
    l.number = number;
    // The order of the tests matters: contains comes first because operator[] would insert a
    // missing "t", and the type is known before get reads it.
    if (!j.contains("t") || !j["t"].is_number() || !std::isfinite(j["t"].get<double>()) || j["t"].get<double>() < 0)
      Fail(file, number, "expected a time \"t\" in seconds, 0 or more");
    l.t = j["t"].get<double>();
    // Equal times are allowed and play in file order; after a line at 2, one at 1.5 is refused.
    // ApplyDue relies on this order, since it stops at the first line not yet due.
    if (l.t + kTimeEpsilon < lastT) {
      std::ostringstream msg;
      msg << "time goes back (from " << lastT << " to " << l.t << ")";
      Fail(file, number, msg.str());
    }
    lastT = l.t;

    std::string kind;
    for (const char* k : kKinds)
      if (j.contains(k)) {
        if (!kind.empty()) Fail(file, number, "a line holds one input; found \"" + kind + "\" and \"" + k + "\"");
        kind = k;
      }
    const Input::ScriptLineKind* game = nullptr;
    // kind carries over from the search above, so a built-in name and a game name on one line are
    // refused just as two built-in ones are.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (const auto* g = input.FindScriptLineKind(it.key())) {
        if (!kind.empty()) Fail(file, number, "a line holds one input; found \"" + kind + "\" and \"" + it.key() + "\"");
        kind = it.key();
        game = g;
      }
    if (kind.empty()) {
      std::string kinds = "axis, button, key, joystick, pointer, drag, command, set";
      for (const auto& [name, k] : input.lineKinds_) kinds += ", " + name;
      Fail(file, number, "expected one of " + kinds);
    }
    if (game) {
      for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "t" && it.key() != kind && std::find(game->keys.begin(), game->keys.end(), it.key()) == game->keys.end())
          Fail(file, number, "unknown key \"" + it.key() + "\" for " + kind);
      try {
        if (game->check) game->check(j);
      } catch (const std::exception& e) {
        Fail(file, number, e.what());
      }
      l.kind = Kind::Game;
      l.name = kind;
      // Keeps the whole line, "t" included, so that apply is given the same object check has seen.
      l.json = j;
      script->lines_.push_back(std::move(l));
      continue;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& k = it.key();
      // Joystick, pointer and drag lines hold their data under their own key, so a "value" there
      // is refused.
      const bool ok = k == "t" || k == kind || (k == "value" && (kind == "axis" || kind == "button" || kind == "key" || kind == "set")) ||
                      (k == "arg" && kind == "command");
      if (!ok) Fail(file, number, "unknown key \"" + k + "\" for " + kind);
    }
    const Json& v = j[kind];

    // A numeric id is taken without a look at the action's kind, as actions outside the map are
    // made on first use. A name must be in the map and be of the expected kind.
    auto action = [&](ActionKind expected) {
      if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 1'000'000) {
        l.action = v.get<int>();
        return;
      }
      if (v.is_string()) {
        l.action = input.ActionId(v.get<std::string>());
        if (l.action < 0) Fail(file, number, "no action named \"" + v.get<std::string>() + "\" in the input map");
        if (input.KindOf(l.action) != expected)
          Fail(file, number, "action \"" + v.get<std::string>() + "\" is not " + (expected == ActionKind::Axis ? "an axis" : "a button"));
        return;
      }
      Fail(file, number, "\"" + kind + "\" expects an action id (0 or more) or a name");
    };
    // Without "value" the line is a tap: {"t": 1, "button": 5} is down for one frame, while
    // "value": true holds until a later input releases it.
    auto heldOrTap = [&]() {
      if (!j.contains("value")) {
        l.tap = true;
        return;
      }
      if (!j["value"].is_boolean()) Fail(file, number, "\"value\" of " + kind + " expects true or false");
      l.held = j["value"].get<bool>();
    };

    if (kind == "axis") {
      l.kind = Kind::Axis;
      action(ActionKind::Axis);
      if (!j.contains("value") || !j["value"].is_number() || !std::isfinite(j["value"].get<double>()))
        Fail(file, number, "\"axis\" needs a number \"value\"");
      l.value = j["value"].get<float>();
    } else if (kind == "button") {
      l.kind = Kind::Button;
      action(ActionKind::Button);
      heldOrTap();
    } else if (kind == "key") {
      l.kind = Kind::Key;
      if (!v.is_string() || v.get<std::string>().empty()) Fail(file, number, "\"key\" expects a key name");
      l.name = v.get<std::string>();
      heldOrTap();
    } else if (kind == "joystick") {
      l.kind = Kind::Joystick;
      l.vec = ReadPair(v, file, number, "joystick");
    } else if (kind == "pointer") {
      l.kind = Kind::Pointer;
      if (v.is_boolean()) l.held = v.get<bool>();
      else if (v.is_string() && v.get<std::string>() == "tap") l.tap = true;
      else Fail(file, number, "\"pointer\" expects true, false or \"tap\"");
    } else if (kind == "drag") {
      l.kind = Kind::Drag;
      l.vec = ReadPair(v, file, number, "drag");
    } else {
      l.kind = kind == "command" ? Kind::Command : Kind::Set;
      // Only the dot is checked here; the name itself first reaches the registry when the line is
      // due.
      if (!v.is_string() || v.get<std::string>().find('.') == std::string::npos)
        Fail(file, number, "\"" + kind + "\" expects \"Context.Name\"");
      l.name = v.get<std::string>();
      if (l.kind == Kind::Command && j.contains("arg")) {
        if (!j["arg"].is_boolean() && !j["arg"].is_number_integer()) Fail(file, number, "\"arg\" expects an integer or true or false");
        l.json = j["arg"];
      }
      if (l.kind == Kind::Set) {
        if (!j.contains("value")) Fail(file, number, "\"set\" needs a \"value\"");
        l.json = j["value"];
      }
    }
    script->lines_.push_back(std::move(l));
  }
  return script;
}

void InputScript::ApplyDue(double now, Input& input, World& world) {
  while (next_ < lines_.size() && lines_[next_].t <= now + kTimeEpsilon) {
    // Asked before the cursor moves, so a line that is not ready is tried again at the next call
    // and holds back those after it.
    if (lines_[next_].kind == Kind::Game)
      if (const auto* g = input.FindScriptLineKind(lines_[next_].name); g && g->ready && !g->ready()) return;
    // The cursor moves on before the line is applied, so a line that throws is not repeated.
    const Line& l = lines_[next_++];
    switch (l.kind) {
      case Kind::Axis: input.SetAxis(l.action, l.value); break;
      case Kind::Button:
        if (l.tap) input.TapButton(l.action);
        else input.SetButton(l.action, l.held);
        break;
      case Kind::Key:
        if (l.tap) input.TapKey(l.name);
        else input.SetKey(l.name, l.held);
        break;
      case Kind::Joystick: input.SetJoystick(l.vec); break;
      case Kind::Pointer:
        if (l.tap) input.TapPointer();
        else input.SetPointer(l.held);
        break;
      // Drags add up: two due in the same frame give their sum.
      case Kind::Drag: input.AddDrag(l.vec); break;
      case Kind::Game:
        try {
          if (const auto* g = input.FindScriptLineKind(l.name); g && g->apply) g->apply(l.json);
        } catch (const std::exception& e) {
          world.GetLog().Error(file_ + ": line " + std::to_string(l.number) + ": " + e.what());
        }
        break;
      case Kind::Command:
      case Kind::Set:
        try {
          // Fetched inside the try, so that an exception from getting the registry also ends as a
          // logged line.
          auto& reg = world.System<BindingRegistry>();
          if (l.kind == Kind::Command) reg.Invoke(l.name, l.json);
          else reg.Set(l.name, l.json);
        } catch (const std::exception& e) {
          world.GetLog().Error(file_ + ": line " + std::to_string(l.number) + ": " + e.what());
        }
        break;
    }
  }
}

}  // namespace engine

#pragma once
// Scripted input: a JSON-lines file of timed inputs, one object a line, that
// drives a headless run (`castle --input FILE`). Blank lines and lines that
// start with "#" are skipped. "t" is the game time in seconds at which the
// line applies (the first frame whose time reaches it); times never go back.
//
//   {"t": 0.5, "axis": 2, "value": 1}            an axis action (id or map name) held at a value
//   {"t": 1.0, "button": "Jump"}                 a tap: down for one frame, up the next
//   {"t": 1.0, "button": 7, "value": true}       held (false releases)
//   {"t": 2.0, "key": "B", "value": true}        a raw key; without "value", a tap
//   {"t": 2.0, "joystick": [0, 1]}               the on-screen stick
//   {"t": 2.5, "pointer": true}                  primary pointer held, false released, "tap"
//   {"t": 2.5, "drag": [12, -3]}                 a drag for one frame
//   {"t": 12.5, "command": "MainUIContext.ArmyButtonCommand"}   with optional "arg": int or bool
//   {"t": 13, "set": "MainUIContext.IsEnabled", "value": true}  a bound value by name
// The game adds kinds of its own with Input::AddScriptLineKind; each says
// its keys where it is added.

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"

namespace engine {

class InputScript {
 public:
  /// The largest script read: far past any hand-written or recorded one.
  static constexpr long long kMaxScriptBytes = 16LL << 20;

  enum class Kind { Axis, Button, Key, Joystick, Pointer, Drag, Command, Set, Game };
  struct Line {
    int number = 0;       ///< Line in the file, from 1.
    double t = 0;
    Kind kind = Kind::Axis;
    int action = -1;
    std::string name;     ///< Key, command or value path; a game kind's name.
    bool tap = false;
    bool held = false;
    float value = 0;
    Vec2 vec{0};
    Json json;            ///< Command argument or value to set; a game kind's whole line.
  };

  /// Reads and checks a script, a regular file of at most kMaxScriptBytes;
  /// throws LoadError naming the file (and the line).
  static std::unique_ptr<InputScript> Load(const std::string& path, const Input& input);
  static std::unique_ptr<InputScript> Parse(const std::string& text, const std::string& file, const Input& input);

  /// Applies every line due by `now`, in file order. Commands that fail are
  /// logged as one error line naming the script's file and line.
  void ApplyDue(double now, Input& input, World& world);
  bool Done() const { return next_ >= lines_.size(); }
  const std::vector<Line>& Lines() const { return lines_; }
  const std::string& File() const { return file_; }

 private:
  std::string file_;
  std::vector<Line> lines_;
  std::size_t next_ = 0;
};

}  // namespace engine

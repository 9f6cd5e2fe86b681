#pragma once
// Army orders in input scripts (`castle --input FILE`), given through the
// army management window as a player's taps would:
//
//   {"t": 40, "send": 2, "from": "wall", "to": "rest"}
//   {"t": 41, "send": 3, "from": "rest", "to": "castle", "type": "archer"}
//   {"t": 90, "send": "everyone"}
//
// "send" is a number (1 to 100) or "everyone" (the everybody-to-rest
// button, which takes no other key); "from" and "to" are two different posts
// (wall, castle, guard, patrol, rest); "type" (swordsman, archer, knight) is
// the one unit type to move; without it the types are taken in that order,
// each sent apart, until the number is reached. Each line presses the HUD's
// army button, waits for the window to open, chooses, presses plus as often
// as the window lets it, sends and closes the window. What happened is told
// as one line ("army: sent 2 archers from the wall to rest (wall 3, rest
// 2)"), with the counts the window's "from" buttons show afterwards. Lines
// wait for play to begin, and each waits for the one before it.

#include <deque>
#include <optional>
#include <string>

#include "core/state/game_enums.h"
#include "engine/observable.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace screens {

class ArmyScriptLines final : public engine::WorldSystem {
 public:
  /// Game seconds a line waits for the window to open.
  static constexpr double kOpenLimit = 5;

  explicit ArmyScriptLines(engine::World& world) : world_(world) {}

  struct Order {
    bool everyone = false;
    int count = 0;
    core::UnitLocation from = core::UnitLocation::Wall, to = core::UnitLocation::Rest;
    std::optional<core::UnitType> type;
  };
  /// Reads a "send" line; throws std::invalid_argument with the reason.
  static Order Read(const engine::Json& line);

  void Queue(const Order& order) { waiting_.push_back(order); }
  bool Idle() const { return !current_ && waiting_.empty(); }
  void BeforeFrame(double dt) override;

  /// One line per order, "army: ...".
  engine::Event<const std::string&> told;

 private:
  void Begin();
  void Act(const Order& order);
  void Close();

  engine::World& world_;
  std::deque<Order> waiting_;
  std::optional<Order> current_;
  double deadline_ = 0;
};

/// Adds the "send" line kind to the world's input; call before loading a script.
void AddArmyScriptLines(engine::World& world);

}  // namespace screens

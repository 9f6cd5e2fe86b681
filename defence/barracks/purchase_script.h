#pragma once
// Army purchases in input scripts (`castle --input FILE`), as the barracks
// window's buy button makes them:
//
//   {"t": 5, "buy": "swordsman", "post": "wall"}
//   {"t": 6, "buy": "archer", "post": "castle", "count": 3}
//
// "buy" is swordsman, archer or knight; "post" is wall, castle (the defence
// line before the gate), guard, patrol or rest; "count" (1 to 100, default 1)
// buys that many at once. Where the game has a barracks window the line is
// its taps (the taps given to AddPurchaseScriptLines: the type, the post,
// the buy button count times); without one each request goes on the bus as
// CreateUnitRequestCommand. Either way the price, the queue and its errors
// are the game's own.
//
//   {"t": 1, "coins": 200}
//
// grants coins as a chest or a quest would (GivePlayerCoinsCommand, from
// "InputScript"), 1 to 1000000, so a short run can afford its purchases.
//
// Both wait for play to begin: a line due while the town loads would reach a
// state that the new game's start then replaces.

#include <functional>
#include <optional>
#include <string>

#include "core/state/game_enums.h"
#include "engine/world.h"

namespace defence {

/// A "buy" line carried out as the player's taps; false when there is nothing to tap.
using PurchaseTaps = std::function<bool(core::UnitType type, core::UnitLocation post, int count)>;

/// Adds the "buy" and "coins" line kinds to the world's input; call before loading a script.
void AddPurchaseScriptLines(engine::World& world, PurchaseTaps taps = {});

std::optional<core::UnitType> UnitTypeByName(const std::string& name);
std::optional<core::UnitLocation> PostByName(const std::string& name);
/// "swordsman", "archer", "knight"; "unit" for others.
const char* UnitTypeName(core::UnitType type);
/// "wall", "castle", "guard", "patrol", "rest"; "post" for others.
const char* PostName(core::UnitLocation post);

}  // namespace defence

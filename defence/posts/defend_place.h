#pragma once
// One place of a post, the calls every post takes from its units, and the
// rules the posts share: which kind of unit a record belongs to, and where
// the places of a row lie.
//
// The managers make the places (they are never placed in a scene) and the
// unit that takes one writes its fields.

#include <memory>
#include <optional>

#include "core/state/game_enums.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/layers.h"

namespace battle {
class Defender;
}  // namespace battle

namespace engine {
class World;
}

namespace defence {


struct DefendPlace {
  engine::Vec3 position{0};             ///< On the ground or the wall walk. World metres.
  bool empty = true;                    ///< Nobody holds the place.
  bool onPlace = false;                 ///< The holder has arrived.
  engine::Vec3 dir{0, 0, 1};            ///< Where a unit at the place faces (unit length).
  engine::Handle<battle::Defender> defenderUnit; ///< The holder, or none.
};
using DefendPlacePtr = std::shared_ptr<DefendPlace>;

/// What a unit calls on the post it takes or leaves; the four managers and the
/// rest infrastructure implement it.
class IUnitPost {
 public:
  virtual ~IUnitPost() = default;
  /// The unit was ordered here: counted (the saved counter only in peace) and kept.
  virtual void AddUnit(battle::Defender& def) = 0;
  /// The unit leaves (also when it dies): the same counters down, dropped from the list.
  virtual void RemoveUnit(battle::Defender& def) = 0;
  /// Orders the first unit of that type (0 swordsman, 1 archer, 2 knight) here to post targetPos.
  virtual void SendTo(int soldierType, int targetPos) = 0;
};

/// The counted type of a unit: a swordsman (soldier AI, kind SOLDIER), an
/// archer (archer AI) or a knight (soldier AI, kind KNIGHT); nothing for the
/// captain, the princess, the older standalone knight and anything else,
/// which no counter follows.
std::optional<core::UnitType> ClassifyUnit(const battle::Defender& def);
/// The unit is of that type (0, 1, 2) by the same rules; false for any other number.
bool IsUnitOfType(const battle::Defender& def, int soldierType);

/// Offset along X of place i of a row with spacing d, alternating sides from
/// the middle, negative X first: the half pattern gives -0.5d, +0.5d, -1.5d ...,
/// the whole pattern -d, +d, -2d ...
float SideBySideOffset(int i, float d, bool halfPattern);


/// Changes the live counter of a post and type by delta and, in peace only,
/// the saved counter too.
void CountUnit(engine::World& world, core::UnitLocation post, core::UnitType type, int delta);

}  // namespace defence

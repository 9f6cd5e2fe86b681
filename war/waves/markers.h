#pragma once
// Scene markers with no behaviour of their own: the two walk lines inside the
// gate, found by type by the foot soldiers, and the dragon test stand.

#include "engine/reflect.h"

namespace war {

/// Marks the box just inside the gate that enemies walk to first.
class CastleWalkLine1 : public engine::Component {};
/// Marks the box deeper inside, towards the princess.
class CastleWalkLine2 : public engine::Component {};

/// A placeholder with no behaviour.
class DragonTestAI : public engine::Component {};

}  // namespace war

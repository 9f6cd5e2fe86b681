#pragma once
// The ground under a point, as units, siege engines and posts find where to
// stand or walk.

#include "engine/math.h"
#include "engine/physics/layers.h"

namespace engine {
class World;
}

namespace battle {

/// A ray from the point straight down, at most dist long, against the mask
/// (triggers ignored): the point hit, or the world origin when nothing is hit.
engine::Vec3 DropPoint(engine::World& world, const engine::Vec3& point, float dist, engine::LayerMask mask);

}  // namespace battle

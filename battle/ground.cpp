/*
 * Finds the ground below a point with one downward ray; callers cannot tell a miss from a hit at
 * the origin.
 */
#include "battle/ground.h"

#include "engine/physics/physics.h"
#include "engine/world.h"

namespace battle {

engine::Vec3 DropPoint(engine::World& world, const engine::Vec3& point, float dist, engine::LayerMask mask) {
  engine::RaycastHit hit;
  if (world.System<engine::Physics>().Raycast(point, engine::Vec3(0, -1, 0), &hit, dist, mask, engine::QueryTriggers::Ignore))
    return hit.point;
  return engine::Vec3(0);
}

}  // namespace battle

/*
 * Picks random points in a box and finds the ground under a point with a downward physics ray. The
 * on-ground variant chains the two: the two-axis pick supplies x, z and a start height, and the
 * ray replaces that height.
 */
#include "core/flow/universal_methods.h"

#include "engine/physics/physics.h"

namespace core {

CASTLE_COMPONENT(UniversalMethods);

engine::Vec3 UniversalMethods::RandomPointInBounds2Axis(const engine::BoxCollider& box) {
  const engine::Bounds b = box.WorldBounds();
  auto& rng = world().Rng();
  // Separate statements fix the order of the draws, x before z.
  const float x = rng.Range(b.min.x, b.max.x);
  const float z = rng.Range(b.min.z, b.max.z);
  return {x, box.transform().Position().y, z};
}

engine::Vec3 UniversalMethods::RandomPointInBoundsOnGround(const engine::BoxCollider& box) {
  const engine::Vec3 p = RandomPointInBounds2Axis(box);
  return FindPointOnTerrain(p.x, p.y, p.z);
}

engine::Vec3 UniversalMethods::FindPointOnTerrain(float x, float y, float z) {
  engine::RaycastHit hit;
  // With the default fields the ray starts 5 above the point and runs 10 down, so ground from 5
  // above to 5 below is found.
  const engine::Vec3 origin = engine::Vec3(x, y, z) + _heightVec;
  // Trigger volumes on the ground layer are not ground to stand on.
  if (world().System<engine::Physics>().Raycast(origin, engine::Vec3(0, -1, 0), &hit, _raycastDist, _groundLayer,
                                                engine::QueryTriggers::Ignore))
    return hit.point;
  return engine::Vec3(0);
}

engine::Vec3 UniversalMethods::FindPointOnTerrain(const engine::Transform& t) {
  const engine::Vec3 p = t.Position();
  return FindPointOnTerrain(p.x, p.y, p.z);
}

engine::Vec3 UniversalMethods::RandomPointInBounds3Axis(const engine::BoxCollider& box) {
  auto& rng = world().Rng();
  const engine::Vec3 half = box.size * 0.5f;
  // Drawn in the box's local space, so the transform below applies the object's rotation too.
  const engine::Vec3 local(rng.Range(-half.x, half.x), rng.Range(-half.y, half.y), rng.Range(-half.z, half.z));
  return box.transform().TransformPoint(local);
}

}  // namespace core

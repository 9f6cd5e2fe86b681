#pragma once
// Random points in box volumes and the ground point below a point, found by
// a downward ray. The army start spawner and the townsfolk's quick return
// place units with it.

#include "engine/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace core {

class UniversalMethods final : public engine::Component {
 public:
  engine::LayerMask _groundLayer = engine::LayerBit(8);  ///< What counts as ground.
  engine::Vec3 _heightVec{0, 5, 0};                      ///< Offset of a ray's start above the point. Metres.
  float _raycastDist = 10;                               ///< Length of the downward ray. Metres. [Limit: >= 0]

  static void Fields(engine::FieldList<UniversalMethods>& f) {
    f("_groundLayer", &UniversalMethods::_groundLayer)("_heightVec", &UniversalMethods::_heightVec)(
        "_raycastDist", &UniversalMethods::_raycastDist);
  }

  static UniversalMethods* I(const engine::World& world) { return world.Instance<UniversalMethods>(); }
  void OnCreated() override { world().SetInstance<UniversalMethods>(this); }
  void OnDestroyed() override { world().ClearInstance<UniversalMethods>(this); }

  /// x and z uniform within the box's world bounds, y the box object's
  /// height, then dropped to the ground below.
  engine::Vec3 RandomPointInBoundsOnGround(const engine::BoxCollider& box);
  /// The ground hit of a ray straight down from the point raised by
  /// _heightVec, at most _raycastDist long; the zero vector when it hits nothing.
  engine::Vec3 FindPointOnTerrain(float x, float y, float z);
  engine::Vec3 FindPointOnTerrain(const engine::Transform& t);
  /// x and z as above, y the box object's height; no ground search.
  engine::Vec3 RandomPointInBounds2Axis(const engine::BoxCollider& box);
  /// Uniform inside the box's own size, carried to world space by its transform.
  engine::Vec3 RandomPointInBounds3Axis(const engine::BoxCollider& box);
};

}  // namespace core

#pragma once
// Colliders: the shapes an object takes part in physics with. A collider
// sits on its object's layer and carries its object's tag; it follows its
// object's pose and scale. Solid colliders block rays, casts and movers;
// triggers only report overlaps through the trigger hooks. Disabling the
// component (or deactivating the object) takes it out of the world.

#include <cstdint>
#include <vector>

#include "engine/physics/layers.h"
#include "engine/reflect.h"

namespace engine {

class Physics;
class RigidBody;
namespace detail {
struct ColliderBody;
}

/// World-space axis-aligned bounds.
struct Bounds {
  Vec3 min{0};
  Vec3 max{0};
  Vec3 Center() const { return (min + max) * 0.5f; }
  Vec3 Size() const { return max - min; }
};

class Collider : public Component {
 public:
  bool isTrigger = false;  ///< Reports overlaps instead of blocking.
  Vec3 center{0};          ///< Shape centre in the object's local space (scaled with it). Metres.
  /// Baked into the navigation mesh: its up-facing surfaces become walkable.
  bool walkable = false;
  /// Baked into the navigation mesh as a blocker: its volume is never walkable.
  bool navObstacle = false;
  int navArea = 0;  ///< Navigation area of its walkable surfaces. [Limit: 0..15]

  template <class T>
  static void BaseFields(FieldList<T>& f) {
    f("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))("center", static_cast<Vec3 T::*>(&Collider::center))(
        "walkable", static_cast<bool T::*>(&Collider::walkable))("navObstacle", static_cast<bool T::*>(&Collider::navObstacle))(
        "navArea", static_cast<int T::*>(&Collider::navArea));
  }

  int Layer() const;
  const std::string& Tag() const;
  bool CompareTag(const std::string& tag) const { return Tag() == tag; }
  bool IsTrigger() const { return isTrigger; }
  void SetTrigger(bool on) { isTrigger = on; }
  /// The rigid body this collider moves with (on its object or a parent), if any.
  RigidBody* AttachedRigidBody() const;
  /// World bounds of the shape at the object's current pose.
  virtual Bounds WorldBounds() const;
  /// Highest point of the shape at the current pose (for pictures). Metres.
  float Top() const { return WorldBounds().max.y; }
  /// Nearest point of the shape's bounds to p (cheap, for distance sorting).
  Vec3 ClosestPointOnBounds(const Vec3& p) const;

  /// Appends the shape's surface in world space (triangles, three indices each).
  virtual void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const = 0;

  void OnEnabled() override;
  void OnDisabled() override;

  /// Registration order in the physics world; ties of equal object order break on it.
  std::uint64_t Serial() const { return serial_; }

 protected:
  /// Local-space bounds of the shape before the object's scale (centre included).
  virtual Bounds LocalBounds() const = 0;

 private:
  friend class Physics;
  detail::ColliderBody* body_ = nullptr;  ///< Owned by the physics world while enabled.
  std::uint64_t serial_ = 0;
};

/// An oriented box.
class BoxCollider : public Collider {
 public:
  Vec3 size{1};  ///< Edge lengths before the object's scale. Metres. [Limit: >= 0]
  static void Fields(FieldList<BoxCollider>& f) {
    BaseFields(f);
    f("size", &BoxCollider::size);
  }
  /// Half edge lengths in world metres (scale applied).
  Vec3 WorldHalfExtents() const;
  void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;

 protected:
  Bounds LocalBounds() const override;
};

/// A sphere; its radius scales with the largest axis of the object's scale.
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  ///< Metres. [Limit: >= 0]
  static void Fields(FieldList<SphereCollider>& f) {
    BaseFields(f);
    f("radius", &SphereCollider::radius);
  }
  Vec3 WorldCenter() const;
  float WorldRadius() const;
  Bounds WorldBounds() const override;
  void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;

 protected:
  Bounds LocalBounds() const override;
};

/// A capsule along one local axis; height is the whole length, caps included.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;  ///< Metres. [Limit: >= 0]
  float height = 2;     ///< End to end, caps included. Metres. [Limit: >= 2 * radius]
  int direction = 1;    ///< Axis: 0 x, 1 y, 2 z.
  static void Fields(FieldList<CapsuleCollider>& f) {
    BaseFields(f);
    f("radius", &CapsuleCollider::radius)("height", &CapsuleCollider::height)("direction", &CapsuleCollider::direction);
  }
  /// World centres of the two end spheres and the world radius.
  void WorldSegment(Vec3& point0, Vec3& point1, float& worldRadius) const;
  /// World radius and distance between the end-sphere centres; unlike the
  /// segment's own length, exact whatever the rotation. Metres.
  void WorldSize(float& worldRadius, float& segmentLength) const;
  Bounds WorldBounds() const override;
  void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;

 protected:
  Bounds LocalBounds() const override;
};

/// A static triangle mesh (ground, ramps, odd walls). It does not collide with
/// other meshes; moving it is allowed but costly.
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;  ///< Local-space points. Metres.
  std::vector<int> triangles;  ///< Three vertex indices per triangle.
  static void Fields(FieldList<MeshCollider>& f) {
    BaseFields(f);
    f("vertices", &MeshCollider::vertices)("triangles", &MeshCollider::triangles);
  }
  /// Call after changing the mesh of an enabled collider.
  void MeshChanged() { ++meshVersion_; }
  std::uint32_t MeshVersion() const { return meshVersion_; }
  void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;

 protected:
  Bounds LocalBounds() const override;

 private:
  std::uint32_t meshVersion_ = 0;
};

}  // namespace engine

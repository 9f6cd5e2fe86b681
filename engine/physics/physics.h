#pragma once
// The physics world of one engine::World: colliders, rigid bodies, queries
// and trigger events, on a Bullet collision world underneath.
//
// Queries see colliders at the poses of the last sync. Poses are synced at
// each physics step and lazily before the first query of every frame phase
// (before the frame, after it); SyncTransforms() forces it for an object
// moved and queried in the same hook.
//
// Results come in a stable order: overlaps by object creation order, then by
// collider registration; ray and cast hits by distance, ties the same way.
//
// Trigger events: once per physics step, after rigid bodies moved, the
// touching pairs with at least one trigger or one rigid body are diffed with
// the previous step's and delivered as exits, then enters, then stays. Both
// objects of a pair are told, each with the other's collider. A collider
// that goes away (disabled, deactivated, destroyed) drops its pairs without
// an exit; when it comes back, its overlaps are entered afresh.

#include <limits>
#include <memory>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigid_body.h"
#include "engine/world.h"

class btCollisionWorld;

namespace engine {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// Whether a query reports triggers.
enum class QueryTriggers { Collide, Ignore };

struct RaycastHit {
  Vec3 point{0};            ///< World point of contact.
  Vec3 normal{0};           ///< Surface normal there, unit length.
  float distance = 0;       ///< From the query's origin along its direction. Metres.
  Collider* collider = nullptr;
  GameObject* gameObject() const { return collider ? &collider->gameObject() : nullptr; }
};

class Physics : public WorldSystem {
 public:
  explicit Physics(World& world);
  ~Physics() override;

  Vec3 gravity{0, -9.81f, 0};  ///< Metres a second squared.

  // --- Queries (no query changes the world) ---
  /// The nearest hit along a ray; direction need not be unit length.
  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit = nullptr, float maxDistance = kInfinity,
               LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  /// Every hit along a ray, nearest first.
  std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                     LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  /// The nearest hit on the segment from..to.
  bool Linecast(const Vec3& from, const Vec3& to, RaycastHit* hit = nullptr, LayerMask mask = kAllLayers,
                QueryTriggers triggers = QueryTriggers::Collide);
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, LayerMask mask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
  std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation = Quat(1, 0, 0, 0),
                                    LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  /// A capsule between the centres of its two end spheres.
  std::vector<Collider*> OverlapCapsule(const Vec3& point0, const Vec3& point1, float radius, LayerMask mask = kAllLayers,
                                        QueryTriggers triggers = QueryTriggers::Collide);
  /// Sweeps a sphere; colliders of `ignore` and its descendants are skipped.
  bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit* hit = nullptr,
                  float maxDistance = kInfinity, LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide,
                  const GameObject* ignore = nullptr);
  /// Sweeps a capsule given by its end-sphere centres. Hits already touching at
  /// the start, with the motion leaving them, are not reported.
  bool CapsuleCast(const Vec3& point0, const Vec3& point1, float radius, const Vec3& direction, RaycastHit* hit = nullptr,
                   float maxDistance = kInfinity, LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide,
                   const GameObject* ignore = nullptr);

  /// Brings every collider to its object's current pose.
  void SyncTransforms();
  /// Enabled colliders in creation order.
  std::vector<Collider*> Colliders() const;
  std::vector<RigidBody*> Bodies() const;
  std::size_t ColliderCount() const;

  // --- World hooks ---
  void PhysicsStep(double dt) override;
  void BeforeFrame(double dt) override { needSync_ = true; }
  void AfterFrame(double dt) override { needSync_ = true; }
  int Order() const override { return 100; }

  // --- Engine internals ---
  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(RigidBody* b);
  void Unregister(RigidBody* b);
  /// The Bullet world underneath, for benchmarks and engine tools only.
  btCollisionWorld* BulletWorld();

 private:
  struct Impl;
  void EnsureSynced() {
    if (needSync_) SyncTransforms();
  }
  void MoveBodies(float dt);
  void DiffTriggers();

  World& world_;
  std::unique_ptr<Impl> impl_;
  bool needSync_ = true;
};

}  // namespace engine

#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>
#include <glm/gtx/quaternion.hpp>

namespace engine {

namespace {
constexpr float kContactSlop = 0.005f;      // metres of gap that still count as touching
constexpr float kMaxQueryLength = 1.0e5f;   // stands in for an endless ray
constexpr float kMaxBoxMargin = 0.04f;      // Bullet's default collision margin
constexpr int kTriggerFlag = 1;             // the collider reports instead of blocking
constexpr int kSensorFlag = 2;              // trigger or rigid body: its contacts become events

// Broadphase groups: two plain solids never make an event, so the broadphase
// keeps no pair of them. Every mask takes Bullet's default group too, so plain
// Bullet queries still see everything.
constexpr int kPlainGroup = 64;
constexpr int kSensorGroup = 128;
constexpr int kPlainMask = btBroadphaseProxy::DefaultFilter | kSensorGroup;
constexpr int kSensorMask = btBroadphaseProxy::AllFilter;

// The kinds of collider, as measured into ColliderBody::params[0].
enum ShapeKind { kNoKind = 0, kBoxKind = 1, kSphereKind = 2, kCapsuleKind = 3, kMeshKind = 4 };

btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
}  // namespace

namespace detail {
/// The Bullet side of one enabled collider.
struct ColliderBody {
  Collider* collider = nullptr;
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;
  float params[8] = {};          ///< Shape parameters it was built with.
  std::uint32_t meshVersion = 0;
  RigidBody* body = nullptr;     ///< Attached rigid body, refreshed on sync.
  std::uint64_t order = 0;       ///< Object creation order.
  int kind = 0;                  ///< ShapeKind of the collider's class, found once.
  bool convex = true;
  bool moved = true;             ///< Pose, shape or flags changed since the last contact pass.
  std::uint64_t poseStamp = 0;   ///< Transform change clock when pose and shape were last taken.
  float local[8] = {};           ///< The collider's own shape fields then.
};
}  // namespace detail

using detail::ColliderBody;

namespace {
struct Key {
  std::uint64_t order, serial;
  bool operator<(const Key& o) const { return order != o.order ? order < o.order : serial < o.serial; }
  bool operator==(const Key& o) const = default;
};
Key KeyOf(const ColliderBody* b) { return {b->order, b->collider->Serial()}; }

ColliderBody* BodyOf(const btCollisionObject* o) { return static_cast<ColliderBody*>(o->getUserPointer()); }

/// The shared filter of every query.
struct Filter {
  LayerMask mask = kAllLayers;
  bool ignoreTriggers = false;
  const GameObject* ignore = nullptr;
  bool Accept(const btCollisionObject* co) const {
    if (!InMask(mask, co->getUserIndex())) return false;
    if (ignoreTriggers && (co->getUserIndex2() & kTriggerFlag)) return false;
    if (ignore) {
      const GameObject& o = BodyOf(co)->collider->gameObject();
      if (&o == ignore || o.IsDescendantOf(ignore)) return false;
    }
    return true;
  }
};

struct RayClosest : btCollisionWorld::ClosestRayResultCallback {
  Filter filter;
  RayClosest(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
};

struct RayAll : btCollisionWorld::AllHitsRayResultCallback {
  Filter filter;
  RayAll(const btVector3& a, const btVector3& b) : AllHitsRayResultCallback(a, b) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
};

struct SweepHit {
  float fraction;
  Vec3 point, normal;
  ColliderBody* body;
};

/// Collects sweep hits; keeps the nearest only unless asked for all.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  Filter filter;
  btVector3 motion;
  bool all = false;
  std::vector<SweepHit> hits;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(motion) >= 0) return m_closestHitFraction;  // touching but moving away
    if (n.length2() > 0) n.normalize();
    SweepHit h{float(r.m_hitFraction), FromBt(r.m_hitPointLocal), FromBt(n), BodyOf(r.m_hitCollisionObject)};
    if (all) {
      hits.push_back(h);
      return m_closestHitFraction;
    }
    if (hits.empty() || h.fraction < hits[0].fraction) hits.assign(1, h);
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  Filter filter;
  const btCollisionObject* query = nullptr;
  std::vector<ColliderBody*> found;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1,
                           int, int) override {
    if (cp.getDistance() > kContactSlop) return 0;
    const btCollisionObject* other = w0->getCollisionObject() == query ? w1->getCollisionObject() : w0->getCollisionObject();
    if (other != query) found.push_back(BodyOf(other));
    return 0;
  }
};

/// Pairs of two plain solids never become events, so skip their narrow phase.
bool PairOfInterest(const btCollisionObject* a, const btCollisionObject* b) {
  if (!((a->getUserIndex2() | b->getUserIndex2()) & kSensorFlag)) return false;
  const ColliderBody* ba = BodyOf(a);
  const ColliderBody* bb = BodyOf(b);
  if (&ba->collider->gameObject() == &bb->collider->gameObject()) return false;
  return !(ba->body && ba->body == bb->body);  // parts of one body do not sense each other
}

/// Whether `inner`'s broadphase box lies wholly inside the box or sphere
/// `outer`: then the two touch, and the costly penetration test is not needed.
bool Encloses(const btCollisionObject* outer, const btCollisionObject* inner) {
  const btBroadphaseProxy* proxy = inner->getBroadphaseHandle();
  if (!proxy) return false;
  const btVector3 c = (proxy->m_aabbMin + proxy->m_aabbMax) * btScalar(0.5);
  const btVector3 e = (proxy->m_aabbMax - proxy->m_aabbMin) * btScalar(0.5);
  const btTransform& t = outer->getWorldTransform();
  const btCollisionShape* shape = outer->getCollisionShape();
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      const btMatrix3x3& basis = t.getBasis();
      const btVector3 local = (c - t.getOrigin()) * basis;  // into the box's frame
      for (int i = 0; i < 3; ++i) {
        const btScalar reach = basis.getColumn(i).absolute().dot(e);
        if (btFabs(local[i]) + reach > h[i]) return false;
      }
      return true;
    }
    case SPHERE_SHAPE_PROXYTYPE:
      return (c - t.getOrigin()).length() + e.length() <= static_cast<const btSphereShape*>(shape)->getRadius();
    default:
      return false;
  }
}

/// What the last full test of a broadphase pair found, kept on the pair
/// (m_internalTmpValue, zero on a new pair) and trusted while neither side
/// moved: a still pair then costs a flag test.
enum PairVerdict : int {
  kUntested = 0,
  kApart = 1,     ///< Convex, not touching.
  kTouching = 2,  ///< Touching without a manifold (enclosed, or convex and close).
  kIgnored = 3,   ///< Never an event (same object, same body, no sensor).
  kManifold = 4,  ///< Left to the pair's contact algorithm and its manifold.
};

/// The core of a capsule (its segment) or a sphere (its centre) in world space.
bool CoreSegment(const btCollisionObject* o, btVector3& p0, btVector3& p1) {
  const btCollisionShape* shape = o->getCollisionShape();
  const btTransform& t = o->getWorldTransform();
  switch (shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: p0 = p1 = t.getOrigin(); return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* cap = static_cast<const btCapsuleShape*>(shape);
      btVector3 half(0, 0, 0);
      half[cap->getUpAxis()] = cap->getHalfHeight();
      p0 = t(-half);
      p1 = t(half);
      return true;
    }
    default: return false;
  }
}

/// Whether a capsule or sphere and a box touch, settled from bounds on the
/// distance between their cores where the answer is clear by a millimetre;
/// kUntested leaves the close calls to the iterative distance test.
int ClearAnswer(const btCollisionObject* a, const btCollisionObject* b) {
  if (b->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) std::swap(a, b);
  if (b->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) return kUntested;
  btVector3 p0, p1;
  if (!CoreSegment(a, p0, p1)) return kUntested;
  constexpr btScalar kBand = 1e-3f;  // metres, far beyond the iterative test's error
  const auto* box = static_cast<const btBoxShape*>(b->getCollisionShape());
  const btVector3 h = box->getHalfExtentsWithoutMargin();
  const btTransform& t = b->getWorldTransform();
  const btVector3 q0 = t.invXform(p0), q1 = t.invXform(p1);  // into the box's frame
  const btScalar reach = a->getCollisionShape()->getMargin() + box->getMargin() + kContactSlop;
  // Below: each axis parts every point of the segment from the box by its gap.
  btScalar low = 0;
  for (int i = 0; i < 3; ++i) {
    const btScalar gap = btMax(btMax(btMin(q0[i], q1[i]) - h[i], -h[i] - btMax(q0[i], q1[i])), btScalar(0));
    low += gap * gap;
  }
  if (low > (reach + kBand) * (reach + kBand)) return kApart;
  // Above: the distance of a few points of the segment.
  auto outside = [&h](const btVector3& q) {
    btScalar d = 0;
    for (int i = 0; i < 3; ++i) {
      const btScalar e = btMax(btFabs(q[i]) - h[i], btScalar(0));
      d += e * e;
    }
    return d;
  };
  const btVector3 axis = q1 - q0;
  const btScalar len2 = axis.length2();
  const btScalar f = len2 > 0 ? btMax(btScalar(0), btMin(btScalar(1), -q0.dot(axis) / len2)) : 0;
  const btScalar high = btMin(btMin(outside(q0), outside(q1)), outside(q0 + axis * f));
  if (reach > kBand && high < (reach - kBand) * (reach - kBand)) return kTouching;
  return kUntested;
}

/// A pair of touching colliders found this pass, the earlier-created first.
struct Touch {
  ColliderBody* a;
  ColliderBody* b;
  bool operator==(const Touch& o) const = default;
};
Touch MakeTouch(ColliderBody* x, ColliderBody* y) {
  if (KeyOf(y) < KeyOf(x)) std::swap(x, y);
  return {x, y};
}

/// The dispatcher, with the pairs this pass found touching without a contact manifold.
struct SensingDispatcher : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  std::vector<Touch> enclosed;
};

void DropAlgorithm(btBroadphasePair& pair, btCollisionDispatcher& dispatcher) {
  if (!pair.m_algorithm) return;
  pair.m_algorithm->~btCollisionAlgorithm();
  dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
  pair.m_algorithm = nullptr;
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  ColliderBody* ba = BodyOf(a);
  ColliderBody* bb = BodyOf(b);
  auto& enclosed = static_cast<SensingDispatcher&>(dispatcher).enclosed;
  int& verdict = pair.m_internalTmpValue;
  const bool still = !ba->moved && !bb->moved;
  if (still) {
    // A town is mostly still: when neither side moved, the last answer stands.
    switch (verdict) {
      case kApart:
      case kIgnored: return;
      case kTouching: enclosed.push_back(MakeTouch(ba, bb)); return;
      case kManifold:
        if (pair.m_algorithm) return;  // last pass's contacts stand
        break;
      default: break;
    }
  }
  if (!PairOfInterest(a, b)) {
    verdict = kIgnored;
    return;
  }
  // Units deep inside large zones are the common case; a pose-only check
  // settles them. A contact algorithm would only hold stale contacts then.
  if (Encloses(a, b) || Encloses(b, a)) {
    DropAlgorithm(pair, dispatcher);
    verdict = kTouching;
    enclosed.push_back(MakeTouch(ba, bb));
    return;
  }
  // Events only ask whether two convex shapes touch: a distance between their
  // cores answers that without the penetration depth a contact would need.
  const btCollisionShape* sa = a->getCollisionShape();
  const btCollisionShape* sb = b->getCollisionShape();
  if (sa->isConvex() && sb->isConvex()) {
    const int clear = ClearAnswer(a, b);
    if (clear != kUntested) {
      DropAlgorithm(pair, dispatcher);
      verdict = clear;
      if (clear == kTouching) enclosed.push_back(MakeTouch(ba, bb));
      return;
    }
    btGjkEpaSolver2::sResults r;
    const bool apart = btGjkEpaSolver2::Distance(static_cast<const btConvexShape*>(sa), a->getWorldTransform(),
                                                 static_cast<const btConvexShape*>(sb), b->getWorldTransform(),
                                                 btVector3(1, 0, 0), r);
    int state = kUntested;
    if (apart) state = r.distance - (sa->getMargin() + sb->getMargin()) <= kContactSlop ? kTouching : kApart;
    else if (r.status == btGjkEpaSolver2::sResults::Penetrating) state = kTouching;
    if (state != kUntested) {
      DropAlgorithm(pair, dispatcher);  // contacts from an earlier full test would be stale
      verdict = state;
      if (state == kTouching) enclosed.push_back(MakeTouch(ba, bb));
      return;
    }
    // The distance test failed; the full test below decides, afresh each pass.
    verdict = kUntested;
    if (pair.m_algorithm && still) return;
  } else {
    verdict = kManifold;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}
}  // namespace

struct Physics::Impl {
  btDefaultCollisionConfiguration config;
  SensingDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  std::vector<std::unique_ptr<ColliderBody>> colliders;  ///< Registration order.
  std::vector<RigidBody*> bodies;                        ///< Registration order.
  std::uint64_t nextSerial = 1;
  bool bodiesDirty = true;

  struct Pair {
    Key ka, kb;
    Handle<Collider> a, b;
    bool operator<(const Pair& o) const { return ka == o.ka ? kb < o.kb : ka < o.ka; }
    bool SameAs(const Pair& o) const { return ka == o.ka && kb == o.kb; }
  };
  std::vector<Pair> previous;  ///< Touching pairs of the last step, sorted.
  std::vector<Touch> swept;    ///< Contacts found by this step's body sweeps.
  /// This step's touching pairs in the order found, and the last step's. The
  /// order holds while the broadphase keeps its pairs, so an equal list means
  /// `previous` is still the sorted set: no sort, no diff.
  std::vector<Touch> found, lastFound;
  bool lastFoundValid = false;
  std::vector<Pair> next, exits, enters, stays;  ///< Reused step to step.

  Impl() {
    dispatcher.setNearCallback(NearCallback);
    world.setForceUpdateAllAabbs(false);
    // Walking units leave their broadphase boxes every frame. With the boxes
    // stretched ahead along the motion (by half their size) they are
    // re-inserted and re-paired far less often; only the pair count changes,
    // never an answer.
    broadphase.setVelocityPrediction(1);
  }

  ColliderBody* Find(const Collider* c) {
    for (auto& b : colliders)
      if (b->collider == c) return b.get();
    return nullptr;
  }

  static Pair MakePair(const Touch& t) {
    return {KeyOf(t.a), KeyOf(t.b), Handle<Collider>(t.a->collider), Handle<Collider>(t.b->collider)};
  }

  /// `lastFound` as pairs into `next`, in key order. Keys that fit 32 bits a
  /// part (every real run) sort as small packed records.
  struct SortItem {
    std::uint64_t a, b;
    std::uint32_t index;
  };
  std::vector<SortItem> sorting;
  void SortFound() {
    constexpr std::uint64_t kFits = std::uint64_t(1) << 32;
    auto fits = [](const Key& k) { return k.order < kFits && k.serial < kFits; };
    auto pack = [](const Key& k) { return k.order << 32 | k.serial; };
    sorting.clear();
    for (std::size_t i = 0; i < lastFound.size(); ++i) {
      const Key ka = KeyOf(lastFound[i].a), kb = KeyOf(lastFound[i].b);
      if (!fits(ka) || !fits(kb)) {
        for (const Touch& t : lastFound) next.push_back(MakePair(t));
        std::sort(next.begin(), next.end());
        return;
      }
      sorting.push_back({pack(ka), pack(kb), std::uint32_t(i)});
    }
    std::sort(sorting.begin(), sorting.end(),
              [](const SortItem& x, const SortItem& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    for (const SortItem& it : sorting) next.push_back(MakePair(lastFound[it.index]));
  }

  void Add(ColliderBody& b) {
    const bool sensor = b.object.getUserIndex2() & kSensorFlag;
    world.addCollisionObject(&b.object, sensor ? kSensorGroup : kPlainGroup, sensor ? kSensorMask : kPlainMask);
  }

  bool Sweep(const btConvexShape* shape, const btTransform& from, const btTransform& to, SweepCallback& cb) {
    cb.motion = to.getOrigin() - from.getOrigin();
    if (cb.motion.length2() < 1e-12f) return false;
    world.convexSweepTest(shape, from, to, cb);
    return !cb.hits.empty();
  }
};

namespace {
int KindOf(const Collider* c) {
  if (dynamic_cast<const BoxCollider*>(c)) return kBoxKind;
  if (dynamic_cast<const SphereCollider*>(c)) return kSphereKind;
  if (dynamic_cast<const CapsuleCollider*>(c)) return kCapsuleKind;
  if (dynamic_cast<const MeshCollider*>(c)) return kMeshKind;
  return kNoKind;
}

/// The shape parameters of a collider (of a ShapeKind) at its object's current scale.
void ShapeParams(const Collider* c, int kind, float out[8]) {
  std::fill(out, out + 8, 0.0f);
  if (kind == kBoxKind) {
    Vec3 h = static_cast<const BoxCollider*>(c)->WorldHalfExtents();
    out[0] = 1, out[1] = h.x, out[2] = h.y, out[3] = h.z;
  } else if (kind == kSphereKind) {
    out[0] = 2, out[1] = static_cast<const SphereCollider*>(c)->WorldRadius();
  } else if (kind == kCapsuleKind) {
    const auto* cap = static_cast<const CapsuleCollider*>(c);
    // The exact length: one measured from the rotated segment wobbles in the
    // last bits as the object turns, and each wobble would rebuild the shape.
    float r, len;
    cap->WorldSize(r, len);
    out[0] = 3, out[1] = r, out[2] = len, out[3] = float(std::clamp(cap->direction, 0, 2));
  } else if (kind == kMeshKind) {
    const auto* m = static_cast<const MeshCollider*>(c);
    Vec3 s = m->transform().LossyScale();
    out[0] = 4, out[1] = s.x, out[2] = s.y, out[3] = s.z, out[4] = float(m->vertices.size()), out[5] = float(m->triangles.size());
  }
}

void BuildShape(ColliderBody& b) {
  const float* p = b.params;
  b.mesh.reset();
  b.convex = true;
  switch (int(p[0])) {
    case 1: {
      const float margin = std::min(kMaxBoxMargin, 0.5f * std::min({p[1], p[2], p[3]}));
      auto box = std::make_unique<btBoxShape>(btVector3(p[1], p[2], p[3]));
      box->setMargin(std::max(margin, 0.0f));
      b.shape = std::move(box);
      break;
    }
    case 2:
      b.shape = std::make_unique<btSphereShape>(std::max(p[1], 0.0f));
      break;
    case 3: {
      const float r = std::max(p[1], 0.0f), len = std::max(p[2], 0.0f);
      if (int(p[3]) == 0) b.shape = std::make_unique<btCapsuleShapeX>(r, len);
      else if (int(p[3]) == 2) b.shape = std::make_unique<btCapsuleShapeZ>(r, len);
      else b.shape = std::make_unique<btCapsuleShape>(r, len);
      break;
    }
    default: {
      auto* m = static_cast<const MeshCollider*>(b.collider);
      const Vec3 s = m->transform().LossyScale();
      b.mesh = std::make_unique<btTriangleMesh>();
      const int n = int(m->vertices.size());
      for (std::size_t i = 0; i + 2 < m->triangles.size(); i += 3) {
        int t[3] = {m->triangles[i], m->triangles[i + 1], m->triangles[i + 2]};
        if (std::any_of(t, t + 3, [n](int x) { return x < 0 || x >= n; })) continue;
        b.mesh->addTriangle(ToBt((m->vertices[t[0]] + m->center) * s), ToBt((m->vertices[t[1]] + m->center) * s),
                            ToBt((m->vertices[t[2]] + m->center) * s));
      }
      if (b.mesh->getNumTriangles() == 0) {
        // An empty mesh still needs a shape; a point keeps it inert.
        b.mesh.reset();
        b.shape = std::make_unique<btSphereShape>(0.0f);
      } else {
        b.shape = std::make_unique<btBvhTriangleMeshShape>(b.mesh.get(), true);
        b.convex = false;
      }
      b.meshVersion = m->MeshVersion();
      break;
    }
  }
  b.object.setCollisionShape(b.shape.get());
}

/// The collider's own fields that shape it, by the kind it was built as; a
/// change in them or in its transforms means the shape must be measured again.
void LocalShapeFields(const Collider* c, int kind, float out[8]) {
  std::fill(out, out + 8, 0.0f);
  out[0] = c->center.x, out[1] = c->center.y, out[2] = c->center.z;
  switch (kind) {
    case 1: {
      const Vec3& s = static_cast<const BoxCollider*>(c)->size;
      out[3] = s.x, out[4] = s.y, out[5] = s.z;
      break;
    }
    case 2: out[3] = static_cast<const SphereCollider*>(c)->radius; break;
    case 3: {
      const auto* cap = static_cast<const CapsuleCollider*>(c);
      out[3] = cap->radius, out[4] = cap->height, out[5] = float(cap->direction);
      break;
    }
    case 4: {
      const auto* m = static_cast<const MeshCollider*>(c);
      out[3] = float(m->vertices.size()), out[4] = float(m->triangles.size());
      break;
    }
    default: break;
  }
}

btTransform PoseOf(const Collider* c, int kind) {
  const Transform& t = c->transform();
  btTransform x;
  x.setRotation(ToBt(t.Rotation()));
  // A mesh carries its centre offset (scaled) in its vertices.
  x.setOrigin(ToBt(kind == kMeshKind ? t.Position() : t.TransformPoint(c->center)));
  return x;
}

bool SamePose(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}
}  // namespace

// --- Physics ---

Physics::Physics(World& world) : world_(world), impl_(std::make_unique<Impl>()) {}

Physics::~Physics() {
  for (auto& b : impl_->colliders) {
    impl_->world.removeCollisionObject(&b->object);
    b->collider->body_ = nullptr;
  }
  impl_->colliders.clear();
}

btCollisionWorld* Physics::BulletWorld() { return &impl_->world; }

void Physics::Register(Collider* c) {
  if (c->body_) return;
  auto b = std::make_unique<ColliderBody>();
  b->collider = c;
  b->order = c->gameObject().CreationOrder();
  c->serial_ = impl_->nextSerial++;
  c->body_ = b.get();
  b->object.setUserPointer(b.get());
  b->poseStamp = Transform::StampNow();
  b->kind = KindOf(c);
  ShapeParams(c, b->kind, b->params);
  LocalShapeFields(c, b->kind, b->local);
  BuildShape(*b);
  b->object.setWorldTransform(PoseOf(c, b->kind));
  b->object.setUserIndex(c->Layer());
  b->object.setUserIndex2(c->isTrigger ? kTriggerFlag | kSensorFlag : 0);
  impl_->Add(*b);
  impl_->colliders.push_back(std::move(b));
  impl_->bodiesDirty = true;
  needSync_ = true;
}

void Physics::Unregister(Collider* c) {
  if (!c->body_) return;
  auto& v = impl_->colliders;
  ColliderBody* body = c->body_;
  std::erase_if(impl_->swept, [body](const Touch& t) { return t.a == body || t.b == body; });
  auto it = std::find_if(v.begin(), v.end(), [c](const auto& b) { return b->collider == c; });
  if (it != v.end()) {
    impl_->world.removeCollisionObject(&(*it)->object);
    v.erase(it);
  }
  c->body_ = nullptr;
  // Its pairs end silently: no exit for a collider that went away.
  const std::uint64_t serial = c->Serial();
  auto gone = [serial](const Impl::Pair& p) { return p.ka.serial == serial || p.kb.serial == serial; };
  impl_->previous.erase(std::remove_if(impl_->previous.begin(), impl_->previous.end(), gone), impl_->previous.end());
  impl_->lastFoundValid = false;  // its address may come back for another collider
}

void Physics::Register(RigidBody* b) {
  if (std::find(impl_->bodies.begin(), impl_->bodies.end(), b) == impl_->bodies.end()) impl_->bodies.push_back(b);
  impl_->bodiesDirty = true;
  needSync_ = true;
}

void Physics::Unregister(RigidBody* b) {
  impl_->bodies.erase(std::remove(impl_->bodies.begin(), impl_->bodies.end(), b), impl_->bodies.end());
  impl_->bodiesDirty = true;
  needSync_ = true;
}

std::vector<Collider*> Physics::Colliders() const {
  std::vector<ColliderBody*> v;
  for (auto& b : impl_->colliders) v.push_back(b.get());
  std::sort(v.begin(), v.end(), [](auto* a, auto* b) { return KeyOf(a) < KeyOf(b); });
  std::vector<Collider*> out;
  for (auto* b : v) out.push_back(b->collider);
  return out;
}

std::vector<RigidBody*> Physics::Bodies() const { return impl_->bodies; }
std::size_t Physics::ColliderCount() const { return impl_->colliders.size(); }

void Physics::SyncTransforms() {
  needSync_ = false;
  const bool refreshBodies = impl_->bodiesDirty;
  impl_->bodiesDirty = false;
  const std::uint64_t stampNow = Transform::StampNow();
  for (auto& up : impl_->colliders) {
    ColliderBody& b = *up;
    Collider* c = b.collider;
    // Most colliders stand still: when neither their transforms nor their own
    // shape fields changed, pose and shape are as they were.
    const int kind = b.kind;
    float local[8];
    LocalShapeFields(c, kind, local);
    const bool meshChanged = kind == kMeshKind && static_cast<const MeshCollider*>(c)->MeshVersion() != b.meshVersion;
    const bool unchanged = kind != 0 && !meshChanged && std::equal(local, local + 8, b.local) &&
                           c->transform().ChainStamp() <= b.poseStamp;
    b.poseStamp = stampNow;
    std::copy(local, local + 8, b.local);
    float params[8];
    if (!unchanged) ShapeParams(c, kind, params);
    bool rebuild = false;
    if (unchanged) {
      // Pose and shape as they were.
    } else if (!std::equal(params, params + 8, b.params) || meshChanged) {
      rebuild = true;
      std::copy(params, params + 8, b.params);
    } else {
      btTransform pose = PoseOf(c, kind);
      if (!SamePose(pose, b.object.getWorldTransform())) {
        b.object.setWorldTransform(pose);
        impl_->world.updateSingleAabb(&b.object);
        b.moved = true;
      }
    }
    if (refreshBodies) {
      RigidBody* rb = c->AttachedRigidBody();
      if (rb != b.body) b.moved = true;  // pairs with the body's other parts change their answer
      b.body = rb;
    }
    const int layer = c->Layer();
    const int flags = (c->isTrigger ? kTriggerFlag : 0) | (c->isTrigger || b.body ? kSensorFlag : 0);
    const bool regroup = (flags ^ b.object.getUserIndex2()) & kSensorFlag;
    if (layer != b.object.getUserIndex() || flags != b.object.getUserIndex2()) b.moved = true;
    b.object.setUserIndex(layer);
    b.object.setUserIndex2(flags);
    if (rebuild || regroup) {
      // Out and back in: a new shape, or a new broadphase group, takes fresh pairs.
      impl_->world.removeCollisionObject(&b.object);
      if (rebuild) BuildShape(b);
      b.object.setWorldTransform(PoseOf(c, kind));
      impl_->Add(b);
      b.moved = true;
    }
  }
}

// --- Queries ---

namespace {
/// The segment a ray query tests; false for a zero direction or a negative length.
struct RaySegment {
  btVector3 from, to;
  float length = 0;
};
bool MakeRaySegment(const Vec3& origin, const Vec3& direction, float maxDistance, RaySegment& out) {
  const float len = glm::length(direction);
  if (!(len > 0) || !(maxDistance >= 0)) return false;
  out.length = std::min(maxDistance, kMaxQueryLength);
  out.from = ToBt(origin);
  out.to = ToBt(origin + direction / len * out.length);
  return true;
}
}  // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit, float maxDistance, LayerMask mask,
                      QueryTriggers triggers) {
  RaySegment ray;
  if (!MakeRaySegment(origin, direction, maxDistance, ray)) return false;
  EnsureSynced();
  const btVector3 &from = ray.from, &to = ray.to;
  const float dist = ray.length;
  RayClosest cb(from, to);
  cb.filter = {mask, triggers == QueryTriggers::Ignore, nullptr};
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  if (hit) {
    hit->point = FromBt(cb.m_hitPointWorld);
    hit->normal = glm::normalize(FromBt(cb.m_hitNormalWorld));
    hit->distance = float(cb.m_closestHitFraction) * dist;
    hit->collider = BodyOf(cb.m_collisionObject)->collider;
  }
  return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                                            QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  RaySegment ray;
  if (!MakeRaySegment(origin, direction, maxDistance, ray)) return out;
  EnsureSynced();
  const btVector3 &from = ray.from, &to = ray.to;
  const float dist = ray.length;
  RayAll cb(from, to);
  cb.filter = {mask, triggers == QueryTriggers::Ignore, nullptr};
  impl_->world.rayTest(from, to, cb);
  std::vector<std::pair<Key, RaycastHit>> hits;
  for (int i = 0; i < cb.m_collisionObjects.size(); ++i) {
    RaycastHit h;
    h.point = FromBt(cb.m_hitPointWorld[i]);
    h.normal = glm::normalize(FromBt(cb.m_hitNormalWorld[i]));
    h.distance = float(cb.m_hitFractions[i]) * dist;
    ColliderBody* b = BodyOf(cb.m_collisionObjects[i]);
    h.collider = b->collider;
    hits.push_back({KeyOf(b), h});
  }
  std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
    return a.second.distance != b.second.distance ? a.second.distance < b.second.distance : a.first < b.first;
  });
  for (auto& [k, h] : hits) out.push_back(h);
  return out;
}

bool Physics::Linecast(const Vec3& from, const Vec3& to, RaycastHit* hit, LayerMask mask, QueryTriggers triggers) {
  return Raycast(from, to - from, hit, glm::length(to - from), mask, triggers);
}

namespace {
std::vector<Collider*> SortedUnique(std::vector<ColliderBody*>& found) {
  std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return KeyOf(a) < KeyOf(b); });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::vector<Collider*> out;
  out.reserve(found.size());
  for (auto* b : found) out.push_back(b->collider);
  return out;
}
}  // namespace

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggers triggers) {
  btSphereShape shape(std::max(radius, 0.0f));
  EnsureSynced();
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.getWorldTransform().setIdentity();
  probe.getWorldTransform().setOrigin(ToBt(center));
  OverlapCallback cb;
  cb.filter = {mask, triggers == QueryTriggers::Ignore, nullptr};
  cb.query = &probe;
  impl_->world.contactTest(&probe, cb);
  return SortedUnique(cb.found);
}

std::vector<Collider*> Physics::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation, LayerMask mask,
                                           QueryTriggers triggers) {
  const Vec3 h = glm::max(glm::abs(halfExtents), Vec3(1e-4f));
  btBoxShape shape(ToBt(h));
  shape.setMargin(std::min(kMaxBoxMargin, 0.5f * std::min({h.x, h.y, h.z})));
  EnsureSynced();
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(btTransform(ToBt(glm::normalize(rotation)), ToBt(center)));
  OverlapCallback cb;
  cb.filter = {mask, triggers == QueryTriggers::Ignore, nullptr};
  cb.query = &probe;
  impl_->world.contactTest(&probe, cb);
  return SortedUnique(cb.found);
}

namespace {
/// A capsule shape between two end centres, posed in world space.
std::unique_ptr<btCapsuleShape> CapsuleBetween(const Vec3& p0, const Vec3& p1, float radius, btTransform& pose) {
  Vec3 axis = p1 - p0;
  const float len = glm::length(axis);
  Quat q(1, 0, 0, 0);
  if (len > 1e-6f) {
    axis /= len;
    q = glm::rotation(kUp, axis);
  }
  pose = btTransform(ToBt(q), ToBt((p0 + p1) * 0.5f));
  return std::make_unique<btCapsuleShape>(std::max(radius, 0.0f), len);
}
}  // namespace

std::vector<Collider*> Physics::OverlapCapsule(const Vec3& point0, const Vec3& point1, float radius, LayerMask mask,
                                               QueryTriggers triggers) {
  btTransform pose;
  auto shape = CapsuleBetween(point0, point1, radius, pose);
  EnsureSynced();
  btCollisionObject probe;
  probe.setCollisionShape(shape.get());
  probe.setWorldTransform(pose);
  OverlapCallback cb;
  cb.filter = {mask, triggers == QueryTriggers::Ignore, nullptr};
  cb.query = &probe;
  impl_->world.contactTest(&probe, cb);
  return SortedUnique(cb.found);
}

namespace {
bool SweepQuery(btCollisionWorld& world, const btConvexShape& shape, const btTransform& start, const Vec3& direction,
                float maxDistance, RaycastHit* hit, const Filter& filter) {
  const float len = glm::length(direction);
  if (!(len > 0) || !(maxDistance >= 0)) return false;
  const float dist = std::min(maxDistance, kMaxQueryLength);
  const Vec3 dir = direction / len;
  btTransform end = start;
  end.setOrigin(start.getOrigin() + ToBt(dir * dist));
  SweepCallback cb;
  cb.filter = filter;
  cb.motion = end.getOrigin() - start.getOrigin();
  world.convexSweepTest(&shape, start, end, cb);
  if (cb.hits.empty()) return false;
  if (hit) {
    hit->point = cb.hits[0].point;
    hit->normal = cb.hits[0].normal;
    hit->distance = cb.hits[0].fraction * dist;
    hit->collider = cb.hits[0].body->collider;
  }
  return true;
}
}  // namespace

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit* hit, float maxDistance,
                         LayerMask mask, QueryTriggers triggers, const GameObject* ignore) {
  EnsureSynced();
  btSphereShape shape(std::max(radius, 0.0f));
  btTransform start(btQuaternion::getIdentity(), ToBt(origin));
  return SweepQuery(impl_->world, shape, start, direction, maxDistance, hit, {mask, triggers == QueryTriggers::Ignore, ignore});
}

bool Physics::CapsuleCast(const Vec3& point0, const Vec3& point1, float radius, const Vec3& direction, RaycastHit* hit,
                          float maxDistance, LayerMask mask, QueryTriggers triggers, const GameObject* ignore) {
  EnsureSynced();
  btTransform start;
  auto shape = CapsuleBetween(point0, point1, radius, start);
  return SweepQuery(impl_->world, *shape, start, direction, maxDistance, hit, {mask, triggers == QueryTriggers::Ignore, ignore});
}

// --- Step ---

void Physics::PhysicsStep(double dt) {
  SyncTransforms();
  MoveBodies(float(dt));
  DiffTriggers();
  needSync_ = true;  // hooks may have moved things
}

void Physics::MoveBodies(float dt) {
  if (impl_->bodies.empty()) return;
  std::vector<RigidBody*> bodies = impl_->bodies;
  for (RigidBody* rb : bodies) {
    if (!rb->IsActiveAndEnabled()) continue;
    Transform& t = rb->transform();
    const Vec3 from = t.Position();
    Vec3 to = from;
    if (rb->isKinematic) {
      if (rb->hasTargetPosition_) to = rb->targetPosition_;
      if (rb->hasTargetRotation_) t.SetRotation(rb->targetRotation_);
      rb->hasTargetPosition_ = rb->hasTargetRotation_ = false;
      rb->velocity_ = dt > 0 ? (to - from) / dt : Vec3(0);
    } else {
      const Vec3 g = rb->useGravity ? gravity : Vec3(0);
      Vec3 v = rb->velocity_;
      if (rb->drag > 0) v *= std::max(0.0f, 1.0f - rb->drag * dt);
      // Constant acceleration over the step, integrated exactly.
      to = from + v * dt + 0.5f * g * dt * dt;
      rb->velocity_ = v + g * dt;
    }
    if (to == from) continue;

    // Sweep the body's first convex collider along the move.
    ColliderBody* lead = nullptr;
    for (auto& b : impl_->colliders)
      if (b->body == rb && b->convex) { lead = b.get(); break; }
    if (lead) {
      SweepCallback cb;
      cb.all = true;
      cb.filter.ignoreTriggers = false;
      cb.filter.ignore = &rb->gameObject();
      btTransform start = lead->object.getWorldTransform();
      btTransform end = start;
      end.setOrigin(start.getOrigin() + ToBt(to - from));
      impl_->Sweep(static_cast<const btConvexShape*>(lead->shape.get()), start, end, cb);
      std::sort(cb.hits.begin(), cb.hits.end(), [](const SweepHit& a, const SweepHit& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : KeyOf(a.body) < KeyOf(b.body);
      });
      float stopAt = 1;
      if (!lead->collider->isTrigger && !rb->isKinematic) {
        for (auto& h : cb.hits)
          if (!h.body->collider->isTrigger) { stopAt = h.fraction; break; }
      }
      for (auto& h : cb.hits) {
        if (h.fraction > stopAt) break;
        if (PairOfInterest(&lead->object, &h.body->object)) impl_->swept.push_back(MakeTouch(lead, h.body));
      }
      if (stopAt < 1) {
        to = from + (to - from) * stopAt;
        rb->velocity_ = Vec3(0);
        rb->resting_ = true;
      } else {
        rb->resting_ = false;
      }
    }
    t.SetPosition(to);
  }
  SyncTransforms();
}

void Physics::DiffTriggers() {
  Impl& m = *impl_;
  m.world.computeOverlappingPairs();
  m.dispatcher.enclosed.clear();
  m.dispatcher.dispatchAllCollisionPairs(m.broadphase.getOverlappingPairCache(), m.world.getDispatchInfo(), &m.dispatcher);
  for (auto& b : m.colliders) b->moved = false;

  // Every collider here is registered; one whose destroy is pending takes no part.
  auto usable = [](const ColliderBody* b) { return !b->collider->Destroyed() && !b->collider->gameObject().Destroyed(); };
  auto take = [&](const Touch& t) {
    if (usable(t.a) && usable(t.b)) m.found.push_back(t);
  };
  m.found.clear();
  for (const Touch& t : m.swept) take(t);
  m.swept.clear();
  const int n = m.dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* pm = m.dispatcher.getManifoldByIndexInternal(i);
    if (!PairOfInterest(pm->getBody0(), pm->getBody1())) continue;
    bool touching = false;
    for (int k = 0; k < pm->getNumContacts() && !touching; ++k) touching = pm->getContactPoint(k).getDistance() <= kContactSlop;
    if (touching) take(MakeTouch(BodyOf(pm->getBody0()), BodyOf(pm->getBody1())));
  }
  for (const Touch& t : m.dispatcher.enclosed) take(t);
  m.dispatcher.enclosed.clear();

  m.exits.clear();
  m.enters.clear();
  m.stays.clear();
  const bool same = m.lastFoundValid && m.found == m.lastFound;
  if (!same) {
    std::swap(m.found, m.lastFound);
    m.lastFoundValid = true;
    m.next.clear();
    m.SortFound();
    m.next.erase(std::unique(m.next.begin(), m.next.end(), [](const Impl::Pair& x, const Impl::Pair& y) { return x.SameAs(y); }),
                 m.next.end());
    std::size_t i = 0, j = 0;
    const auto& prev = m.previous;
    const auto& now = m.next;
    while (i < prev.size() || j < now.size()) {
      if (j == now.size() || (i < prev.size() && prev[i] < now[j])) m.exits.push_back(prev[i++]);
      else if (i == prev.size() || now[j] < prev[i]) m.enters.push_back(now[j++]);
      else {
        m.stays.push_back(now[j]);
        ++i, ++j;
      }
    }
    std::swap(m.previous, m.next);
  }

  // Deliver after the step; hooks may destroy, disable or move anything, so
  // each side is looked up afresh. A list is copied before its first hook runs.
  enum Kind { kExit, kEnter, kStay };
  auto deliver = [](const std::vector<Impl::Pair>& list, Kind kind) {
    const std::uint8_t hook = kind == kExit ? kHookTriggerExit : kind == kEnter ? kHookTriggerEnter : kHookTriggerStay;
    for (const auto& p : list) {
      Collider* a = p.a.Get();
      Collider* b = p.b.Get();
      if (!a || !b) continue;
      if (!a->gameObject().MayReceive(hook) && !b->gameObject().MayReceive(hook)) continue;
      for (int side = 0; side < 2; ++side) {
        Collider* self = side == 0 ? p.a.Get() : p.b.Get();
        Collider* other = side == 0 ? p.b.Get() : p.a.Get();
        if (!self || !other || !self->IsActiveAndEnabled() || !other->IsActiveAndEnabled()) break;
        if (self->Destroyed() || other->Destroyed()) break;
        GameObject& o = self->gameObject();
        if (kind == kExit) o.SendTriggerExit(*other);
        else if (kind == kEnter) o.SendTriggerEnter(*other);
        else o.SendTriggerStay(*other);
      }
    }
  };
  deliver(m.exits, kExit);
  deliver(m.enters, kEnter);
  if (same) {
    // No exits or enters ran: every pair of `previous` stays. Only those with
    // a receiver are copied, since a stay hook may change `previous`.
    for (const auto& p : m.previous) {
      Collider* a = p.a.Get();
      Collider* b = p.b.Get();
      if (a && b && (a->gameObject().MayReceive(kHookTriggerStay) || b->gameObject().MayReceive(kHookTriggerStay)))
        m.stays.push_back(p);
    }
  }
  if (!m.stays.empty()) {
    std::vector<Impl::Pair> stays;
    stays.swap(m.stays);
    deliver(stays, kStay);
    if (m.stays.empty()) m.stays.swap(stays);  // keep the buffer
  }
}

}  // namespace engine

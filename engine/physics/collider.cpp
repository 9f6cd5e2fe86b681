/*
 * Turns collider shapes, stored as local fields, into world-space bounds, sizes and triangles.
 * Results are worked out from the transform on each call, so they follow a moved or rescaled
 * object without being told. Enabling a collider registers it with Physics and disabling it takes
 * it out again. The triangle methods append to lists the caller may already have filled, so every
 * index is offset by the vertex count found on entry. Spheres and capsules go into those lists as
 * upright twelve-sided prisms.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"

namespace engine {

CASTLE_COMPONENT(BoxCollider);
CASTLE_COMPONENT(SphereCollider);
CASTLE_COMPONENT(CapsuleCollider);
CASTLE_COMPONENT(MeshCollider);

namespace {
constexpr int kRoundSegments = 12;  // sides of the prism that stands in for round shapes in the bake

Bounds BoundsOfPoints(const std::vector<Vec3>& pts) {
  // Starts inside out so that the first point sets both corners. An empty list would leave it that
  // way, so callers need at least one point.
  Bounds b{Vec3(std::numeric_limits<float>::max()), Vec3(-std::numeric_limits<float>::max())};
  for (const Vec3& p : pts) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

/// A vertical prism around a world segment, as triangles with outward winding.
void AppendPrism(const Vec3& bottom, float height, float radius, std::vector<Vec3>& v, std::vector<int>& idx) {
  // Each side adds a bottom and then a top vertex, so from base the even offsets are bottom and
  // the odd ones top. With the two cap centres that makes 26 vertices and 48 triangles.
  const int base = int(v.size());
  for (int i = 0; i < kRoundSegments; ++i) {
    // Steps of 30 degrees. The corners lie on the circle, so the flat sides come in to about 0.966
    // of the radius.
    float a = float(i) * 6.2831853f / kRoundSegments;
    Vec3 off(std::cos(a) * radius, 0, std::sin(a) * radius);
    v.push_back(bottom + off);
    v.push_back(bottom + off + Vec3(0, height, 0));
  }
  const int top = int(v.size());
  v.push_back(bottom + Vec3(0, height, 0));
  const int bot = int(v.size());
  v.push_back(bottom);
  for (int i = 0; i < kRoundSegments; ++i) {
    // The remainder closes the ring: side 11 joins offsets 22 and 23 back to 0 and 1.
    int j = (i + 1) % kRoundSegments;
    int b0 = base + 2 * i, t0 = b0 + 1, b1 = base + 2 * j, t1 = b1 + 1;
    idx.insert(idx.end(), {b0, t0, t1, b0, t1, b1});
    idx.insert(idx.end(), {top, t1, t0});
    idx.insert(idx.end(), {bot, b0, b1});
  }
}
}  // namespace

int Collider::Layer() const { return gameObject().Layer(); }
const std::string& Collider::Tag() const { return gameObject().Tag(); }
// The search starts at this object and goes up, so the nearest body wins. It is repeated on each
// call and so follows re-parenting.
RigidBody* Collider::AttachedRigidBody() const { return gameObject().GetComponentInParent<RigidBody>(); }

void Collider::OnEnabled() { world().System<Physics>().Register(this); }
void Collider::OnDisabled() {
  // With no physics system found there is no registration to remove.
  if (auto* p = world().FindSystem<Physics>()) p->Unregister(this);
}

// Boxes in all eight transformed corners, since rotation can make any of them the outermost. The
// result can be looser than the shape: a unit cube turned 45 degrees about y spans about 1.414 on
// x and z.
Bounds Collider::WorldBounds() const {
  Bounds lb = LocalBounds();
  glm::mat4 m = transform().LocalToWorld();
  std::vector<Vec3> pts;
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the corner: 5 is binary 101 and takes max x, min y, max z.
    Vec3 c((i & 1) ? lb.max.x : lb.min.x, (i & 2) ? lb.max.y : lb.min.y, (i & 4) ? lb.max.z : lb.min.z);
    pts.push_back(Vec3(m * glm::vec4(c, 1)));
  }
  return BoundsOfPoints(pts);
}

// Works on the axis-aligned bounds, not the real shape. A point inside them comes back unchanged.
Vec3 Collider::ClosestPointOnBounds(const Vec3& p) const {
  Bounds b = WorldBounds();
  return glm::clamp(p, b.min, b.max);
}

// --- Box ---

Bounds BoxCollider::LocalBounds() const { return {center - size * 0.5f, center + size * 0.5f}; }

// The absolute value keeps extents positive under mirroring: size 2 with scale -3 gives 3.
Vec3 BoxCollider::WorldHalfExtents() const { return glm::abs(size * transform().LossyScale()) * 0.5f; }

void BoxCollider::AppendTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  const Vec3 c = transform().TransformPoint(center);
  const Quat r = transform().Rotation();
  const Vec3 h = WorldHalfExtents();
  const Vec3 axis[3] = {r * Vec3(h.x, 0, 0), r * Vec3(0, h.y, 0), r * Vec3(0, 0, h.z)};
  // Six faces; each quad is wound so that its normal points out of the box.
  for (int a = 0; a < 3; ++a) {
    for (int s = -1; s <= 1; s += 2) {
      const Vec3 n = axis[a] * float(s);
      const Vec3 u = axis[(a + 1) % 3], w = axis[(a + 2) % 3];
      const Vec3 fc = c + n;
      Vec3 q[4] = {fc - u - w, fc + u - w, fc + u + w, fc - u + w};
      // Swapping two opposite corners reverses the winding. The cross product of u and w points
      // along the positive axis, so the faces with s = -1 are the ones that need it.
      if (glm::dot(glm::cross(q[1] - q[0], q[2] - q[0]), n) < 0) std::swap(q[1], q[3]);
      // Faces share no vertices, so a box adds 24 vertices and 36 indices.
      const int base = int(v.size());
      v.insert(v.end(), q, q + 4);
      idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }
}

// --- Sphere ---

Bounds SphereCollider::LocalBounds() const { return {center - Vec3(radius), center + Vec3(radius)}; }

Vec3 SphereCollider::WorldCenter() const { return transform().TransformPoint(center); }

// A sphere cannot stretch into an ellipsoid, so the largest axis scale wins: radius 0.5 under
// scale (1,-3,2) gives 1.5.
float SphereCollider::WorldRadius() const {
  Vec3 s = glm::abs(transform().LossyScale());
  return radius * std::max({s.x, s.y, s.z});
}

// Rotation does not change a sphere, so centre and radius give tight bounds where transformed
// corners would grow.
Bounds SphereCollider::WorldBounds() const {
  Vec3 c = WorldCenter();
  float r = WorldRadius();
  return {c - Vec3(r), c + Vec3(r)};
}

void SphereCollider::AppendTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  Vec3 c = WorldCenter();
  float r = WorldRadius();
  AppendPrism(c - Vec3(0, r, 0), 2 * r, r, v, idx);
}

// --- Capsule ---

Bounds CapsuleCollider::LocalBounds() const {
  Vec3 half(radius);
  // Height includes both caps, so the half length is never less than the radius. Radius 0.5 and
  // height 2 give 1 along the axis.
  half[std::clamp(direction, 0, 2)] = std::max(height * 0.5f, radius);
  return {center - half, center + half};
}

void CapsuleCollider::WorldSize(float& r, float& segmentLength) const {
  const int d = std::clamp(direction, 0, 2);
  const Vec3 s = transform().LossyScale();
  // The other two axes set the thickness, and the larger scale wins. For d = 1 they are 2 and 0.
  r = radius * MaxAbs(s[(d + 1) % 3], s[(d + 2) % 3]);
  const float halfLen = std::fabs(height * s[d]) * 0.5f;
  // Leaves only the part between the cap centres. Radius 0.5 and height 2 give a length of 1;
  // height 0.8 gives 0, which is a sphere.
  segmentLength = 2 * std::max(0.0f, halfLen - r);
}

// The end points are the cap centres, not the tips; the surface reaches r beyond each.
void CapsuleCollider::WorldSegment(Vec3& p0, Vec3& p1, float& r) const {
  const int d = std::clamp(direction, 0, 2);
  float segmentLength;
  WorldSize(r, segmentLength);
  const float halfSeg = segmentLength * 0.5f;
  Vec3 axis(0);
  axis[d] = 1;
  const Vec3 dir = transform().Rotation() * axis;
  const Vec3 c = transform().TransformPoint(center);
  p0 = c - dir * halfSeg;
  p1 = c + dir * halfSeg;
}

Bounds CapsuleCollider::WorldBounds() const {
  Vec3 a, b;
  float r;
  WorldSegment(a, b, r);
  return {glm::min(a, b) - Vec3(r), glm::max(a, b) + Vec3(r)};
}

// The prism stands upright whatever the tilt, so it is built around the world bounds. A capsule
// lying along x, 2 long with radius 0.5, becomes a prism of radius 1 and height 1.
void CapsuleCollider::AppendTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  Bounds b = WorldBounds();
  Vec3 c = b.Center();
  float r = std::max(b.Size().x, b.Size().z) * 0.5f;
  AppendPrism(Vec3(c.x, b.min.y, c.z), b.Size().y, r, v, idx);
}

// --- Mesh ---

Bounds MeshCollider::LocalBounds() const {
  // Without points there is no box to measure, so the bounds shrink to the centre.
  if (vertices.empty()) return {center, center};
  Bounds b = BoundsOfPoints(vertices);
  return {b.min + center, b.max + center};
}

void MeshCollider::AppendTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  glm::mat4 m = transform().LocalToWorld();
  const int base = int(v.size());
  // The centre offset is added before the matrix, so it is scaled and rotated with the mesh. All
  // vertices are added, even unused ones, so the mesh's own indices need only the base offset.
  for (const Vec3& p : vertices) v.push_back(Vec3(m * glm::vec4(p + center, 1)));
  const int n = int(vertices.size());
  // Leftover indices that do not fill a triangle are ignored. Adding 2 to i, rather than
  // subtracting from the unsigned size, keeps an empty list from wrapping around.
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;  // bad data is skipped, not trusted
    idx.insert(idx.end(), {base + a, base + b, base + c});
  }
}

}  // namespace engine

/*
 * Implements the rotation, distance and easing helpers on glm. The functions keep no state of
 * their own; the smoothing ones update a velocity that the caller must pass back on the next call.
 * Angles cross the interface in degrees and are turned into radians only around the trigonometry.
 */
#include "engine/math.h"

#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float Wrap360(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  // Adding 360 to a tiny negative value can round to exactly 360, which must become 0.
  if (d >= 360.0f) d -= 360.0f;
  return d;
}
float Wrap180(float d) {
  d = Wrap360(d);
  return d > 180.0f ? d - 360.0f : d;
}
}  // namespace

Quat FromEulerDegrees(const Vec3& degrees) {
  Vec3 r = glm::radians(degrees);
  Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

Vec3 ToEulerDegrees(const Quat& q) {
  // Inverse of y * x * z: the forward and up images give the three angles.
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  float sx = -m[2][1];
  // Rounding may push the sine just past 1, where asin() would give NaN.
  sx = glm::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx), y, z;
  // Beyond about 89.2 degrees of pitch, yaw and roll turn about nearly the same axis, so the whole
  // turn is given to yaw and roll is set to 0.
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quat YawRotation(float degrees) { return glm::angleAxis(glm::radians(degrees), kUp); }

float YawOf(const Vec3& d) {
  // A vertical or zero direction has no yaw; 0 is returned.
  if (d.x == 0 && d.z == 0) return 0;
  return glm::degrees(std::atan2(d.x, d.z));
}

Quat LookRotation(const Vec3& direction, const Vec3& up) {
  if (glm::length(direction) < 1e-6f) return Quat(1, 0, 0, 0);
  Vec3 f = glm::normalize(direction);
  Vec3 r = glm::cross(up, f);
  // Looking straight along up leaves no sideways direction from the cross product, so a fixed one
  // is used.
  if (glm::length(r) < 1e-6f) r = kRight;
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: where x, y and z go
  return glm::normalize(glm::quat_cast(m));
}

// Wrapping gives the short way: from 170 to -170 the difference is -340, which becomes 20, a right
// turn.
float SignedYawBetween(const Vec3& a, const Vec3& b) { return Wrap180(YawOf(b) - YawOf(a)); }

float Distance(const Vec3& a, const Vec3& b) { return glm::length(b - a); }

float FlatDistance(const Vec3& a, const Vec3& b) {
  return glm::length(Vec2(b.x - a.x, b.z - a.z));
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  // Returning the target itself makes arrival exact. The zero test prevents a division by zero
  // when maxDelta is negative.
  if (len <= maxDelta || len == 0) return target;
  return current + d / len * maxDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Quat RotateTowards(const Quat& current, const Quat& target, float maxDegrees) {
  // q and -q are the same rotation, so the sign of the dot product is dropped. It is the cosine of
  // half the angle, hence the doubling below.
  float dot = std::fabs(glm::dot(glm::normalize(current), glm::normalize(target)));
  float angle = glm::degrees(2.0f * std::acos(glm::clamp(dot, 0.0f, 1.0f)));
  if (angle <= maxDegrees || angle < 1e-4f) return target;
  // For rotations 90 degrees apart and a limit of 30, this goes a third of the way.
  return glm::slerp(current, target, maxDegrees / angle);
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float DeltaAngle(float current, float target) {
  // From 350 to 10, -340 becomes 20. A half turn comes out as -180, where Wrap180() gives 180.
  float d = std::fmod(target - current, 360.0f);
  if (d < -180.0f) d += 360.0f;
  if (d >= 180.0f) d -= 360.0f;
  return d;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
  if (dt <= 0) return current;
  smoothTime = std::max(smoothTime, 1e-4f);
  // The spring's exact decay e^-x by its Pade-like polynomial: stable for
  // any step, so a long frame cannot throw the value past the target.
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float maxChange = maxSpeed * smoothTime;
  // Limiting the gap limits the speed: with maxSpeed 10 and smoothTime 0.5, the spring pulls
  // towards a goal at most 5 away.
  const float change = glm::clamp(current - target, -maxChange, maxChange);
  const float goal = current - change;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  // From 0 to 10 at rest, with smoothTime 1 and dt 0.5: omega is 2, decay about 0.368 and temp
  // -10, so the result is about 2.63 and the velocity about 7.37.
  float out = goal + (change + temp) * decay;
  // True when a rising value lands above the target or a falling one at or below it. Clearing the
  // velocity keeps the next call from carrying on past.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = 0;
  }
  return out;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
  // The target is restated near current: from 350 to 10 it aims at 370. The result is not wrapped.
  return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, dt, maxSpeed);
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed) {
  if (dt <= 0) return current;
  smoothTime = std::max(smoothTime, 1e-4f);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 change = current - target;
  const float maxChange = maxSpeed * smoothTime;
  const float len = glm::length(change);
  // Scaling the whole vector keeps its direction, which limiting each axis would bend.
  if (len > maxChange) change *= maxChange / len;
  const Vec3 goal = current - change;
  const Vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  Vec3 out = goal + (change + temp) * decay;
  if (glm::dot(target - current, out - target) > 0) {
    out = target;
    velocity = Vec3(0);
  }
  return out;
}

}  // namespace engine

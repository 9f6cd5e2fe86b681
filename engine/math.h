#pragma once
// Vector math on glm. Y is up, +z runs from the enemy field towards the
// castle, +x is to the right of +z. A positive turn about up is a right turn
// (forward +z turns towards +x), as in a left-handed engine.

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};

/// Rotation from Euler angles in degrees, applied z, then x, then y (yaw last).
Quat FromEulerDegrees(const Vec3& degrees);
/// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 ToEulerDegrees(const Quat& q);
/// A rotation about up by degrees; positive turns right.
Quat YawRotation(float degrees);
/// The yaw in degrees of a direction, 0 along +z, 90 along +x; (-180, 180].
float YawOf(const Vec3& direction);
/// The rotation that looks along direction with up as up.
Quat LookRotation(const Vec3& direction, const Vec3& up = kUp);
/// Signed yaw from a to b about up in degrees, in (-180, 180].
float SignedYawBetween(const Vec3& a, const Vec3& b);
float Distance(const Vec3& a, const Vec3& b);
/// Distance ignoring height.
float FlatDistance(const Vec3& a, const Vec3& b);
/// Steps current towards target by at most maxDelta.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float MoveTowards(float current, float target, float maxDelta);
/// Rotates current towards target by at most maxDegrees.
Quat RotateTowards(const Quat& current, const Quat& target, float maxDegrees);
float Clamp01(float v);
float Lerp(float a, float b, float t);
/// The difference target - current in degrees, the short way round: [-180, 180).
float DeltaAngle(float current, float target);
/// Moves current towards target by a critically damped spring that takes
/// about smoothTime seconds; velocity is the caller's state across calls.
/// The step never passes the target, and its speed stays within maxSpeed.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed = 1e30f);
/// SmoothDamp for an angle in degrees, along the shorter way round the circle.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt,
                      float maxSpeed = 1e30f);
/// SmoothDamp for a point: its speed is capped as a whole (maxSpeed).
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed = 1e30f);

}  // namespace engine

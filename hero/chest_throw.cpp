/*
 * Answers the move of a thrown thing one physics step at a time. Launch draws the turned heading
 * and starts the rise; Step is then called until Flying is false, and the caller applies the move.
 * The vertical speed shrinks by division, then grows by multiplication, while the drift stays
 * constant.
 */
#include "hero/chest_throw.h"

#include "engine/object.h"
#include "engine/physics/physics.h"
#include "engine/random.h"
#include "engine/world.h"

namespace hero {

using engine::Vec3;

float ChestThrow::DrawForwardSpeed(engine::Random& rng, float speed, float range) {
  return rng.Range(speed - range, speed + range / 2);
}

void ChestThrow::Launch(engine::World& world, const engine::Transform& spawnPoint, float launchSpeed,
                        float spreadDegrees) {
  Launch(world.Rng(), spawnPoint, launchSpeed, spreadDegrees);
}

void ChestThrow::Launch(engine::Random& rng, const engine::Transform& spawnPoint, float launchSpeed,
                        float spreadDegrees) {
  flying_ = true;
  rising_ = true;
  speed_ = launchSpeed;
  const float turn = rng.Range(-spreadDegrees, spreadDegrees);
  dir_ = engine::YawRotation(turn) * spawnPoint.Forward();
  up_ = spawnPoint.Up();
}

Vec3 ChestThrow::Step(engine::World& world, const Vec3& at, const Shape& shape, float dt) {
  if (!flying_) return Vec3(0);
  Vec3 move(0);
  if (rising_) {
    move = up_ * speed_ * dt;
    speed_ /= shape.speedFactor;
    // With launch speed 6 and factor 2 the rise runs at 6, 3, 1.5 and 0.75, then ends because
    // 0.375 is below 0.6.
    if (speed_ < shape.launchSpeed / kRiseEnd) rising_ = false;
  } else {
    engine::RaycastHit hit;
    const bool ground = world.System<engine::Physics>().Raycast(at, -engine::kUp, &hit, engine::kInfinity, shape.ground,
                                                                engine::QueryTriggers::Ignore);
    if (!ground || hit.distance <= shape.restHeight) {
      flying_ = false;
      return Vec3(0);
    }
    move = -up_ * speed_ * dt;
    // The test comes before the multiplying, so the speed can pass the cap once: 3 is below 4,
    // becomes 6 and stays there.
    if (speed_ < shape.launchSpeed / kFallCap) speed_ *= shape.speedFactor;
  }
  return move + dir_ * shape.forwardSpeed * dt;
}

}  // namespace hero

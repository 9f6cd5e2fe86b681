#pragma once
// The flight of a thing thrown out of a chest (a wearable item, a coin pile,
// a gem): up along the spawn point's up axis, slowing by the speed factor
// each physics step, then down, speeding up again to a cap, until the ground
// is the rest height below it (or no ground is under it); drifting the whole
// time along the spawn point's forward turned by up to 30 degrees either way.

#include "engine/math.h"
#include "engine/physics/layers.h"

namespace engine {
class Random;
class Transform;
class World;
}  // namespace engine

namespace hero {

class ChestThrow {
 public:
  /// The thrown thing's own numbers.
  struct Shape {
    float launchSpeed;   ///< The rise's first speed. m/s.
    float speedFactor;   ///< Each step's change of the vertical speed.
    float forwardSpeed;  ///< The drift. m/s.
    float restHeight;    ///< The fall ends this high above the ground. Metres.
    engine::LayerMask ground;
  };

  /// The rise ends below this share of the launch speed.
  static constexpr float kRiseEnd = 10;
  /// The fall speeds up while below the launch speed over this.
  static constexpr float kFallCap = 1.5f;
  /// The launch's horizontal spread, either way. Degrees.
  static constexpr float kSpreadDegrees = 30;

  /// A forward speed drawn once when the thing is made: speed - range .. speed + range / 2.
  static float DrawForwardSpeed(engine::Random& rng, float speed, float range);

  /// Starts the flight (one draw from the world's source for the spread,
  /// either way of the spawn point's forward). Degrees.
  void Launch(engine::World& world, const engine::Transform& spawnPoint, float launchSpeed,
              float spreadDegrees = kSpreadDegrees);
  /// The same with the spread drawn from another source.
  void Launch(engine::Random& rng, const engine::Transform& spawnPoint, float launchSpeed, float spreadDegrees);
  /// One physics step of the flight from `at`: the move to make, or nothing
  /// and the flight over once it has come down.
  engine::Vec3 Step(engine::World& world, const engine::Vec3& at, const Shape& shape, float dt);

  bool Flying() const { return flying_; }
  bool Rising() const { return rising_; }
  float VerticalSpeed() const { return speed_; }
  void SetVerticalSpeed(float s) { speed_ = s; }

 private:
  bool flying_ = false;
  bool rising_ = true;
  float speed_ = 0;
  engine::Vec3 dir_{0}, up_{0, 1, 0};
};

}  // namespace hero

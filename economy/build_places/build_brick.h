#pragma once
// A build brick: laid out in the town by the statue builder each peace, or
// popped out of a chest. Touched by the hero's interaction zone it flies in
// a straight line to the statue and is counted there.

#include <functional>

#include "battle/layers.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"
#include "hero/chest_throw.h"

namespace engine {
class Transform;
}

namespace economy {

class BuildUpgradeSystem;

class BuildBrick final : public engine::Component {
 public:
  /// A chest throws a brick this far either way of its forward. Degrees.
  static constexpr float kSpreadDegrees = 90;

  // --- Set on the template ---
  float _flySpeed = 3;         ///< The flight to the statue. m/s. [Limit: > 0]
  float _minDist = 0.5f;       ///< Counted this near the statue. Metres.
  float _dissapearTime = 60;   ///< Life of a brick given a disappear timer. Seconds.
  float _spawnChestHeightSpeed = 5;
  float _spawnChestMoveSpeed = 2.3f;  ///< Drawn once when made. m/s.
  float _moveSpeedRange = 1;
  float _heightKoef = 1.2f;
  float _heightFromGround = 0.25f;  ///< A popped brick rests this high. Metres.
  engine::LayerMask _ground = engine::LayerBit(battle::kGroundLayer);

  // --- State ---
  engine::Handle<BuildUpgradeSystem> _buildSystem;
  bool _isCollected = false;  ///< Flying to the statue.
  bool _spawningFromChest = false;
  engine::Vec3 _moveToStatueVec{0};
  int _quantity = 0;

  static void Fields(engine::FieldList<BuildBrick>& f);

  void OnCreated() override;
  void OnPhysicsStep() override;
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;

  void Init(BuildUpgradeSystem& buildSystem);
  /// With `disappears`, the brick goes after _dissapearTime seconds whatever it does.
  void SetQuantity(int num, bool disappears);
  /// The pop out of a chest; a chest's brick is not one of the day's laid-out bricks.
  void SpawnFromChest(const engine::Transform& spawnPoint);
  bool FromChest() const { return fromChest_; }
  void Enable();
  void Disable();
  /// The arrival at the statue.
  void CollectBrick();
  /// A chest's brick owed from an earlier run: counted there without its flight.
  void CountAt(BuildUpgradeSystem& statue);

  /// Whoever still owes this brick elsewhere (a chest's list of loot owed):
  /// told once, true when it is counted at the statue (inside the save point
  /// of the count) or false when it vanishes uncounted.
  std::function<void(bool counted)> whenSettled;

 private:
  engine::Routine Vanish();
  BuildUpgradeSystem* System();

  hero::ChestThrow throw_;
  bool fromChest_ = false;
  bool counted_ = false;
};

}  // namespace economy

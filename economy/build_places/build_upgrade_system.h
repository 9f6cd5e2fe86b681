#pragma once
// The statue grown in five stages from build bricks, the day's bricks laid
// out in the town at peace, and the castle rooms' build places offered by
// level; and the permanent upgrades that bought build places switch on.
//
// The mode switch calls it (core::IBuildUpgradeSystem): peace lays out the
// day's bricks, offers the room places and shows the statue; preparation
// removes the bricks left; war hides the room places.

#include <array>
#include <string>
#include <vector>

#include "battle/layers.h"
#include "core/partners.h"
#include "defence/partners.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/observable.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace engine {
class BoxCollider;
class GameObject;
class ParticleSystem;
class Text3D;
struct Bounds;
}  // namespace engine

namespace economy {

class BuildBrick;
class BuildObjectPlace;

/// The unlock levels; only the castle interior's is read (the room places).
struct UnlocksByLevel {
  static constexpr int RightUpWingUnlockLevel = 5;
  static constexpr int CastleYardUnlockLevel = 10;
  static constexpr int CastleInsideUnlockLevel = 1;
};

/// The permanent upgrades of bought build places, 1 once bought: the
/// world's single set, rebuilt from the stored purchases as the places are
/// made. The army's statues and the energy monument are read below
/// (defence::IStatueStates, core::IPermanentUpgrades).
class BuildUpgradeFlags final : public engine::WorldSystem,
                                public defence::IStatueStates,
                                public core::IPermanentUpgrades {
 public:
  explicit BuildUpgradeFlags(engine::World& world);
  ~BuildUpgradeFlags() override;

  int TOMB_STATE = 0;
  int ENERGY_MONUMENT_STATE = 0;
  int MEELEE_ATTACK_STATUE_STATE = 0;
  int DEFENCE_STATUE_STATE = 0;
  int RANGE_ATTACK_STATUE_STATE = 0;
  int FIRE_DEFENCE_STATUE_STATE = 0;

  int MeleeAttackStatueState() const override { return MEELEE_ATTACK_STATUE_STATE; }
  int RangeAttackStatueState() const override { return RANGE_ATTACK_STATUE_STATE; }
  int DefenceStatueState() const override { return DEFENCE_STATUE_STATE; }
  int EnergyMonumentState() const override { return ENERGY_MONUMENT_STATE; }

 private:
  engine::World& world_;
};

/// What castle tells of the builds: "build bought: Yard_Tomb (300 coins)",
/// "brick counted: statue stage 0, 4/10".
class BuildNews final : public engine::WorldSystem {
 public:
  explicit BuildNews(engine::World&) {}
  engine::Event<const std::string&> told;
};

class BuildUpgradeSystem final : public engine::Component, public core::IBuildUpgradeSystem {
 public:
  static constexpr const char* kStatueBuiltState = "StatueBuiltState";
  static constexpr const char* kCurrentBuildBricks = "CurrentBuildBricks";
  static constexpr const char* kSpawnedBricksLeft = "SpawnedBricksLeft";
  static constexpr int kStages = 5;
  static constexpr int kRoomPositions = 3;
  static constexpr int kDefaultBricksLeft = 2;

  // --- Set on the object ---
  std::vector<engine::Handle<BuildObjectPlace>> _purchaseRoomUpgrades;  ///< In offer order.
  std::vector<engine::Handle<engine::GameObject>> _roomUpgradesPositions;  ///< At most three.
  std::vector<engine::Handle<engine::GameObject>> _statueStatesObjects;  ///< The five stages.
  std::vector<engine::Handle<engine::BoxCollider>> _spawnBricksAreas;
  engine::Handle<engine::Text3D> _neededBricksText;
  std::string _statueCompleteText = "Done";
  engine::TemplateRef _buildBrick;
  engine::Handle<engine::ParticleSystem> _purchaseParticle;  ///< Played at the statue for each brick.
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  engine::Vec3 _heightVec{0, 5, 0};  ///< The ground ray starts this far above a brick's point.
  float _raycastDist = 10;           ///< Metres.
  std::array<int, kStages> _curBricksNeededLevels{10, 20, 30, 40, 50};

  // --- State ---
  int _curBuildBricks = 0;
  int _buildBricksNeeded = 0;
  int _curStatueState = 0;
  bool _spawnedStatue = false;
  bool _statueComplete = false;
  std::array<bool, kRoomPositions> _roomUpgradePlacesFillStates{};
  std::vector<engine::Handle<BuildObjectPlace>> _spawnedRoomUpgrades;
  std::vector<engine::Handle<BuildBrick>> _spawnedBuildBricks;

  static void Fields(engine::FieldList<BuildUpgradeSystem>& f);

  void OnCreated() override;

  // core::IBuildUpgradeSystem
  void DestroyBricksLeft() override;
  void SpawnBuildBricks() override;
  void SpawnAllUpgrades() override;
  void DestroyRoomUpgrades() override;

  /// A brick arrived at the statue: counted while the statue is not complete.
  void AddBuildBrick(BuildBrick& brick);
  void SpawnStatueState();
  void SpawnBricks(int num);
  void SpawnRoomUpgrades();
  void PurchaseRoomItem(BuildObjectPlace& item);
  engine::Vec3 FindBrickSpawnPos();
  /// x and z uniform within the bounds, y its centre.
  static engine::Vec3 RandomPointInBounds(engine::Random& rng, const engine::Bounds& bounds);
  /// The ground under the point; the point itself when no ground is in reach.
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& position);

  /// Where the bricks fly: the first stage's object, or the system's own.
  engine::Vec3 StatuePosition() const;
  /// Bricks needed for the stage after `stage`; 0 from the last stage on.
  int NeededFor(int stage) const;
  /// "4/10", or the complete text.
  std::string Label() const;

 private:
  void Tell(const std::string& what);
};

}  // namespace economy

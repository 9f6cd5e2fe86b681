#pragma once
// The town's chests through the day: when peace begins the permanent chests
// come back (open if opened today), the one-time chests (open once ever
// opened) and the day's random chests, rolled at free places of the list or
// restored as they were; when war begins they go, what their routines still
// owe is credited, and the day's states are cleared. The mode switch calls
// both (core::IChestsManager).

#include <string>
#include <vector>

#include "battle/layers.h"
#include "core/partners.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"

namespace economy {

class ChestNew;

class ChestsManager final : public engine::Component, public core::IChestsManager {
 public:
  static constexpr const char* kRandomChestsSpawned = "RandomChestsSpawned";
  static constexpr const char* kTombPurchased = "Yard_TombPurchased";
  static std::string PermanentKey(int i) { return "StateOfPermanentChest" + std::to_string(i); }
  static std::string OneTimeKey(const std::string& name) { return "StateOfOneTimeChest" + name; }
  static std::string RandomKey(int p) { return "StateOfRandomChest" + std::to_string(p); }
  static std::string RarityKey(int p) { return "RarityOfChest" + std::to_string(p); }

  // --- Set in the scene ---
  int _dailyChestsNum = 3;
  std::vector<engine::TemplateRef> _allChestTypes;  ///< Random chest templates; the rarity key indexes them.
  std::vector<engine::Handle<engine::GameObject>> _chestsRandomPlaces;  ///< Their forward is the chest's.
  engine::Vec3 _heightVec{0, 0.8f, 0};  ///< Where the ground ray starts above a place.
  float _raycastDist = 10;
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);

  static void Fields(engine::FieldList<ChestsManager>& f) {
    using M = ChestsManager;
    f("_dailyChestsNum", &M::_dailyChestsNum)("_allChestTypes", &M::_allChestTypes)(
        "_chestsRandomPlaces", &M::_chestsRandomPlaces)("_heightVec", &M::_heightVec)("_raycastDist", &M::_raycastDist)(
        "_groundLayer", &M::_groundLayer);
  }

  void OnCreated() override;
  void OnFrame() override;

  void SpawnAndActivateChests() override;
  void DestroyAndDeactivateChests() override;
  void OnWarModeStart() { DestroyAndDeactivateChests(); }
  void ResetSavedValuesForRandomChests();
  /// A uniform pick among the free places (state 0, ground under them); -1 when none is left.
  int GetRandomChestPlaceNum(std::vector<int>& free);
  int GetRandomChestNum();
  /// The ground under the position; with hit null or false when no ground is in reach.
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& position, bool* hit = nullptr);
  /// Credits the loot that chests of an earlier run still owed.
  void SettleOwedLoot();

  const std::vector<ChestNew*>& Permanent() const { return permanent_; }
  const std::vector<ChestNew*>& OneTime() const { return oneTime_; }
  std::vector<ChestNew*> Random() const;

 private:
  ChestNew* MakeAt(int place, int templ);
  std::vector<ChestNew*> permanent_, oneTime_;
  std::vector<engine::Handle<ChestNew>> random_;
  bool settled_ = false;
  bool tellCount_ = false;
};

}  // namespace economy

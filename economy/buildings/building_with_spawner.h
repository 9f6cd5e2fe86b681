#pragma once
// A building that makes goods during preparation: it fills stacks over time
// (seconds per stack, goods per stack, a number of stacks) and then stands
// still until the hero collects. The stacks used and the goods waiting are
// stored ("stacks_used_building_" + Id, "items_collected_building_" + Id), so
// goods made survive a restart; the stack being filled does not.
//
// BuildingObjectSpawnerView shows the count, the pile and the stack's
// progress; FarmFieldView raises a field's crops with the building's fill.

#include <memory>
#include <optional>
#include <string>

#include "core/stored/stored_var.h"
#include "economy/buildings/upgradable_building.h"
#include "engine/observable.h"
#include "engine/presentation/render.h"

namespace economy {

class BuildingObjectSpawnerView final : public engine::Component {
 public:
  engine::Handle<engine::GameObject> Object;        ///< The pile shown while goods wait.
  engine::Handle<engine::Text3D> CountLabel;        ///< Its parent's parent is the board that faces the camera.
  float ExtraScalePercents = 0.5f;                  ///< The full pile's extra size, as a fraction. [Limit: >= 0]
  engine::Handle<engine::GameObject> ProgressSlider;  ///< Its x scale is the stack's progress.
  static void Fields(engine::FieldList<BuildingObjectSpawnerView>& f) {
    f("Object", &BuildingObjectSpawnerView::Object)("CountLabel", &BuildingObjectSpawnerView::CountLabel)(
        "ExtraScalePercents", &BuildingObjectSpawnerView::ExtraScalePercents)(
        "ProgressSlider", &BuildingObjectSpawnerView::ProgressSlider);
  }

  void OnCreated() override { SetProgress(0); }
  void OnLateFrame() override;

  /// Progress = min(p, 1), shown as the slider's x scale.
  void SetProgress(float p);
  /// The count as a whole number; the pile shows while it is above 0.
  void SetCount(int n);
  /// The pile grows with the stacks, up to (1 + ExtraScalePercents) of its size.
  void SetStackCount(int count, int maxStacks);
  void ResetView();
  void EnableObject(bool on);
  float Progress() const { return progress_; }

 private:
  float progress_ = 0;
  std::optional<engine::Vec3> originalScale_;
};

class BuildingWithSpawner : public UpgradableBuilding {
 public:
  engine::Handle<BuildingObjectSpawnerView> ObjectSpawnerView;

  template <class T>
  static void SpawnerFields(engine::FieldList<T>& f) {
    BaseFields(f);
    f("ObjectSpawnerView",
      static_cast<engine::Handle<BuildingObjectSpawnerView> T::*>(&BuildingWithSpawner::ObjectSpawnerView));
  }

  /// The building's fill, (stacks used + the stack's progress) / stacks.
  engine::Event<float> SpawnerCapacityChanged;

  void OnCreated() override;
  void OnFrame() override;

  /// Pays out the goods waiting and empties the stacks; the stack being
  /// filled goes on from where it was.
  void CollectItems();
  void ActivateSpawner() { isRunning_ = true; }
  void PauseSpawner() { isRunning_ = false; }
  void DeactivateSpawner();
  void UpdateView();
  void UpdateCapacity();

  int ItemsCount() const { return itemsCollected_ ? itemsCollected_->Val() : 0; }
  int StacksUsed() const { return stacksUsed_ ? stacksUsed_->Val() : 0; }
  float Capacity() const { return capacity_; }
  bool IsRunning() const { return isRunning_; }
  /// Seconds into the stack being filled.
  float TimePassed() const { return timePassed_; }

  static std::string StacksUsedKey(const std::string& id) { return "stacks_used_building_" + id; }
  static std::string ItemsCollectedKey(const std::string& id) { return "items_collected_building_" + id; }

  virtual float GetObjectSpawnTime() = 0;
  virtual int GetItemsPerSpawn() = 0;
  virtual int GetMaxStacks() = 0;

 protected:
  virtual void OnItemsCollected(int count) = 0;
  /// For the news of a collection: "farm", and the goods' word, "coins".
  virtual const char* NewsName() const = 0;
  virtual const char* GoodsName() const = 0;

 private:
  std::unique_ptr<core::StorageIntVar> stacksUsed_, itemsCollected_;
  float timePassed_ = 0;
  bool isRunning_ = false;
  float capacity_ = 0;
  engine::Subscription modeReaction_;
};

class FarmFieldView final : public engine::Component {
 public:
  engine::Handle<BuildingWithSpawner> Building;
  engine::Handle<engine::GameObject> Crops;
  float MinY = 0, MaxY = 1;  ///< The crops' local z at empty and full.
  static void Fields(engine::FieldList<FarmFieldView>& f) {
    f("Building", &FarmFieldView::Building)("Crops", &FarmFieldView::Crops)("MinY", &FarmFieldView::MinY)(
        "MaxY", &FarmFieldView::MaxY);
  }
  void OnCreated() override;
  void SetProgress(float p);

 private:
  engine::Subscription fill_;
};

/// A building's goods collected: what the day's report prints.
struct GoodsCollected {
  std::string building;  ///< "farm", "blacksmith", "fortress".
  std::string goods;     ///< "coins", "arrows".
  int count = 0;
  std::string id;  ///< The building's Id.
};

/// The world's news of the producing buildings.
class BuildingNews final : public engine::WorldSystem {
 public:
  explicit BuildingNews(engine::World&) {}
  engine::Event<const GoodsCollected&> collected;
};

}  // namespace economy

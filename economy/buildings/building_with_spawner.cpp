/*
 * Turns preparation time into stacks of goods and shows them on a pile and a field. OnFrame
 * advances a timer and passes its share to ObjectSpawnerView; UpdateCapacity reads that progress
 * back and sends the fill to listeners such as FarmFieldView. A finished stack raises the two
 * stored counts, which CollectItems pays out through OnItemsCollected, zeroes and announces. Those
 * counts exist only after OnCreated, so the methods that use them check first.
 */
#include "economy/buildings/building_with_spawner.h"

#include <algorithm>
#include <limits>

#include "core/controllers/view_controllers.h"
#include "core/flow/main_game_controller.h"
#include "engine/object.h"
#include "engine/world.h"

namespace economy {

CASTLE_COMPONENT(BuildingObjectSpawnerView);
CASTLE_COMPONENT(FarmFieldView);

// --- The spawner view ---

void BuildingObjectSpawnerView::SetProgress(float p) {
  // Only the top is capped: a frame that ends at 10.3 s of a 10 s stack gives 1.03, shown as 1.
  progress_ = std::min(p, 1.0f);
  if (!ProgressSlider) return;
  auto& t = ProgressSlider->transform;
  const engine::Vec3 s = t.LocalScale();
  t.SetLocalScale(engine::Vec3(progress_, s.y, s.z));
}

void BuildingObjectSpawnerView::SetCount(int n) {
  if (CountLabel) CountLabel->SetText(std::to_string(n));
  EnableObject(n > 0);
}

void BuildingObjectSpawnerView::SetStackCount(int count, int maxStacks) {
  if (!Object) return;
  auto& t = Object->transform;
  // The size is remembered once, before the first scaling, so repeated calls do not compound. With
  // ExtraScalePercents at 0.5, 2 stacks of 4 give 1.25 times that size.
  if (!originalScale_) originalScale_ = t.LocalScale();
  const float part = maxStacks > 0 ? float(count) / float(maxStacks) : 0.0f;
  t.SetLocalScale(*originalScale_ * (1 + part * ExtraScalePercents));
}

void BuildingObjectSpawnerView::ResetView() {
  SetProgress(0);
  SetCount(0);
  SetStackCount(0, 1);
}

void BuildingObjectSpawnerView::EnableObject(bool on) {
  if (Object) Object->SetActive(on);
}

void BuildingObjectSpawnerView::OnLateFrame() {
  // The board keeps upright while it turns to the camera.
  if (!CountLabel) return;
  engine::GameObject* parent = CountLabel->gameObject().Parent();
  engine::GameObject* board = parent ? parent->Parent() : nullptr;
  // The cached camera: a search of the scene every frame per board costs more
  // than the whole battle.
  auto* cam = core::CameraController::Of(world()).MainCamera();
  if (!board || !cam) return;
  const engine::Vec3 at = cam->transform.Position();
  const engine::Vec3 here = board->transform.Position();
  if (engine::FlatDistance(at, here) < 1e-4f) return;
  board->transform.LookAt(engine::Vec3(at.x, here.y, at.z));
}

// --- The producing building ---

void BuildingWithSpawner::OnCreated() {
  UpgradableBuilding::OnCreated();
  auto& prefs = world().Prefs();
  // The keys are built from the Id, so two buildings with the same Id would write over each
  // other's counts.
  stacksUsed_ = std::make_unique<core::StorageIntVar>(prefs, StacksUsedKey(Id), 0);
  itemsCollected_ = std::make_unique<core::StorageIntVar>(prefs, ItemsCollectedKey(Id), 0);
  // Production runs in preparation only; the count board shows only then.
  modeReaction_ = core::MainGameController::Of(world()).GameMode.Subscribe([this](const core::GameMode& mode) {
    isRunning_ = mode == core::GameMode::Preparation;
    if (ObjectSpawnerView) ObjectSpawnerView->gameObject().SetActive(isRunning_);
  });
  UpdateView();
}

void BuildingWithSpawner::OnFrame() {
  if (!isRunning_ || !stacksUsed_) return;
  const int maxStacks = GetMaxStacks();
  if (stacksUsed_->Val() >= maxStacks) return;  // full: it waits for the hero
  const float s = GetObjectSpawnTime();
  // Written as a negation so that a NaN time stops here too.
  if (!(s > 0)) return;  // no time read (its row is missing, and told): it makes nothing
  timePassed_ += float(world().Clock().deltaTime);
  if (ObjectSpawnerView) ObjectSpawnerView->SetProgress(s > 0 ? timePassed_ / s : 1.0f);
  // Must follow SetProgress, whose value it reads: with 1 of 4 stacks full and the next half done,
  // the fill is (1 + 0.5) / 4 = 0.375. It also runs before the finished stack is counted, so that
  // stack is not included twice.
  UpdateCapacity();
  if (timePassed_ < s) return;
  stacksUsed_->SetVal(stacksUsed_->Val() + 1);
  // Time beyond the stack's end is dropped, so one frame finishes at most one stack.
  timePassed_ = 0;
  // A damaged count near the top of int stops there rather than wrapping to a debt.
  const long long items = static_cast<long long>(itemsCollected_->Val()) + GetItemsPerSpawn();
  itemsCollected_->SetVal(static_cast<int>(std::clamp<long long>(items, 0, std::numeric_limits<int>::max())));
  UpdateView();
}

void BuildingWithSpawner::UpdateCapacity() {
  const int maxStacks = GetMaxStacks();
  const float progress = ObjectSpawnerView ? ObjectSpawnerView->Progress() : 0.0f;
  capacity_ = maxStacks > 0 ? (float(StacksUsed()) + progress) / float(maxStacks) : 0.0f;
  if (SpawnerCapacityChanged.ListenerCount() > 0) SpawnerCapacityChanged.Invoke(capacity_);
}

void BuildingWithSpawner::UpdateView() {
  if (!ObjectSpawnerView) return;
  ObjectSpawnerView->SetCount(ItemsCount());
  ObjectSpawnerView->SetStackCount(StacksUsed(), GetMaxStacks());
}

void BuildingWithSpawner::CollectItems() {
  if (!stacksUsed_) return;
  stacksUsed_->SetVal(0);
  const int count = itemsCollected_->Val();
  // The stored goods are zeroed only after this call returns. A count of 0 is passed on as well,
  // both here and in the news.
  OnItemsCollected(count);
  itemsCollected_->SetVal(0);
  // The slider stays at 0 only until the next frame that fills a stack, since timePassed_ is left
  // alone.
  if (ObjectSpawnerView) ObjectSpawnerView->ResetView();
  world().System<BuildingNews>().collected.Invoke(GoodsCollected{NewsName(), GoodsName(), count, Id});
}

// Unlike PauseSpawner, this throws away the part-filled stack; the stored stacks and goods stay.
void BuildingWithSpawner::DeactivateSpawner() {
  isRunning_ = false;
  if (ObjectSpawnerView) ObjectSpawnerView->SetProgress(0);
  timePassed_ = 0;
}

// --- The farm field ---

void FarmFieldView::OnCreated() {
  if (!Building) return;
  // The present fill is read directly, because the event brings only later changes.
  SetProgress(Building->Capacity());
  fill_ = Building->SpawnerCapacityChanged.Subscribe([this](float p) { SetProgress(p); });
}

void FarmFieldView::SetProgress(float p) {
  if (!Crops) return;
  auto& t = Crops->transform;
  const engine::Vec3 at = t.LocalPosition();
  // A straight line between the two ends: from -2 to 0, a fill of 0.25 gives a local z of -1.5.
  t.SetLocalPosition(engine::Vec3(at.x, at.y, MinY + (MaxY - MinY) * p));
}

}  // namespace economy

/*
 * Shows the needed level on closed barriers and hides those the hero's level has reached.
 * CheckLevelUnlocks reads the level manager and calls Lock or Unlock on each barrier gathered by
 * CollectLocks. Apart from that, a barrier triggers its label's open and close animations as a
 * collider with the interact tag enters and leaves.
 */
#include "core/flow/level_locks.h"

#include "core/partners.h"
#include "core/zones/interact_tag.h"
#include "engine/localisation/localisation.h"
#include "engine/physics/collider.h"

namespace core {

CASTLE_COMPONENT(LockedByLevelPlace);
CASTLE_COMPONENT(LocksByLevel);

engine::Animator* LockedByLevelPlace::LabelAnimator() {
  // Looked up again while the handle is empty, so a trigger that comes before the first frame
  // still finds the animator.
  if (!_lockTextAnim) _lockTextAnim = engine::Handle<engine::Animator>(GetComponent<engine::Animator>());
  return _lockTextAnim.Get();
}

void LockedByLevelPlace::OnFirstFrame() { LabelAnimator(); }

void LockedByLevelPlace::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(kInteractLayerTag)) return;
  if (auto* animator = LabelAnimator()) animator->SetTrigger("OpenTrigger");
}

void LockedByLevelPlace::OnTriggerExit(engine::Collider& other) {
  if (!other.CompareTag(kInteractLayerTag)) return;
  if (auto* animator = LabelAnimator()) animator->SetTrigger("CloseTrigger");
}

void LockedByLevelPlace::Lock() {
  if (auto* label = _lockText.Get())
    label->SetText(world().System<engine::Localisation>().Translate("Level") + " " + std::to_string(_levelNeeded));
}

void LockedByLevelPlace::Unlock() { gameObject().SetActive(false); }

void LocksByLevel::CollectLocks() {
  if (collected_) return;
  collected_ = true;
  for (auto* lock : world().FindObjectsOfType<LockedByLevelPlace>()) _locks.emplace_back(lock);
}

void LocksByLevel::CheckLevelUnlocks() {
  // The start of play may come before this component's first frame.
  CollectLocks();
  const auto* level = world().Instance<ILevelManager>();
  if (!level) return;
  const int current = level->CurrentLevel();
  for (auto& handle : _locks) {
    auto* lock = handle.Get();
    if (!lock) continue;
    // Reaching the exact level is enough: at level 3 a barrier needing 3 is hidden, one needing 4
    // gets its label.
    if (current < lock->_levelNeeded) lock->Lock();
    else lock->Unlock();
  }
}

}  // namespace core

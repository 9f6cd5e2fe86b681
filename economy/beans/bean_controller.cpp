/*
 * Moves a bean from rest or chest pop to its collector and pays it out. A touch by the hero or a
 * BeansCollector leads to Activate, which only marks the bean; the physics step then flies it in
 * through Pull, and Collect pays and destroys it. A pop still in flight holds the pull back until
 * it ends.
 */
#include "economy/beans/bean_controller.h"

#include "core/partners.h"
#include "core/sound/audio_manager.h"
#include "core/state/player_state_controller.h"
#include "economy/beans/beans_spawn_point.h"
#include "economy/pickup_draws.h"
#include <optional>

#include "engine/object.h"
#include "engine/storage.h"
#include "engine/physics/collider.h"
#include "hero/character_controller.h"
#include "hero/level_manager.h"

namespace economy {

CASTLE_COMPONENT(BeanController);
CASTLE_COMPONENT(BeansCollector);

using engine::Vec3;

void BeanController::OnCreated() {
  // The drawn speed replaces the template's value in the same field, and each later step of the
  // pop reads it from there.
  _spawnChestMoveSpeed = hero::ChestThrow::DrawForwardSpeed(PickupDraws::Of(world()), _spawnChestMoveSpeed, _moveSpeedRange);
  throw_.SetVerticalSpeed(_spawnChestHeightSpeed);
  _moveSpeed = _startSpeed;
}

void BeanController::SpawnFromChest(const engine::Transform& spawnPoint) {
  _hasSpawnPlace = false;
  _spawningFromChest = true;
  throw_.Launch(PickupDraws::Of(world()), spawnPoint, _spawnChestHeightSpeed, hero::ChestThrow::kSpreadDegrees);
}

void BeanController::SetPlace(BeansSpawnPoint& row, int place) {
  row_ = &row;
  place_ = place;
  _hasSpawnPlace = true;
  // The key is copied so that Collect can still lower the saved count when the row itself is gone.
  _saveName = row._savedName;
}

void BeanController::Activate(engine::GameObject& collector) {
  collector_ = &collector;
  _active = true;
  if (!_hasSpawnPlace) return;
  // The place is freed as the pull starts, so the row may fill it again while this bean is in
  // flight. The saved count drops only in Collect.
  if (auto* row = row_.Get()) row->FreePlace(place_);
  _hasSpawnPlace = false;
}

void BeanController::OnTriggerEnter(engine::Collider& other) {
  if (collected_ || _active) return;
  if (!other.gameObject().GetComponent<hero::CharacterController>()) return;
  Activate(other.gameObject());
}

void BeanController::OnPhysicsStep() {
  const float dt = float(world().Clock().physicsStep);
  if (_spawningFromChest) {
    const hero::ChestThrow::Shape shape{_spawnChestHeightSpeed, _heightKoef, _spawnChestMoveSpeed, _beanHeight, _ground};
    const Vec3 move = throw_.Step(world(), transform().Position(), shape, dt);
    if (!throw_.Flying()) {
      _spawningFromChest = false;
      return;
    }
    transform().Translate(move);
    return;  // a bean touched in its pop lands first
  }
  if (_active && !collected_) Pull(dt);
}

void BeanController::Pull(float dt) {
  auto* target = collector_.Get();
  // The row place was given up in Activate and is not taken back.
  if (!target) {  // its collector went: it stays where it is, to be touched again
    _active = false;
    _moveSpeed = _startSpeed;
    return;
  }
  const Vec3 aim = target->transform.Position() + Vec3(0, _beanHeight, 0);
  const Vec3 at = transform().Position();
  const float dist = engine::Distance(at, aim);
  if (dist <= _disappearDist) {
    Collect();
    return;
  }
  // Never past the target, however long the step.
  const float step = std::min(_moveSpeed * dt, dist);
  // The division is sound because dist is above _disappearDist here, which must be positive.
  transform().SetPosition(at + (aim - at) * (step / dist));
  // Growth is per step, not per second. With the defaults, 2 m/s gains 6% a step and levels off
  // after 34 steps at about 14.5.
  if (_moveSpeed < _maxSpeed) _moveSpeed *= _speedIncreaseKoef;
}

void BeanController::Collect() {
  // Set before anything is paid, since the trigger and step handlers test it and so cannot start a
  // second payout.
  collected_ = true;
  auto& w = world();
  // Taking the callback out of the member means it can be called once at most. The save point
  // below stays open to the end of the function, so the payout and settled(true) both fall inside
  // it.
  auto settled = std::exchange(whenSettled, nullptr);
  std::optional<engine::SavePoint> together;
  if (settled) together.emplace(w.Files(), w.Prefs());
  if (!_saveName.empty()) {
    if (auto* row = row_.Get()) row->BeanCollected();
    else w.Prefs().SetInt(_saveName, std::max(0, w.Prefs().GetInt(_saveName, 0) - 1));
  }
  // The payout is the hero's, whoever pulled the bean in.
  if (auto* heroRef = hero::CharacterController::Ref(w)) heroRef->BeanCollectParticle();
  if (auto* sound = core::AudioManager::I(w)) sound->BeanCollectd();
  // A registered receiver goes before the LevelManager; with neither, the experience is skipped
  // and the bean still pays.
  core::IExperienceReceiver* levels = w.Instance<core::IExperienceReceiver>();
  if (!levels) levels = hero::LevelManager::I(w);
  if (levels) levels->AddXP(XPforOpen);
  core::PlayerStateController::I(w).AddBeans(1, core::CurrentWorldMode(w) == core::WorldModes::PIECE);
  ++w.System<BeanNews>().collectedThisPeace;
  if (settled) settled(true);
  w.Destroy(&gameObject());
}

void BeansCollector::OnTriggerEnter(engine::Collider& other) {
  if (other.Layer() != battle::kBeansLayer) return;
  auto* bean = other.gameObject().GetComponent<BeanController>();
  if (!bean || bean->Collected() || bean->_active) return;
  bean->Activate(gameObject());
}

}  // namespace economy

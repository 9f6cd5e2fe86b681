/*
 * Carries a brick from an optional chest throw, through the touch of the hero's interaction zone,
 * to its count at the statue. The throw moves in physics steps and the flight in frames.
 * OnTriggerEnter fixes the flight's velocity once, OnFrame follows it, and CollectBrick hands the
 * brick to BuildUpgradeSystem, which destroys it. _spawningFromChest, _isCollected and counted_
 * gate these stages, so a brick still in its throw cannot be picked up.
 */
#include "economy/build_places/build_brick.h"

#include "core/partners.h"
#include "core/zones/interact_tag.h"
#include "core/sound/audio_manager.h"
#include "economy/build_places/build_upgrade_system.h"
#include "economy/pickup_draws.h"
#include <optional>
#include <utility>

#include "engine/object.h"
#include "engine/storage.h"
#include "engine/physics/collider.h"
#include "engine/world.h"

namespace economy {

CASTLE_COMPONENT(BuildBrick);

void BuildBrick::Fields(engine::FieldList<BuildBrick>& f) {
    using B = BuildBrick;
    f("_flySpeed", &B::_flySpeed)("_minDist", &B::_minDist)("_dissapearTime", &B::_dissapearTime)(
        "_spawnChestHeightSpeed", &B::_spawnChestHeightSpeed)("_spawnChestMoveSpeed", &B::_spawnChestMoveSpeed)(
        "_moveSpeedRange", &B::_moveSpeedRange)("_heightKoef", &B::_heightKoef)(
        "_heightFromGround", &B::_heightFromGround)("_ground", &B::_ground)("_buildSystem", &B::_buildSystem);
}

using engine::Vec3;

void BuildBrick::OnCreated() {
  _spawnChestMoveSpeed = hero::ChestThrow::DrawForwardSpeed(PickupDraws::Of(world()), _spawnChestMoveSpeed, _moveSpeedRange);
  throw_.SetVerticalSpeed(_spawnChestHeightSpeed);
}

void BuildBrick::Init(BuildUpgradeSystem& buildSystem) { _buildSystem = &buildSystem; }

void BuildBrick::SetQuantity(int num, bool disappears) {
  _quantity = num;
  if (disappears) StartRoutine(Vanish(), "Vanish");
}

engine::Routine BuildBrick::Vanish() {
  co_await engine::Wait(_dissapearTime);
  // The callback is emptied before it is called, so the owner cannot be told a second time.
  if (auto settled = std::exchange(whenSettled, nullptr)) settled(false);
  world().Destroy(&gameObject());
}

void BuildBrick::Enable() {
  if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(true);
}

void BuildBrick::Disable() {
  if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(false);
}

void BuildBrick::SpawnFromChest(const engine::Transform& spawnPoint) {
  fromChest_ = true;
  Disable();
  _spawningFromChest = true;
  throw_.Launch(PickupDraws::Of(world()), spawnPoint, _spawnChestHeightSpeed, kSpreadDegrees);
}

BuildUpgradeSystem* BuildBrick::System() {
  // A brick made without Init finds its statue here on first need; the handle then spares later
  // frames the search.
  if (!_buildSystem) _buildSystem = world().FindObjectOfType<BuildUpgradeSystem>();
  return _buildSystem.Get();
}

void BuildBrick::OnPhysicsStep() {
  if (!_spawningFromChest) return;
  const hero::ChestThrow::Shape shape{_spawnChestHeightSpeed, _heightKoef, _spawnChestMoveSpeed, _heightFromGround,
                                      _ground};
  const Vec3 move = throw_.Step(world(), transform().Position(), shape, float(world().Clock().physicsStep));
  // When the throw has ended, this step's move is dropped, and only now can the collider meet the
  // hero's zone.
  if (!throw_.Flying()) {
    _spawningFromChest = false;
    Enable();
    return;
  }
  transform().Translate(move);
}

void BuildBrick::OnTriggerEnter(engine::Collider& other) {
  if (_isCollected || _spawningFromChest || !other.CompareTag(core::kInteractLayerTag)) return;
  auto* statue = System();
  if (!statue) return;  // nowhere to fly: it stays for a town that has a statue
  if (auto* sound = core::AudioManager::I(world())) sound->BuildBrickCollected();
  _isCollected = true;
  const Vec3 to = statue->StatuePosition() - transform().Position();
  const float d = glm::length(to);
  // The velocity of the flight: with to = (3, 0, 4), d is 5 and a speed of 3 gives (1.8, 0, 2.4).
  // At almost no distance the division is skipped, and OnFrame takes the zero vector as an
  // arrival.
  _moveToStatueVec = d > 0.00001f ? to / d * _flySpeed : Vec3(0);
}

void BuildBrick::OnFrame() {
  if (!_isCollected || counted_) return;
  auto* statue = System();
  if (!statue) return;
  const Vec3 target = statue->StatuePosition();
  const Vec3 at = transform().Position();
  const float left = engine::Distance(at, target);
  if (left <= _minDist) {
    CollectBrick();
    return;
  }
  const Vec3 step = _moveToStatueVec * float(world().Clock().deltaTime);
  // A long frame would carry it past the statue, never to arrive: it lands there instead.
  if (glm::length(step) >= left || glm::length(_moveToStatueVec) == 0) {
    transform().SetPosition(target);
    CollectBrick();
    return;
  }
  transform().Translate(step);
}

void BuildBrick::CollectBrick() {
  if (counted_) return;
  counted_ = true;
  if (auto* sound = core::AudioManager::I(world())) {
    sound->BuildBrickCollected();
    sound->CardCollected();
  }
  // Held in a local, so it can still be called after AddBuildBrick has asked for the brick's
  // destruction. The save point stays open to the end of the function and so covers both the count
  // and what the callback stores.
  auto settled = std::exchange(whenSettled, nullptr);
  std::optional<engine::SavePoint> together;
  if (settled) together.emplace(world().Files(), world().Prefs());
  if (auto* statue = System()) statue->AddBuildBrick(*this);
  else world().Destroy(&gameObject());
  if (settled) settled(true);
}

void BuildBrick::CountAt(BuildUpgradeSystem& statue) {
  // Must be set before AddBuildBrick, which reads FromChest() to leave the day's allowance alone.
  fromChest_ = true;
  Init(statue);
  counted_ = true;
  statue.AddBuildBrick(*this);
}

}  // namespace economy

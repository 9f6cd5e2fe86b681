/*
 * Runs the currency pickups lying in the world and the spawner that makes them. A coin or gem
 * pickup thrown from a chest is moved by OnPhysicsStep until its ChestThrow reports the landing,
 * and cannot be taken before that. Black arrows have no flight: a touch by the hero passes their
 * number to the game controller and removes them. CoinsSpawner finds the ground, makes the
 * template there and hands the amount to the new pickup.
 */
#include "economy/pickups/pickups.h"

#include <string>

#include "battle/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "screens/game_controller.h"

namespace economy {

CASTLE_COMPONENT(CoinController);
CASTLE_COMPONENT(GemController);
CASTLE_COMPONENT(BlackArrowCollect);
CASTLE_COMPONENT(CoinsSpawner);

using engine::Vec3;

namespace {

// One name for starting and cancelling, so a bundle has at most one such timer.
constexpr const char* kVanish = "Vanish";
/// Piles below this many coins are drawn smaller.
constexpr int kFullPile = 50;

}  // namespace

// --- Coin and gem pickups ---

void FlyingPickup::OnCreated() {
  // The drawn speed replaces the template's value in this object, so every step of the flight uses
  // the same one.
  _spawnChestMoveSpeed = hero::ChestThrow::DrawForwardSpeed(world().Rng(), _spawnChestMoveSpeed, _moveSpeedRange);
  throw_.SetVerticalSpeed(_spawnChestHeightSpeed);
}

void FlyingPickup::Enable() {
  if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(true);
}

void FlyingPickup::Disable() {
  if (auto* c = GetComponent<engine::Collider>()) c->SetEnabled(false);
}

void FlyingPickup::SpawnFromChest(const engine::Transform& spawnPoint) {
  // The collider goes off before the launch, so the hero standing at the chest does not touch the
  // piece as it leaves; Takeable refuses it as well while the flag below is set.
  Disable();
  throw_.Launch(world(), spawnPoint, _spawnChestHeightSpeed);
  _spawningFromChest = true;
}

void FlyingPickup::OnPhysicsStep() {
  if (!_spawningFromChest) return;
  const hero::ChestThrow::Shape shape{_spawnChestHeightSpeed, _heightKoef, _spawnChestMoveSpeed, _heightFromGround,
                                      _ground};
  const Vec3 move = throw_.Step(world(), transform().Position(), shape, float(world().Clock().physicsStep));
  // On the landing step the returned move is not applied: the pickup rests where the step before
  // left it, and its collider comes back on.
  if (!throw_.Flying()) {
    Enable();
    _spawningFromChest = false;
    return;
  }
  _moveVec = move;
  transform().Translate(move);
}

float CoinController::ScaleFor(int num) {
  // Grows evenly from 0.66 towards 0.99, then steps to 1 at a full pile: 10 coins give 0.66 + 10 *
  // 0.33 / 50 = 0.726, and 50 give 1.
  return num < kFullPile ? 0.66f + float(num) * 0.33f / float(kFullPile) : 1.0f;
}

void CoinController::SetQuantity(int quant) {
  _quantity = quant;
  // On the pile's size as it stands: the older buildings grow a pile between
  // amounts, and that growth must survive the new amount.
  if (quant < kFullPile) transform().SetLocalScale(transform().LocalScale() * ScaleFor(quant));
}

// --- Black arrows ---

void BlackArrowCollect::SetQuantity(int num, screens::GameController* controller, bool vanish) {
  _quantity = num;
  _gameController = engine::Handle<screens::GameController>(controller);
  // A new amount restarts the vanishing time, and a call with vanish false makes a bundle that was
  // due to go stay.
  CancelTimer(kVanish);
  if (vanish) StartTimer(kVanish, _dissapearTime, 0, [this] { world().Destroy(&gameObject()); });
}

void BlackArrowCollect::OnTriggerEnter(engine::Collider& other) {
  if (_counterActivated || other.gameObject().Layer() != battle::kHeroLayer) return;
  // The controller given with the amount comes first; the scene is searched only when there is
  // none or it is gone.
  auto* store = _gameController.Get();
  if (!store) store = world().FindObjectOfType<screens::GameController>();
  if (!store) {
    // Nobody counts them here: leave them lying rather than lose them.
    world().GetLog().Error("BlackArrowCollect: no game controller counts the black arrows");
    return;
  }
  // Marked before the arrows are added, so another touch while the object still exists does not
  // count them twice.
  _counterActivated = true;
  store->AddBlackArrows(_quantity);
  CancelTimer(kVanish);
  world().Destroy(&gameObject());
}

// --- The spawner ---

engine::GameObject* CoinsSpawner::Make(const std::string& name, const Vec3& at) {
  try {
    return world().Instantiate(name, at);
  } catch (const engine::LoadError& e) {
    world().GetLog().Error(std::string("CoinsSpawner: ") + e.what());
    return nullptr;
  }
}

void CoinsSpawner::OnCreated() {
  // Worked out once from the heights; a height changed after creation has no effect on later
  // spawns.
  _coinSpawnHeightVec = Vec3(0, _coinSpawnHeight, 0);
  _arrowSpawnHeightVec = Vec3(0, _arrowSpawnHeight, 0);
}

Vec3 CoinsSpawner::FindPointOnTerrain(const Vec3& position) {
  engine::RaycastHit hit;
  if (world().System<engine::Physics>().Raycast(position + _heightVec, Vec3(0, -1, 0), &hit, _raycastDist,
                                                _groundLayer, engine::QueryTriggers::Ignore))
    return hit.point;
  // By default ground is found from 5 above the point to 7 below it. Beyond that the pickup
  // appears at the point itself, so a missing ground does not cost the player the coins.
  return position;
}

CoinController* CoinsSpawner::SpawnCoins(int num, const Vec3& position, bool vanish) {
  // A spawner with no coin template set makes nothing and logs nothing; only a named template that
  // fails is reported.
  if (_coin.name.empty()) return nullptr;
  auto* made = Make(_coin.name, FindPointOnTerrain(position) + _coinSpawnHeightVec);
  auto* coin = made ? made->GetComponent<CoinController>() : nullptr;
  if (!coin) {
    world().GetLog().Error("CoinsSpawner: the coin template [" + _coin.name + "] has no CoinController");
    if (made) world().Destroy(made);
    return nullptr;
  }
  coin->SetQuantity(num, vanish);
  return coin;
}

BlackArrowCollect* CoinsSpawner::SpawnBlackArrow(int num, const Vec3& position, bool vanish) {
  if (_blackArrow.name.empty()) return nullptr;
  auto* made = Make(_blackArrow.name, FindPointOnTerrain(position) + _arrowSpawnHeightVec);
  auto* arrow = made ? made->GetComponent<BlackArrowCollect>() : nullptr;
  if (!arrow) {
    world().GetLog().Error("CoinsSpawner: the black-arrow template [" + _blackArrow.name + "] has no BlackArrowCollect");
    // The object is removed again, since without the component nobody could pick it up.
    if (made) world().Destroy(made);
    return nullptr;
  }
  // An unset controller is passed on as null, and the bundle then looks for one when it is
  // touched.
  arrow->SetQuantity(num, _gameController.Get(), vanish);
  return arrow;
}

}  // namespace economy

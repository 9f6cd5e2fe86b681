#pragma once
// Currency lying in the world: coin piles, gems and miracle stones, black
// arrows. The hero takes one by touching it; a vanishing one goes after a
// while. Coin and gem pickups can fly out of a chest first: up, slowing,
// then down, drifting forward, until they rest just above the ground.

#include <string>

#include "battle/layers.h"
#include "core/pickups/currency_pickup.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/layers.h"
#include "engine/reflect.h"
#include "hero/chest_throw.h"

namespace engine {
class Transform;
}
namespace screens {
class GameController;
}

namespace economy {

/// What a coin or gem pickup adds to the ground's currency: the flight out
/// of a chest.
class FlyingPickup : public core::CurrencyPickup {
 public:
  // --- Set on the template ---
  bool _spawningFromChest = false;  ///< In flight.
  float _spawnChestHeightSpeed = 5;  ///< Metres a second, the flight's first rise.
  float _spawnChestMoveSpeed = 2.3f;  ///< Metres a second forward; drawn once when made.
  float _moveSpeedRange = 1;
  engine::Vec3 _moveVec{0};  ///< The last step's move.
  float _heightKoef = 1.2f;         ///< Speed factor of each step of the rise and the fall.
  float _heightFromGround = 0.25f;  ///< Where the fall ends above the ground. Metres.
  engine::LayerMask _ground = engine::LayerBit(battle::kGroundLayer);

  template <class T>
  static void BaseFields(engine::FieldList<T>& f) {
    using P = FlyingPickup;
    PickupFields(f);
    f("_spawnChestHeightSpeed", static_cast<float T::*>(&P::_spawnChestHeightSpeed))(
        "_spawnChestMoveSpeed", static_cast<float T::*>(&P::_spawnChestMoveSpeed))(
        "_moveSpeedRange", static_cast<float T::*>(&P::_moveSpeedRange))(
        "_heightKoef", static_cast<float T::*>(&P::_heightKoef))(
        "_heightFromGround", static_cast<float T::*>(&P::_heightFromGround))(
        "_ground", static_cast<engine::LayerMask T::*>(&P::_ground));
  }

  void OnCreated() override;
  void OnPhysicsStep() override;

  /// Out of a chest: forward of the spawn point, turned by up to 30 degrees, and up its up axis.
  void SpawnFromChest(const engine::Transform& spawnPoint);
  /// The trigger that lets the hero take it.
  void Enable();
  void Disable();

 protected:
  bool Takeable() const override { return !_spawningFromChest; }

 private:
  hero::ChestThrow throw_;
};

/// A coin pile; its size tells a small pile from a big one.
class CoinController final : public FlyingPickup {
 public:
  static void Fields(engine::FieldList<CoinController>& f) { BaseFields(f); }

  using FlyingPickup::SetQuantity;
  /// The value, and below a full pile a smaller size: the pile's scale times ScaleFor.
  void SetQuantity(int quant) override;

  /// The factor a pile of num coins is scaled by (1 from a full pile on).
  static float ScaleFor(int num);

 protected:
  core::CurrencyTypes Currency() const override { return core::CurrencyTypes::GOLD; }
};

/// A gem or a miracle stone.
class GemController final : public FlyingPickup {
 public:
  enum class ResourcesType { GEM = 0, MIRACLE_STONE = 1 };
  ResourcesType _type = ResourcesType::GEM;

  static void Fields(engine::FieldList<GemController>& f) {
    BaseFields(f);
    f("_type", &GemController::_type);
  }

 protected:
  core::CurrencyTypes Currency() const override {
    return _type == ResourcesType::MIRACLE_STONE ? core::CurrencyTypes::MIRACLE_STONE : core::CurrencyTypes::GEMS;
  }
};

/// Black arrows for the wall ballista, counted by the older game controller.
class BlackArrowCollect final : public engine::Component, public core::IPickup {
 public:
  float _dissapearTime = 60;  ///< Seconds a vanishing bundle lies there. [Limit: > 0]
  int _quantity = 0;
  engine::Handle<screens::GameController> _gameController;  ///< The scene's when unset.
  bool _counterActivated = false;  ///< Taken.

  static void Fields(engine::FieldList<BlackArrowCollect>& f) {
    f("_dissapearTime", &BlackArrowCollect::_dissapearTime)("_quantity", &BlackArrowCollect::_quantity)(
        "_gameController", &BlackArrowCollect::_gameController);
  }

  void SetQuantity(int num, screens::GameController* controller, bool vanish);
  void SetQuantity(int quant) { _quantity = quant; }
  int GetQuantity() const { return _quantity; }
  bool Taken() const override { return _counterActivated; }
  void OnTriggerEnter(engine::Collider& other) override;
};

/// Grows pickups on the ground where the older coin buildings ask.
class CoinsSpawner final : public engine::Component {
 public:
  engine::TemplateRef _coin, _blackArrow;
  float _coinSpawnHeight = 0.3f, _arrowSpawnHeight = 0.3f;  ///< Above the ground. Metres.
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  engine::Handle<screens::GameController> _gameController;
  float _raycastDist = 12;
  engine::Vec3 _heightVec{0, 5, 0};  ///< Where the ground ray starts above the point.
  engine::Vec3 _coinSpawnHeightVec{0}, _arrowSpawnHeightVec{0};

  static void Fields(engine::FieldList<CoinsSpawner>& f) {
    using S = CoinsSpawner;
    f("_coin", &S::_coin)("_blackArrow", &S::_blackArrow)("_coinSpawnHeight", &S::_coinSpawnHeight)(
        "_arrowSpawnHeight", &S::_arrowSpawnHeight)("_groundLayer", &S::_groundLayer)(
        "_gameController", &S::_gameController)("_raycastDist", &S::_raycastDist)("_heightVec", &S::_heightVec);
  }

  void OnCreated() override;
  /// A coin pile on the ground under the point; null when it cannot be made.
  CoinController* SpawnCoins(int num, const engine::Vec3& position, bool vanish);
  BlackArrowCollect* SpawnBlackArrow(int num, const engine::Vec3& position, bool vanish);
  /// The ground under the point; the point itself when no ground is in reach.
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& position);

 private:
  engine::GameObject* Make(const std::string& name, const engine::Vec3& at);
};

}  // namespace economy

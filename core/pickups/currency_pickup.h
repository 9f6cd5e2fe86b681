#pragma once
// Currency lying in the world for the hero to take by touching it: the coin
// piles and gems that chests throw, fallen enemies drop and the older coin
// buildings grow. Whoever makes one gives it its amount and says whether it
// vanishes (SetQuantity); the hero's interaction volume entering it credits
// the player state and plays the pickup's effects, once. The kinds differ
// only in what they credit and when they can be taken.

#include <functional>
#include <string>

#include "core/state/game_enums.h"
#include "engine/component.h"
#include "engine/reflect.h"

namespace engine {
class Collider;
class World;
}  // namespace engine

namespace core {

/// What lies in the world for the hero to take by touch. Its body is a
/// trigger, yet the player must see it: the window draws it as a thing.
class IPickup {
 public:
  /// Taken already; gone at the frame's end.
  virtual bool Taken() const = 0;

 protected:
  ~IPickup() = default;
};

class CurrencyPickup : public engine::Component, public IPickup {
 public:
  // --- Set on the template ---
  float _dissapearTime = 60;  ///< Seconds a vanishing pickup lies there in peace. [Limit: > 0]
  int _quantity = 0;

  template <class T>
  static void PickupFields(engine::FieldList<T>& f) {
    using P = CurrencyPickup;
    f("_dissapearTime", static_cast<float T::*>(&P::_dissapearTime))("_quantity", static_cast<int T::*>(&P::_quantity));
  }

  /// Seconds an untaken pickup of that time lies there when made now: longer
  /// in war, since nobody can fetch it before the battle ends.
  static float VanishSeconds(const engine::World& world, float dissapearTime);

  /// The amount; with vanish, the countdown starts.
  virtual void SetQuantity(int num, bool vanish);
  /// The amount only.
  virtual void SetQuantity(int quant) { _quantity = quant; }
  int GetQuantity() const { return _quantity; }

  /// Whoever still owes this pickup's amount elsewhere (a chest's list of
  /// loot owed): told once, true when the hero takes it (inside the save
  /// point of its credit, so both reach the disk together) or false when it
  /// vanishes untaken.
  std::function<void(bool taken)> whenSettled;

  bool Taken() const override { return taken_; }
  /// Seconds of the running vanishing countdown, 0 when none runs.
  float VanishAfter() const { return vanishAfter_; }

  void OnTriggerEnter(engine::Collider& other) override;

 protected:
  /// What the hero's touch credits.
  virtual CurrencyTypes Currency() const = 0;
  /// False while the hero cannot take it.
  virtual bool Takeable() const { return true; }

 private:
  void Credit();

  bool taken_ = false;
  float vanishAfter_ = 0;
};

}  // namespace core

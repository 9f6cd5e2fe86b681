#pragma once
// Components of the hero's earlier design, kept so scenes and templates that
// carry them still load: a second follow camera, a drag-turned pivot (the
// older horse's camera), an older interaction trigger that shows the old
// screen buttons, and four that only hold data. Nothing of today's play
// reads them.

#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/reflect.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine
namespace defence {
class WallManager;
}
namespace screens {
class OpenHouseUIController;
}

namespace hero {

/// A follow camera that eases to a point behind and above its target, in the
/// target's frame, and turns to look a little above it.
class CameraSmoothTovin final : public engine::Component {
 public:
  engine::Handle<engine::GameObject> Target;
  float Height = 3;             ///< Above the target, in its frame. Metres.
  float Distance = 5;           ///< Behind it. Metres.
  float PositionDumpTime = 0.1f;  ///< The position's easing. Seconds. [Limit: > 0]
  float LookPointHeight = 1;    ///< The look-at point above the target. Metres.
  static constexpr float kMaxSpeed = 100;    ///< Metres a second.
  static constexpr float kTurnFactor = 10;   ///< The rotation's blend per second.

  static void Fields(engine::FieldList<CameraSmoothTovin>& f) {
    f("Target", &CameraSmoothTovin::Target)("Height", &CameraSmoothTovin::Height)(
        "Distance", &CameraSmoothTovin::Distance)("PositionDumpTime", &CameraSmoothTovin::PositionDumpTime)(
        "LookPointHeight", &CameraSmoothTovin::LookPointHeight);
  }
  void OnLateFrame() override;

 private:
  engine::Vec3 velocity_{0};
};

/// A pivot turned by drags. Its frame step does nothing; the rotation
/// operations are there for a caller that feeds them.
class CameraTouchRotate final : public engine::Component {
 public:
  static void Fields(engine::FieldList<CameraTouchRotate>&) {}
  /// Turns it by -x degrees about the world's up and by y about the world's right.
  void OnRotationReceived(float x, float y);
  /// From the drag's first point: a drag across the whole screen's width adds
  /// 180 degrees of yaw, one across its height 90 of pitch, to the angles
  /// kept from the last drag. Screen pixels.
  void DragRotate(const engine::Vec2& from, const engine::Vec2& to, const engine::Vec2& screen);
  /// The drag's end: its angles are kept for the next one.
  void EndDrag();

 private:
  float xAngle_ = 0, yAngle_ = 0;          ///< Kept from the last drag. Degrees.
  float xDragged_ = 0, yDragged_ = 0;      ///< This drag's angles. Degrees.
};

/// A character's numbers and a count of the enemies that engage it.
class Stats final : public engine::Component {
 public:
  std::string charName;
  std::string icon;  ///< A sprite name.
  int level = 1;
  float speedValue = 0, attackValue = 0, gateAttackValue = 0, maxHealthValue = 0, maxEnergyValue = 0;
  int maxEnemiesAtOnce = 0;

  static void Fields(engine::FieldList<Stats>& f) {
    f("charName", &Stats::charName)("icon", &Stats::icon)("level", &Stats::level)("speedValue", &Stats::speedValue)(
        "attackValue", &Stats::attackValue)("gateAttackValue", &Stats::gateAttackValue)(
        "maxHealthValue", &Stats::maxHealthValue)("maxEnergyValue", &Stats::maxEnergyValue)(
        "maxEnemiesAtOnce", &Stats::maxEnemiesAtOnce);
  }
  bool EnemiesLimitReached() const { return currentEnemies_ >= maxEnemiesAtOnce; }
  void IncreaseCurrentEnemiesNum() { ++currentEnemies_; }
  void DecreaseCurrentEnemiesNum() { --currentEnemies_; }
  int CurrentEnemiesNum() const { return currentEnemies_; }

 private:
  int currentEnemies_ = 0;
};

/// An enemy's numbers.
class Enemy final : public engine::Component {
 public:
  std::string enemyName;
  std::string icon;  ///< A sprite name.
  float maxHealth = 0, attack = 0, speed = 0;
  static void Fields(engine::FieldList<Enemy>& f) {
    f("enemyName", &Enemy::enemyName)("icon", &Enemy::icon)("maxHealth", &Enemy::maxHealth)("attack", &Enemy::attack)(
        "speed", &Enemy::speed);
  }
};

/// A marker of the player's object.
class Player final : public engine::Component {
 public:
  static void Fields(engine::FieldList<Player>&) {}
};

/// An older character controller: its input step reads the joystick and does nothing with it.
class PlayerCharController final : public engine::Component {
 public:
  static void Fields(engine::FieldList<PlayerCharController>&) {}
  void OnFrame() override;
};

/// The older city-gate button's part the trigger needs: it is made usable
/// again when the hero leaves the gate.
class ICityGateButton {
 public:
  virtual void SetInteractable(bool on) = 0;

 protected:
  ~ICityGateButton() = default;
};

/// The older hero trigger: a volume of a known layer coming into it shows
/// that layer's button, and going out hides it again.
class InteractionController final : public engine::Component {
 public:
  static constexpr int kHouseLayer = 10;   ///< The barracks: the open-house button.
  static constexpr int kGateLayer = 11;    ///< The city gate.
  static constexpr int kHorseLayer = 12;   ///< A horse to ride.
  static constexpr int kChestLayer = 21;   ///< A chest to open.

  engine::Handle<engine::GameObject> _openHouseButton, _cityGateButton, _rideHorseButton, _openChestButton;
  /// The soldiers' camp screen closed when the hero leaves the barracks; the scene's when unset.
  engine::Handle<screens::OpenHouseUIController> _openHouseUIController;

  static void Fields(engine::FieldList<InteractionController>& f) {
    using C = InteractionController;
    f("_openHouseButton", &C::_openHouseButton)("_cityGateButton", &C::_cityGateButton)(
        "_rideHorseButton", &C::_rideHorseButton)("_openChestButton", &C::_openChestButton)(
        "_openHouseUIController", &C::_openHouseUIController);
  }

  void OnCreated() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  /// The wall's manager found when it was created (kept, not used).
  defence::WallManager* WallManagerFound() const { return wallManager_; }

 private:
  engine::GameObject* ButtonOf(int layer) const;
  defence::WallManager* wallManager_ = nullptr;
};

}  // namespace hero

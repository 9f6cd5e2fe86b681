#pragma once
// Two small pieces of the town's buildings: the lift that carries the hero
// while he stands in its zone, and the name board that shows a building's
// name as the hero comes near.
//
// Template data:
//   {"type": "LiftMainController"}                      (on the lift's trigger, a child of the moving lift)
//   {"type": "LiftTravel", "_rise": 5, "_speed": 1.5, "_wait": 3}   (on the moving lift)
//   {"type": "BuildingNameActivator", "_board": "Path/To/Board"}     (beside a trigger; the board carries an Animator)

#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/reflect.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace economy {

/// The hero's layer: what the lift carries.
inline constexpr int kLiftRiderLayer = 25;

/// The lift's zone: the hero who steps in rides under the lift's parent (the
/// part that moves), and is back at the top of the scene when he steps out.
class LiftMainController final : public engine::Component {
 public:
  static void Fields(engine::FieldList<LiftMainController>&) {}
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDestroyed() override;

  /// The object that rides: the entering collider's parent, or its own when it has none.
  static engine::GameObject& RiderOf(engine::Collider& other);
  engine::GameObject* Rider() const { return rider_.Get(); }

 private:
  engine::Handle<engine::GameObject> rider_;
};

/// The moving part of a lift: up by _rise from where it was placed and back,
/// at _speed, waiting _wait seconds at either end. It runs on the world's clock.
class LiftTravel final : public engine::Component {
 public:
  float _rise = 5;    ///< Metres. [Limit: >= 0]
  float _speed = 1.5f;  ///< Metres a second. [Limit: > 0]
  float _wait = 3;    ///< Seconds at either end. [Limit: >= 0]

  static void Fields(engine::FieldList<LiftTravel>& f) {
    f("_rise", &LiftTravel::_rise)("_speed", &LiftTravel::_speed)("_wait", &LiftTravel::_wait);
  }
  void OnCreated() override;
  void OnFrame() override;
  /// 0 at the bottom, _rise at the top.
  float Height() const { return height_; }

 private:
  engine::Vec3 bottom_{0};
  float height_ = 0;
  float waited_ = 0;
  bool up_ = true;
};

/// A building's name board: "Appear" as the hero's interaction volume comes
/// into the zone, "Disappear" as it leaves.
class BuildingNameActivator final : public engine::Component {
 public:
  engine::Handle<engine::Animator> _board;  ///< Its own, or its first child's, when unset.

  static void Fields(engine::FieldList<BuildingNameActivator>& f) { f("_board", &BuildingNameActivator::_board); }
  void OnCreated() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  /// The board is up: its last trigger was "Appear".
  bool BoardShown() const;
};

}  // namespace economy

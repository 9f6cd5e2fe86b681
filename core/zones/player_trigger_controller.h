#pragma once
// The base of trigger zones that react to the hero: a component on an object
// with a trigger collider. When a collider carrying the hero's controller
// enters, PlayerEnter is raised, then OnPlayerEntered; when it leaves,
// PlayerExit, then OnPlayerExited. Other colliders are ignored.

#include "engine/component.h"
#include "engine/observable.h"

namespace engine {
class GameObject;
}

namespace core {

class PlayerTriggerController : public engine::Component {
 public:
  engine::Event<> PlayerEnter;  ///< Actions bound to the hero's entering.
  engine::Event<> PlayerExit;   ///< Actions bound to the hero's leaving.

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  /// The object of a collider that entered or left the zone; the physics
  /// hooks above call these.
  void ColliderObjectEntered(engine::GameObject& other);
  void ColliderObjectExited(engine::GameObject& other);

  /// While closed the zone reports nothing and its own collider is off.
  bool ZoneOpen() const { return zoneOpen_; }

 protected:
  virtual void OnPlayerEntered() {}
  virtual void OnPlayerExited() {}
  void SetZoneOpen(bool open);

 private:
  bool zoneOpen_ = true;
};

}  // namespace core

#pragma once
// A ladder the hero can climb: a straight path up the ladder's own up
// direction, and where he ends when he lets go at either end.
//
// The path starts at the bottom anchor (the object's position plus
// `pathOffset` turned with the object, not scaled) and runs `pathLength` up.
// The top and bottom points are where the hero glides to when he passes the
// path's top or bottom: places in the ladder's axes, each with a facing
// relative to the ladder's, upright whatever the ladder's lean (so they cost
// no scene objects). The volume he grabs it by is a trigger collider on the
// object, on a layer of the hero's `ladderMask`.

#include "core/zones/player_trigger_controller.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflect.h"

namespace hero {

class Ladder : public engine::Component {
 public:
  engine::Vec3 pathOffset{0};  ///< Bottom anchor from the object's position, in its axes. Metres.
  float pathLength = 3;        ///< Bottom anchor to top anchor. Metres. [Limit: >= 0]
  engine::Vec3 topPoint{0, 3, 0};  ///< Where he ends after leaving at the top, in the ladder's axes. Metres.
  float topYaw = 0;                ///< His facing there, from the ladder's. Degrees.
  engine::Vec3 bottomPoint{0};     ///< Where he ends after leaving at the bottom, in the ladder's axes. Metres.
  float bottomYaw = 0;             ///< His facing there, from the ladder's. Degrees.

  static void Fields(engine::FieldList<Ladder>& f);

  /// The nearest point of the path to a position, and how far past an end it
  /// lies along the path (negative below the bottom, positive above the top,
  /// 0 in between).
  struct PathPoint {
    engine::Vec3 point{0};
    float past = 0;
  };
  PathPoint ClosestPoint(const engine::Vec3& position) const;

  engine::Vec3 BottomAnchor() const;
  engine::Vec3 TopAnchor() const;
  /// The path's direction (the ladder's up).
  engine::Vec3 Up() const;
  /// The end points in the world.
  engine::Vec3 TopPosition() const;
  engine::Quat TopRotation() const;
  engine::Vec3 BottomPosition() const;
  engine::Quat BottomRotation() const;
  /// Still there to hold: enabled on an active object, not being destroyed.
  bool Usable() const;

 private:
  engine::Vec3 InLadderAxes(const engine::Vec3& local) const;
  engine::Quat Facing(float yaw) const;
};

/// Tells the HUD when the hero comes within reach of a ladder and when he
/// leaves it, so it can offer its climb button: on the ladder's volume.
class LadderTrigger : public core::PlayerTriggerController {
 protected:
  void OnPlayerEntered() override;
  void OnPlayerExited() override;
};

}  // namespace hero

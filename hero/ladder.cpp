/*
 * Works out a ladder's climb path and its two end poses from the object's transform at each call,
 * so they follow a ladder that is moved or turned. Anchors and end points share one conversion
 * from the ladder's axes, and both facings share one yaw sum. The trigger part passes the hero's
 * coming and going to the world's message bus.
 */
#include "hero/ladder.h"

#include <algorithm>

#include "core/bus/message_bus.h"
#include "engine/object.h"
#include "screens/hud_messages.h"

namespace hero {

CASTLE_COMPONENT(Ladder);
CASTLE_COMPONENT(LadderTrigger);

void Ladder::Fields(engine::FieldList<Ladder>& f) {
  f("pathOffset", &Ladder::pathOffset)("pathLength", &Ladder::pathLength)("topPoint", &Ladder::topPoint)(
      "topYaw", &Ladder::topYaw)("bottomPoint", &Ladder::bottomPoint)("bottomYaw", &Ladder::bottomYaw);
}

engine::Vec3 Ladder::Up() const { return transform().Up(); }

engine::Vec3 Ladder::BottomAnchor() const { return InLadderAxes(pathOffset); }

engine::Vec3 Ladder::TopAnchor() const { return BottomAnchor() + Up() * std::max(pathLength, 0.0f); }

Ladder::PathPoint Ladder::ClosestPoint(const engine::Vec3& position) const {
  const engine::Vec3 bottom = BottomAnchor();
  const engine::Vec3 up = Up();
  const float length = std::max(pathLength, 0.0f);
  // The signed distance up the path from its bottom. With a length of 3, a position 3.2 up gives
  // the top anchor and past 0.2; one 0.5 below gives the bottom anchor and -0.5. A negative length
  // counts as 0, as in TopAnchor().
  const float d = glm::dot(position - bottom, up);
  if (d <= 0) return {bottom, d};
  if (d > length) return {bottom + up * length, d - length};
  return {bottom + up * d, 0};
}

engine::Vec3 Ladder::InLadderAxes(const engine::Vec3& local) const {
  return transform().Position() + transform().TransformDirection(local);
}

engine::Quat Ladder::Facing(float yaw) const {
  return engine::YawRotation(engine::YawOf(transform().Forward()) + yaw);
}

engine::Vec3 Ladder::TopPosition() const { return InLadderAxes(topPoint); }
engine::Quat Ladder::TopRotation() const { return Facing(topYaw); }
engine::Vec3 Ladder::BottomPosition() const { return InLadderAxes(bottomPoint); }
engine::Quat Ladder::BottomRotation() const { return Facing(bottomYaw); }

bool Ladder::Usable() const { return IsActiveAndEnabled() && !Destroyed(); }

void LadderTrigger::OnPlayerEntered() {
  core::MessageBus::Of(world()).DispatchEvent(screens::NearLadderEvent(true));
}

void LadderTrigger::OnPlayerExited() {
  core::MessageBus::Of(world()).DispatchEvent(screens::NearLadderEvent(false));
}

}  // namespace hero

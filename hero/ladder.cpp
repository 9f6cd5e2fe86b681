#include "hero/ladder.h"

#include <algorithm>

#include "engine/object.h"

namespace hero {

CASTLE_COMPONENT(Ladder);

void Ladder::Fields(engine::FieldList<Ladder>& f) {
  f("pathOffset", &Ladder::pathOffset)("pathLength", &Ladder::pathLength)("topPoint", &Ladder::topPoint)(
      "bottomPoint", &Ladder::bottomPoint);
}

engine::Vec3 Ladder::Up() const { return transform().Up(); }

engine::Vec3 Ladder::BottomAnchor() const {
  return transform().Position() + transform().TransformDirection(pathOffset);
}

engine::Vec3 Ladder::TopAnchor() const { return BottomAnchor() + Up() * std::max(pathLength, 0.0f); }

Ladder::PathPoint Ladder::ClosestPoint(const engine::Vec3& position) const {
  const engine::Vec3 bottom = BottomAnchor();
  const engine::Vec3 up = Up();
  const float length = std::max(pathLength, 0.0f);
  const float d = glm::dot(position - bottom, up);
  if (d <= 0) return {bottom, d};
  if (d > length) return {bottom + up * length, d - length};
  return {bottom + up * d, 0};
}

engine::Vec3 Ladder::TopPosition() const {
  const engine::GameObject* p = topPoint.Get();
  return p ? p->transform.Position() : TopAnchor();
}

engine::Quat Ladder::TopRotation() const {
  const engine::GameObject* p = topPoint.Get();
  return p ? p->transform.Rotation() : transform().Rotation();
}

engine::Vec3 Ladder::BottomPosition() const {
  const engine::GameObject* p = bottomPoint.Get();
  return p ? p->transform.Position() : BottomAnchor();
}

engine::Quat Ladder::BottomRotation() const {
  const engine::GameObject* p = bottomPoint.Get();
  return p ? p->transform.Rotation() : transform().Rotation();
}

bool Ladder::Usable() const { return IsActiveAndEnabled() && !Destroyed(); }

}  // namespace hero

#pragma once
// Stands in for the princess's own AI until she has one: she stands at her
// place inside the castle, enemies that reach her fight her, and her fall
// opens the defeat through her record, as the princess's would. When the
// next preparation begins she stands up again, healed.
//
// Beside her Defender record (kind PRINCESS); her body collider, tagged
// "Defender", sits on a child.

#include "battle/defender.h"
#include "core/partners.h"
#include "engine/physics/collider.h"
#include "engine/reflect.h"

namespace defence {

class PrincessStandIn : public engine::Component, public battle::DefenderUnitAI, public core::IPrincessAI {
 public:
  engine::Handle<engine::CapsuleCollider> _bodyCollider;  ///< Off while she lies fallen.

  static void Fields(engine::FieldList<PrincessStandIn>& f) { f("_bodyCollider", &PrincessStandIn::_bodyCollider); }

  void OnCreated() override;

  Role DefenderRole() const override { return Role::Princess; }
  void DefenderDied(battle::Defender& record) override;
  engine::Collider* DefenderBodyCollider() override { return _bodyCollider.Get(); }

  /// Preparation brings a fallen princess back to her place.
  void SetMode(int modeNum) override;

 private:
  engine::Vec3 place_{0};
  engine::Quat facing_{1, 0, 0, 0};
};

}  // namespace defence

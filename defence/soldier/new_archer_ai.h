#pragma once
// The archer: takes the shooter places of the wall and the defence line,
// walks to them and stands; it rests, patrols and dies as every unit does.
// Its shooting comes on top of this.

#include "defence/defender.h"
#include "defence/soldier/soldier_base.h"

namespace defence {

class NewArcherAI : public SoldierBase, public DefenderUnitAI {
 public:
  // --- Set on the unit's template ---
  engine::Handle<engine::Renderer> _meshRenderer;         ///< Faded out at death.
  engine::Handle<engine::CapsuleCollider> _bodyCollider;  ///< The body; off at death.
  float _minIdleTime = 3, _maxIdleTime = 8;  ///< Idle pause range. Seconds. [Limit: 0 <= min <= max]

  static void Fields(engine::FieldList<NewArcherAI>& f) {
    BaseFields(f);
    f("_meshRenderer", &NewArcherAI::_meshRenderer)("_bodyCollider", &NewArcherAI::_bodyCollider)(
        "_minIdleTime", &NewArcherAI::_minIdleTime)("_maxIdleTime", &NewArcherAI::_maxIdleTime);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  /// The archer's death: out of the population, then the base's death routine.
  void Die();

  Role DefenderRole() const override { return Role::Archer; }
  void DefenderDied(Defender& record) override { Die(); }

 protected:
  bool IsShooter() const override { return true; }
  engine::Renderer* FadeRenderer() const override { return _meshRenderer.Get(); }
  virtual void ArrivedAtPlace();
};

}  // namespace defence

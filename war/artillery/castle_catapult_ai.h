#pragma once
// The castle's own catapults: fixed engines that fire automatically while
// switched on, each shot with a random force. The wave spawner switches them
// on at the boss's command and off at a victory or a replay; the cycle under
// way still fires its shot. Same projectiles (their areas hurting enemy
// units) and sound set as the enemy pieces.

#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/layers.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"
#include "war/artillery/catapult_ai.h"
#include "war/artillery/catapult_cycle.h"
#include "war/partners.h"
#include "war/waves/wave_formation.h"

namespace war {

class NewWaveSpawner;

class CastleCatapultAI : public CatapultCycle, public ICastleCatapult {
 public:
  enum class OrderState { PIECE_MODE = 0, AUTO_ATTACK_MODE = 1 };

  CastleCatapultAI() : CatapultCycle(4, 6) {}

  // --- Set on the scene object ---
  engine::Handle<engine::Renderer> _mainPartRenderer, _rotatePartRenderer, _reloadMechRenderer;
  float _minForce = 10;        ///< Range of a shot's force.
  float _maxForce = 11.5f;     ///< [Limit: >= _minForce]

  static void Fields(engine::FieldList<CastleCatapultAI>& f) {
    f("_mainPartRenderer", &CastleCatapultAI::_mainPartRenderer)("_rotatePartRenderer", &CastleCatapultAI::_rotatePartRenderer)(
        "_reloadMechRenderer", &CastleCatapultAI::_reloadMechRenderer);
    BaseFields(f);
    f("_minForce", &CastleCatapultAI::_minForce)("_maxForce", &CastleCatapultAI::_maxForce);
  }

  void OnCreated() override;
  void OnFrame() override;

  void StartFiring() override { _attackMode = true; }
  /// A cycle under way still fires its shot; no new one starts.
  void StopFiring() override { _attackMode = false; }
  void DestroySelf();

 private:
  bool ShowsReload() const override { return true; }
  /// Each shot with a random force.
  engine::Routine Fire() override;
  engine::Routine Break();
};

}  // namespace war

#pragma once
// The wave's artillery: a catapult that throws stones or a ballista that
// shoots heavy arrows. The spawner places it in preparation and sends it to
// its gather place; there it faces the castle and works out its force from
// its distance to the defence line. Switched to firing at war it reloads and
// fires in an endless cycle from a small magazine of reusable projectiles.
// It cannot be hurt; the spawner breaks it after a victory.
//
// Template layout: the animator on child 0 (triggers "IsIdle", "IsWalk",
// "IsHit", "IsReload"), a navigation agent and the sound set on the root.

#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/layers.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/audio.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"
#include "war/artillery/catapult_cycle.h"
#include "war/siege/siege_engine.h"
#include "war/waves/wave_formation.h"

namespace war {

class NewWaveSpawner;

/// Sounds of the artillery pieces and the manned ballista. The sounds child
/// holds the move loop (0), the loaded click (1), and groups of load (2),
/// shot (3) and destroy (4) sources.
class BallistaSounds : public engine::Component {
 public:
  int _soundsChildNumber = 0;  ///< [Limit: >= 0]
  static void Fields(engine::FieldList<BallistaSounds>& f) { f("_soundsChildNumber", &BallistaSounds::_soundsChildNumber); }

  void OnCreated() override;

  void StartMoving();
  void StopMoving();
  bool IsMoving() const;
  void ArrowLoadedSound();
  /// Load sources 0 and 1 only.
  void StartLoading();
  void StopLoading();
  void ShootSound();
  void DestroySound();

 private:
  engine::Handle<engine::AudioSource> _moveSound, _arrowLoadedSound;
  std::vector<engine::Handle<engine::AudioSource>> _loadSounds, _shootSounds, _destroySounds;
};

class CatapultAI : public CatapultCycle, public ISiegeEngine {
 public:
  enum class OrderState { WALK_OUT_OF_PORTAL = 0, STAND_WAIT_GATHER_WAVE = 1, ATTACK_CASTLE = 2 };

  CatapultAI() : CatapultCycle(3, 5) {}

  // --- Set on the template ---
  engine::Handle<engine::Renderer> _meshRenderer;      ///< Body, hidden when broken.
  float _minDistToAnkor = 12.647f;  ///< Distance that needs the least force. Metres.
  float _minForce = 11.65f;
  float _maxDistToAnkor = 21.85f;   ///< Distance that needs the most force. Metres. [Limit: != _minDistToAnkor]
  float _maxForce = 16;

  static void Fields(engine::FieldList<CatapultAI>& f) {
    BaseFields(f);
    f("_meshRenderer", &CatapultAI::_meshRenderer)("_minDistToAnkor", &CatapultAI::_minDistToAnkor)(
        "_minForce", &CatapultAI::_minForce)("_maxDistToAnkor", &CatapultAI::_maxDistToAnkor)("_maxForce", &CatapultAI::_maxForce);
  }

  void OnCreated() override;
  void OnFrame() override;
  /// Shots that left the piece (in flight, or lying where they struck) go with it.
  void OnDestroyed() override;

  void GoToGatherPlace();
  void StartFiring() { _attackMode = true; }
  /// A cycle under way still fires its shot.
  void StopFiring() { _attackMode = false; }
  /// Stops everything and breaks the piece; its object goes 2 s later.
  void DestroySelf() override;
  SiegeEngineKind EngineKind() const override { return SiegeEngineKind::Artillery; }
  /// The force for the piece's z distance to the defence line, on one straight line through both ends.
  void CountNeededForce();
  /// The line itself, for a distance.
  float ForceForDistance(float d) const;

  // --- Readers ---
  float DistToAnkor() const { return _distToAnkor; }
  bool IsBroken() const { return _broken; }
  OrderState GetOrderState() const { return _currentOrderState; }
  bool FirstShoot() const { return magazine_.firstShoot; }
  float ReloadTime() const { return _reloadTime; }

 private:
  /// Only a ballista shows its reload.
  bool ShowsReload() const override { return _type == TYPE::BALLISTA; }
  engine::Routine Fire() override;
  engine::Routine Break();
  bool Arrived() const;

  engine::Handle<engine::NavAgent> _navMeshAgent;
  engine::Vec3 _ankorDistPoint{0};
  float _distToAnkor = 0;
  OrderState _currentOrderState = OrderState::WALK_OUT_OF_PORTAL;
};

}  // namespace war

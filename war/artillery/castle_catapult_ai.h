#pragma once
// The castle's own catapults: fixed engines that fire automatically while
// switched on, each shot with a random force. The wave spawner switches them
// on at the boss's command and off at a victory or a replay; the cycle under
// way still fires its shot. Same projectiles (their areas hurting enemy
// units) and sound set as the enemy pieces.

#include <vector>

#include "battle/layers.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/layers.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"
#include "war/artillery/catapult_ai.h"
#include "war/partners.h"
#include "war/waves/wave_formation.h"

namespace war {

class NewWaveSpawner;

class CastleCatapultAI : public engine::Component, public ICastleCatapult {
 public:
  enum class TYPE { CATAPULT = 0, BALLISTA = 1 };
  enum class OrderState { PIECE_MODE = 0, AUTO_ATTACK_MODE = 1 };

  // --- Set on the scene object ---
  engine::Handle<engine::Renderer> _mainPartRenderer, _rotatePartRenderer, _reloadMechRenderer;
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  engine::Vec3 _heightVec{0, 5, 0};
  float _raycastDist = 10;
  std::vector<engine::Handle<engine::GameObject>> _loadedStones;
  engine::Handle<engine::GameObject> _stoneSpawnPlace;
  float _minReloadTime = 4;    ///< Seconds. [Limit: >= 0]
  float _maxReloadTime = 6;    ///< [Limit: >= _minReloadTime]
  engine::Handle<engine::GameObject> _shootDirection;
  float _timeBeforeStoneSpawn = 0.5f;  ///< Seconds.
  TYPE _type = TYPE::CATAPULT;
  engine::Handle<engine::GameObject> _breakParticle;
  float _minForce = 10;        ///< Range of a shot's force.
  float _maxForce = 11.5f;     ///< [Limit: >= _minForce]
  float _materializeTime = 3, _fadeOutTime = 1;

  static void Fields(engine::FieldList<CastleCatapultAI>& f) {
    f("_mainPartRenderer", &CastleCatapultAI::_mainPartRenderer)("_rotatePartRenderer", &CastleCatapultAI::_rotatePartRenderer)(
        "_reloadMechRenderer", &CastleCatapultAI::_reloadMechRenderer)("_groundLayer", &CastleCatapultAI::_groundLayer)(
        "_heightVec", &CastleCatapultAI::_heightVec)("_raycastDist", &CastleCatapultAI::_raycastDist)(
        "_loadedStones", &CastleCatapultAI::_loadedStones)("_stoneSpawnPlace", &CastleCatapultAI::_stoneSpawnPlace)(
        "_minReloadTime", &CastleCatapultAI::_minReloadTime)("_maxReloadTime", &CastleCatapultAI::_maxReloadTime)(
        "_shootDirection", &CastleCatapultAI::_shootDirection)("_timeBeforeStoneSpawn", &CastleCatapultAI::_timeBeforeStoneSpawn)(
        "_type", &CastleCatapultAI::_type)("_breakParticle", &CastleCatapultAI::_breakParticle)(
        "_minForce", &CastleCatapultAI::_minForce)("_maxForce", &CastleCatapultAI::_maxForce)(
        "_materializeTime", &CastleCatapultAI::_materializeTime)("_fadeOutTime", &CastleCatapultAI::_fadeOutTime);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  void StartFiring() override { _attackMode = true; }
  /// A cycle under way still fires its shot; no new one starts.
  void StopFiring() override { _attackMode = false; }
  void InitValues(const engine::Vec3& spawnPoint, const engine::Vec3& enterWorldPoint, EnemyPlacePtr gatherPlace,
                  NewWaveSpawner* newWaveSpawner);
  void DestroySelf();
  void SetActionState(int state);
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos) const;

  // --- Readers ---
  bool AttackMode() const { return _attackMode; }
  bool Loaded() const { return _loaded; }
  float CurShootForce() const { return _curShootForce; }
  int CurStoneNum() const { return magazine_.current; }
  int ShotsFired() const { return shots_; }

 private:
  engine::Routine Reload();
  engine::Routine Fire();
  engine::Routine Break();

  engine::Handle<BallistaSounds> _sounds;
  engine::Handle<engine::Animator> _animator;
  engine::Handle<NewWaveSpawner> _newWaveSpawner;
  engine::Vec3 _spawnPoint{0}, _enterWorldPoint{0};
  EnemyPlacePtr _gatherPlace;
  Magazine magazine_;
  float _curShootForce = 0;
  float _reloadTime = 0;
  bool _loaded = false;
  bool _attackMode = false;
  bool _isOnIdle = true;
  bool _broken = false;
  int shots_ = 0;
};

}  // namespace war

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

#include "battle/layers.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/layers.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/audio.h"
#include "engine/presentation/render.h"
#include "engine/reflect.h"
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

/// What a piece launches: the projectile objects of its magazine, used in turn.
struct Magazine {
  std::vector<engine::Handle<engine::GameObject>> entries;
  engine::Vec3 loadedPos{0};
  engine::Quat loadedRot{1, 0, 0, 0};
  int current = 0;
  bool firstShoot = true;

  /// Records the pose of entry 0 as the pose every reloaded entry takes.
  void RecordPose();
  engine::GameObject* Current() const;
  /// From the second pass on the current entry is reset onto `holder` first; then it is shown.
  void Load(engine::GameObject* holder);
  /// Launches the current entry and moves on.
  void Launch(float force, const engine::Quat& rotation);
};

class CatapultAI : public engine::Component, public ISiegeEngine {
 public:
  enum class TYPE { CATAPULT = 0, BALLISTA = 1 };
  enum class OrderState { WALK_OUT_OF_PORTAL = 0, STAND_WAIT_GATHER_WAVE = 1, ATTACK_CASTLE = 2 };

  // --- Set on the template ---
  engine::Handle<engine::Renderer> _meshRenderer;      ///< Body, hidden when broken.
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  std::vector<engine::Handle<engine::GameObject>> _loadedStones;  ///< The magazine.
  engine::Handle<engine::GameObject> _stoneSpawnPlace;  ///< Catapult: holds a loaded stone.
  float _minReloadTime = 3;    ///< Seconds. [Limit: >= 0]
  float _maxReloadTime = 5;    ///< [Limit: >= _minReloadTime]
  engine::Handle<engine::GameObject> _shootDirection;   ///< Its forward is the launch; ballista: holds a loaded arrow.
  float _timeBeforeStoneSpawn = 0.5f;  ///< From the firing animation to the launch. Seconds.
  TYPE _type = TYPE::CATAPULT;
  engine::Handle<engine::GameObject> _breakParticle;
  engine::Vec3 _heightVec{0, 5, 0};
  float _raycastDist = 10;
  float _minDistToAnkor = 12.647f;  ///< Distance that needs the least force. Metres.
  float _minForce = 11.65f;
  float _maxDistToAnkor = 21.85f;   ///< Distance that needs the most force. Metres. [Limit: != _minDistToAnkor]
  float _maxForce = 16;
  float _materializeTime = 3, _fadeOutTime = 1;

  static void Fields(engine::FieldList<CatapultAI>& f) {
    f("_meshRenderer", &CatapultAI::_meshRenderer)("_groundLayer", &CatapultAI::_groundLayer)(
        "_loadedStones", &CatapultAI::_loadedStones)("_stoneSpawnPlace", &CatapultAI::_stoneSpawnPlace)(
        "_minReloadTime", &CatapultAI::_minReloadTime)("_maxReloadTime", &CatapultAI::_maxReloadTime)(
        "_shootDirection", &CatapultAI::_shootDirection)("_timeBeforeStoneSpawn", &CatapultAI::_timeBeforeStoneSpawn)(
        "_type", &CatapultAI::_type)("_breakParticle", &CatapultAI::_breakParticle)("_heightVec", &CatapultAI::_heightVec)(
        "_raycastDist", &CatapultAI::_raycastDist)("_minDistToAnkor", &CatapultAI::_minDistToAnkor)(
        "_minForce", &CatapultAI::_minForce)("_maxDistToAnkor", &CatapultAI::_maxDistToAnkor)(
        "_maxForce", &CatapultAI::_maxForce)("_materializeTime", &CatapultAI::_materializeTime)(
        "_fadeOutTime", &CatapultAI::_fadeOutTime);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  /// Shots that left the piece (in flight, or lying where they struck) go with it.
  void OnDestroyed() override;

  void InitValues(const engine::Vec3& spawnPoint, const engine::Vec3& enterWorldPoint, EnemyPlacePtr gatherPlace,
                  NewWaveSpawner* newWaveSpawner);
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
  void SetActionState(int state);
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos) const;

  // --- Readers ---
  float CurShootForce() const { return _curShootForce; }
  float DistToAnkor() const { return _distToAnkor; }
  bool AttackMode() const { return _attackMode; }
  bool Loaded() const { return _loaded; }
  bool IsBroken() const { return _broken; }
  OrderState GetOrderState() const { return _currentOrderState; }
  int CurStoneNum() const { return magazine_.current; }
  bool FirstShoot() const { return magazine_.firstShoot; }
  float ReloadTime() const { return _reloadTime; }
  int ShotsFired() const { return shots_; }

 private:
  engine::Routine Reload();
  engine::Routine Fire();
  engine::Routine Break();
  bool Arrived() const;

  engine::Handle<engine::Animator> _animator;
  engine::Handle<engine::NavAgent> _navMeshAgent;
  engine::Handle<BallistaSounds> _sounds;
  engine::Handle<NewWaveSpawner> _newWaveSpawner;
  engine::Vec3 _spawnPoint{0}, _enterWorldPoint{0};
  EnemyPlacePtr _gatherPlace;
  Magazine magazine_;
  engine::Vec3 _ankorDistPoint{0};
  float _distToAnkor = 0;
  float _curShootForce = 0;
  float _reloadTime = 0;
  bool _loaded = false;
  bool _attackMode = false;
  bool _isOnIdle = true;
  bool _broken = false;
  int shots_ = 0;
  OrderState _currentOrderState = OrderState::WALK_OUT_OF_PORTAL;
};

}  // namespace war

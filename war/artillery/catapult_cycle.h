#pragma once
// What the two kinds of artillery piece share, the wave's (CatapultAI) and
// the castle's own (CastleCatapultAI): the animator's action states, the
// magazine of reusable projectiles, and the cycle that reloads for a random
// time and fires, again and again while firing is switched on. How a piece
// aims its shot and breaks is its own.

#include <vector>

#include "battle/layers.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/layers.h"
#include "engine/presentation/animator.h"
#include "engine/reflect.h"
#include "war/waves/wave_formation.h"

namespace war {

class BallistaSounds;
class NewWaveSpawner;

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

class CatapultCycle : public engine::Component {
 public:
  enum class TYPE { CATAPULT = 0, BALLISTA = 1 };
  /// The animator's states, each fired as its trigger.
  enum class ActionState { IDLE = 0, WALK = 1, HIT = 2, RELOAD = 3 };

  // --- Set on the template or the scene object ---
  engine::LayerMask _groundLayer = engine::LayerBit(battle::kGroundLayer);
  engine::Vec3 _heightVec{0, 5, 0};
  float _raycastDist = 10;
  std::vector<engine::Handle<engine::GameObject>> _loadedStones;  ///< The magazine.
  engine::Handle<engine::GameObject> _stoneSpawnPlace;  ///< Catapult: holds a loaded stone.
  float _minReloadTime;        ///< Seconds. [Limit: >= 0]
  float _maxReloadTime;        ///< [Limit: >= _minReloadTime]
  engine::Handle<engine::GameObject> _shootDirection;   ///< Its forward is the launch; ballista: holds a loaded arrow.
  float _timeBeforeStoneSpawn = 0.5f;  ///< From the firing animation to the launch. Seconds.
  TYPE _type = TYPE::CATAPULT;
  engine::Handle<engine::GameObject> _breakParticle;
  float _materializeTime = 3, _fadeOutTime = 1;

  /// The shared fields, for the pieces' own Fields().
  template <class T>
  static void BaseFields(engine::FieldList<T>& f) {
    using B = CatapultCycle;
    using Object = engine::Handle<engine::GameObject>;
    f("_groundLayer", static_cast<engine::LayerMask T::*>(&B::_groundLayer))(
        "_heightVec", static_cast<engine::Vec3 T::*>(&B::_heightVec))("_raycastDist", static_cast<float T::*>(&B::_raycastDist))(
        "_loadedStones", static_cast<std::vector<Object> T::*>(&B::_loadedStones))(
        "_stoneSpawnPlace", static_cast<Object T::*>(&B::_stoneSpawnPlace))(
        "_minReloadTime", static_cast<float T::*>(&B::_minReloadTime))("_maxReloadTime", static_cast<float T::*>(&B::_maxReloadTime))(
        "_shootDirection", static_cast<Object T::*>(&B::_shootDirection))(
        "_timeBeforeStoneSpawn", static_cast<float T::*>(&B::_timeBeforeStoneSpawn))("_type", static_cast<TYPE T::*>(&B::_type))(
        "_breakParticle", static_cast<Object T::*>(&B::_breakParticle))(
        "_materializeTime", static_cast<float T::*>(&B::_materializeTime))("_fadeOutTime", static_cast<float T::*>(&B::_fadeOutTime));
  }

  void OnFirstFrame() override;

  void InitValues(const engine::Vec3& spawnPoint, const engine::Vec3& enterWorldPoint, EnemyPlacePtr gatherPlace,
                  NewWaveSpawner* newWaveSpawner);
  /// Fires the state's trigger; only the walk is not idle.
  void SetActionState(ActionState state);
  engine::Vec3 FindPointOnTerrain(const engine::Vec3& pos) const;

  // --- Readers ---
  bool AttackMode() const { return _attackMode; }
  bool Loaded() const { return _loaded; }
  float CurShootForce() const { return _curShootForce; }
  int CurStoneNum() const { return magazine_.current; }
  int ShotsFired() const { return shots_; }

 protected:
  /// The reload range the pieces start from apart.
  CatapultCycle(float minReloadTime, float maxReloadTime) : _minReloadTime(minReloadTime), _maxReloadTime(maxReloadTime) {}

  /// Each frame: a piece switched to firing and not loading yet starts its cycle.
  void CycleStep();
  /// Reloads for a random time, loading the next projectile at three quarters
  /// of it; then fires.
  engine::Routine Reload();
  /// The piece's own shot, from the firing animation to LaunchShot.
  virtual engine::Routine Fire() = 0;
  /// The reload animation plays on this piece.
  virtual bool ShowsReload() const = 0;
  /// Launches the loaded projectile along the shooting direction with the current force; the cycle may start again.
  void LaunchShot();

  engine::Handle<engine::Animator> _animator;
  engine::Handle<BallistaSounds> _sounds;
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

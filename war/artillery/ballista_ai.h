#pragma once
// The older stationary ballista: it shoots an arrow on a fixed period
// while its attack mode is on. Kept for scenes that place it; nothing in the
// waves makes or commands it.

#include "engine/handle.h"
#include "engine/presentation/animator.h"
#include "engine/reflect.h"

namespace war {

class BallistaAI : public engine::Component {
 public:
  engine::TemplateRef _ballistaArrow;            ///< Arrow template (EnemyBalistaArrow).
  engine::Handle<engine::GameObject> _arrowSpawnPlace;
  float _reloadTime = 5;                          ///< Seconds per shot. [Limit: >= _arrowWaitBeforeShootTime]
  float _arrowWaitBeforeShootTime = 1;            ///< Seconds the arrow lies loaded.
  static void Fields(engine::FieldList<BallistaAI>& f) {
    f("_ballistaArrow", &BallistaAI::_ballistaArrow)("_arrowSpawnPlace", &BallistaAI::_arrowSpawnPlace)(
        "_reloadTime", &BallistaAI::_reloadTime)("_arrowWaitBeforeShootTime", &BallistaAI::_arrowWaitBeforeShootTime);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void StartFiring();
  void StopFiring() { _attackMode = false; }

  bool Loaded() const { return _loaded; }
  bool AttackMode() const { return _attackMode; }
  int ShotsFired() const { return shots_; }

 private:
  engine::Routine Reload();
  engine::Routine Fire();

  engine::Handle<engine::Animator> _animator;
  engine::Handle<engine::GameObject> _arrow;
  bool _loaded = false, _readyToReload = false, _attackMode = false;
  float _loadAnimLength = 0, _shootAnimLength = 0;
  int shots_ = 0;
};

}  // namespace war

#pragma once
// The older behaviour of an enemy foot soldier, which a unit template may
// carry in place of NewOrcAI. It offers the same orders with the same states
// and animations, but sees defenders through trigger contacts of its
// detection sphere instead of a timed scan, chases to where the target
// stood, strikes for a fixed 30, and has no voice. The wave spawner makes
// only NewOrcAI units; a scene or a test places these.

#include "engine/handle.h"
#include "engine/physics/collider.h"
#include "engine/reflect.h"
#include "war/foot_soldiers/foot_soldier_base.h"

namespace battle {
class Defender;
}  // namespace battle

namespace war {

class NewGoblinAI : public FootSoldierBase {
 public:
  /// Every strike on a defender, and on the gate.
  static constexpr int kStrikeDamage = 30;
  static constexpr float kGateStrikeDamage = 10;

  NewGoblinAI() : FootSoldierBase(3, 2) {}

  // --- Set on the unit's template ---
  engine::Handle<engine::SphereCollider> _enemyDetectCollider;  ///< The detection sphere; default: the one on the unit.

  static void Fields(engine::FieldList<NewGoblinAI>& f) {
    BaseFields(f);
    f("_enemyDetectCollider", &NewGoblinAI::_enemyDetectCollider);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // --- Set up before the first frame ---
  void CarryLadder();
  void GoToGatherPlace();

  // --- Orders ---
  void GoToWallPlaceLadder();
  void DropLadder();
  void GoInsideCastle();
  /// A unit whose ladder or tower was lost waits for the dispatcher.
  void LostItsWay();
  void Die();

  // --- Targeting ---
  void FindClosestTarget();
  void LoseCurrentTarget(battle::Defender* defender);

  // --- Readers ---
  bool IsDying() const { return dying_; }
  engine::Vec3 WalkTargetPoint() const { return _walkTargetPoint; }

  void UpdateAnimClipTimes();

 private:
  void ArrivedInAttack() override;
  void GoAttackCurrentTarget();
  void Chase();
  void ContinueGoingToTargetPoint();
  void WallStep();
  void SetDetectCollider(bool on);

  engine::Routine HitCurrentEnemy();
  engine::Routine DeathRoutine();

  bool dying_ = false;
};

}  // namespace war

#pragma once
// The older behaviour of an enemy foot soldier, which a unit template may
// carry in place of NewOrcAI. It offers the same orders with the same states
// and animations, and takes the same ladders, towers and gate, but sees
// defenders through trigger contacts of its detection sphere instead of a
// timed scan, chases to where the target stood, strikes for a fixed 30 (the
// gate for 10), has no voice, climbs, jumps and falls once a frame, and on
// the wall walk joins the wall's enemy list and heads for walk line 2. The
// wave spawner makes only NewOrcAI units and the dispatcher gives them their
// jobs; a scene or a test places these and gives them theirs.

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
  /// A jump's speed is fixed when it begins: _jumpSpeed times this times that frame's length.
  static constexpr float kJumpFrameFactor = 120;

  NewGoblinAI() : FootSoldierBase(3, 2) {}

  // --- Set on the unit's template ---
  engine::Handle<engine::SphereCollider> _enemyDetectCollider;  ///< The detection sphere; default: the one on the unit.

  static void Fields(engine::FieldList<NewGoblinAI>& f) {
    BaseFields(f);
    f("_enemyDetectCollider", &NewGoblinAI::_enemyDetectCollider);
    RouteFields(f);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // --- Set up before the first frame ---
  void GoToGatherPlace();

  // --- Orders ---
  void GoToWallPlaceLadder();
  void GoInsideCastle() override;
  /// A unit whose ladder or tower was lost waits for a job, or goes in through a broken gate.
  void LostItsWay() override;
  void Die();

  // --- Targeting ---
  void FindClosestTarget();
  void LoseCurrentTarget(battle::Defender* defender);

  // --- Readers ---
  bool IsDying() const { return dying_; }
  engine::Vec3 WalkTargetPoint() const { return _walkTargetPoint; }
  /// The speed of the jump under way.
  float JumpSpeedCur() const { return _jumpSpeedCur; }

  void UpdateAnimClipTimes();

 private:
  void ArrivedInAttack() override;
  void GoAttackCurrentTarget();
  void Chase();
  void ContinueGoingToTargetPoint();
  void WallStep();
  void SetDetectCollider(bool on);
  void ClimbLadder();
  /// The record is listed among the enemies on the wall.
  void JoinWallZone();

  // The ways over the wall and the gate, as FootSoldierBase asks.
  bool IgnoresOrders() const override { return dying_; }
  float GateStrikeDamage() override { return kGateStrikeDamage; }
  void StandOnWall() override;
  void LandFromTower() override;
  void BeginJump(int jumpState) override;
  void ShowUpOnTowerFloor() override;
  engine::Routine JumpFromSiegeTowerToWall() override;

  engine::Routine HitCurrentEnemy();
  engine::Routine DeathRoutine();

  float _jumpSpeedCur = 0;
  bool dying_ = false;
};

}  // namespace war

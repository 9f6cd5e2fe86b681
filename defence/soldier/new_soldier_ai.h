#pragma once
// The melee defender: every swordsman and knight (the same behaviour on
// another template, whose record has kind KNIGHT), and the base of the
// captain and the princess. Once a second it scans around itself, picks an
// enemy that still has room for an attacker, runs to it, hits it in a fixed
// cycle of two alternative attacks, drops it when it falls and goes back to
// its place. It also decides what the unit does on arrival at each post, and
// carries the melee death.
//
// Beside it on the unit's object: the record (Defender), the sound set
// (SoldierSounds, optional), a navigation agent, an animator; the body
// capsule sits on a child tagged "Defender".

#include "battle/defender.h"
#include "defence/soldier/soldier_base.h"

namespace defence {

class SoldierSounds;

class NewSoldierAI : public SoldierBase, public battle::DefenderUnitAI {
 public:
  /// Battle states of melee units beside the base's -1 and 0.
  static constexpr int kRunningToTarget = 2;
  static constexpr int kHitting = 10;

  // --- Set on the unit's template ---
  engine::Handle<engine::Renderer> _meshRenderer;         ///< Faded out at death.
  engine::Handle<engine::CapsuleCollider> _bodyCollider;  ///< The body; off at death; the scan's centre.
  float _minIdleTime = 3, _maxIdleTime = 8;  ///< Idle pause range on patrol. Seconds. [Limit: 0 <= min <= max]
  engine::LayerMask _enemyCollidersLayer = 0;  ///< Layers of enemy colliders.
  float _enemyDetectRadius = 1.3f;           ///< Scan radius. Metres. [Limit: >= 0]
  float _enemyUpdatesTime = 1;               ///< Scan period. Seconds. [Limit: > 0]
  int heroNumber = -1;                       ///< Hero-shrine number; -1 for ordinary soldiers, 0 for the captain.

  static void Fields(engine::FieldList<NewSoldierAI>& f) {
    BaseFields(f);
    f("_meshRenderer", &NewSoldierAI::_meshRenderer)("_bodyCollider", &NewSoldierAI::_bodyCollider)(
        "_minIdleTime", &NewSoldierAI::_minIdleTime)("_maxIdleTime", &NewSoldierAI::_maxIdleTime)(
        "_enemyCollidersLayer", &NewSoldierAI::_enemyCollidersLayer)("_enemyDetectRadius", &NewSoldierAI::_enemyDetectRadius)(
        "_enemyUpdatesTime", &NewSoldierAI::_enemyUpdatesTime)("heroNumber", &NewSoldierAI::heroNumber);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  /// Reads the clip lengths by clip name.
  virtual void UpdateAnimClipTimes();

  // --- Fighting ---
  void StartLookingForEnemies();
  void StopLookingForEnemies();
  void FindNearbyEnemies();
  void FindClosestTarget();
  void GoAttackCurrentTarget();
  void RotateTowardsTarget();
  /// The melee death: shrine, sound, population, enemies released, then the base's death routine.
  void Die();
  /// Forgets an enemy and chooses again.
  void LoseCurrentTarget(battle::EnemyUnit* enemyUnit);
  bool CanAttackSmb() const { return true; }
  battle::Defender* GetDefenderComponent() const { return Record(); }
  const std::vector<engine::Handle<battle::EnemyUnit>>& NearbyEnemies() const { return _nearbyEnemies; }
  bool HasCurrentTarget() const { return _hasCurrentTarget; }
  bool IsPrincess() const { return _isPrincess; }

  // --- The record's hand-over ---
  Role DefenderRole() const override { return Role::Swordsman; }
  void DefenderDied(battle::Defender& record) override { Die(); }
  engine::Collider* DefenderBodyCollider() override { return _bodyCollider.Get(); }
  void DefenderFlinch() override;

 protected:
  engine::Renderer* FadeRenderer() const override { return _meshRenderer.Get(); }
  /// What the unit does on arrival at its place, by post.
  virtual void ArrivedAtPlace();
  /// At a post's place: ready in war (`warState`), idling in peace; there and facing the place's way.
  void StandAtPost(bool war, Animations warState);

  /// The record's target while it lives; a fallen one is dropped (it lies
  /// there through its death clip and fade, and hits on it change nothing).
  battle::EnemyUnit* LivingTarget();

  engine::Routine HitCurrentEnemy();
  engine::Routine PlayAttackSound();
  engine::Routine TakeDamageVisual();

  int _attackStateBeforeHit = kNotFighting;
  bool engagedSinceWalk_ = false;  ///< It engaged an enemy since the last search that found none.
  engine::RoutineHandle hit_;
  engine::Handle<SoldierSounds> _sounds;
  bool _isPrincess = false;
};

}  // namespace defence

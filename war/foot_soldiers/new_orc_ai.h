#pragma once
// The behaviour of every enemy foot soldier, goblins and orcs alike. A unit
// walks out of the portal to its formation place and waits there with idles
// and battle cries; at war start it screams and marches to the wall; the
// wave spawner's dispatcher may send it elsewhere. Once it stands on the wall
// top or inside the castle it scans for defenders, chases and strikes them,
// and otherwise walks on towards the princess. Its death takes it out of
// every battle list and, after the death clip and a fade, out of the world.
//
// Beside it on the unit's object: the combat record (EnemyUnit), the sound
// set (GoblinSounds), a navigation agent, an animator, a detection sphere;
// the body capsule sits on a child tagged "EnemyUnit".

#include <memory>
#include <string>
#include <vector>

#include "battle/enemy_unit.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/render.h"
#include "engine/presentation/tween.h"
#include "engine/reflect.h"
#include "war/foot_soldiers/foot_soldier_base.h"
#include "war/waves/wave_formation.h"

namespace battle {
class Defender;
}  // namespace battle

namespace war {

class GoblinSounds;
class NewGateController;
class NewSiegeTowerAI;
class NewWaveSpawner;
class OrcLaddarAI;

class NewOrcAI : public FootSoldierBase, public battle::EnemyUnitAI {
 public:
  enum class BehaviourType { WAVE_TYPICAL = 0 };

  NewOrcAI() : FootSoldierBase(2, 1.5f) {}

  // --- Set on the unit's template ---
  engine::LayerMask _enemyCollidersLayer = 0;           ///< Layers scanned for defenders.
  float _enemyDetectRadius = 1.3f;    ///< Scan radius; a chase is given up beyond 1.25 times it. Metres.
  float _enemyUpdatesTime = 1;        ///< Scan period. Seconds. [Limit: > 0]

  static void Fields(engine::FieldList<NewOrcAI>& f) {
    BaseFields(f);
    f("_enemyCollidersLayer", &NewOrcAI::_enemyCollidersLayer)("_enemyDetectRadius", &NewOrcAI::_enemyDetectRadius)(
        "_enemyUpdatesTime", &NewOrcAI::_enemyUpdatesTime);
    SiegeRouteFields(f);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  // --- Set up by the spawner, between creation and the first frame ---
  /// Walks out of the portal, then on to its formation place.
  void GoToGatherPlace();

  // --- Orders ---
  /// A second-row ladder carrier called to a fallen first-row ladder's place.
  void GoToWallPlaceLadder();
  /// In through the broken gate along the walk lines, scanning for defenders.
  void GoInsideCastle() override;
  /// The record's dying process hands over here.
  void Die() override;

  // --- Targeting ---
  void StartLookingForEnemies();
  void FindNearbyEnemies();
  void FindClosestTarget();
  /// A defender engaged with the unit died: drop the target and choose anew.
  void ClearTarget() override;
  void LoseCurrentTarget(battle::Defender* defender);

  // --- Readers ---
  bool IsCalledInsideCastle() const { return _isCalledInsideCastle; }
  void SetCalledInsideCastle(bool on) { _isCalledInsideCastle = on; }
  bool AvailableToAttack() const { return _curFightingEnemies < _enemiesFightingLimit; }
  NewWaveSpawner* Spawner() const;
  engine::Vec3 UnderWallPos() const { return _underWallPos; }
  float DeathAnimTime() const { return _deathAnimTime; }
  float BattlecryShortAnimTime() const { return _battlecryShortAnimTime; }
  float BattlecryLongAnimTime() const { return _battlecryLongAnimTime; }
  float DetectColliderRadius() const;
  /// The agent's speed without the battle-walk modifiers.
  float BaseSpeed() const;

  /// Reads the lengths of the cry, attack and death clips by the unit's kind.
  void UpdateAnimClipTimes();

  // --- Voice ---
  void StartRandomRoars() override;
  void StopRandomRoars() override;

  /// As every foot soldier, and the cries are heard.
  void SetActionState(Animations state) override;

 private:
  void SetDestination(const engine::Vec3& point) override;
  void FaceTowards(const engine::Vec3& point);
  void ArrivedInAttack() override;
  void MarchedToWall() override;
  void GoAttackCurrentTarget();
  void Chase();
  void GiveUpTarget();
  void ContinueGoingToTargetPoint();
  /// Landed on the wall walk from a ladder or a tower: the sphere grows, then the wall step.
  void StepOntoWall();
  /// The wall step: off the ladder or tower, scanning, on towards the second walk line.
  void GoFromWallToPrincessMode();
  void NextWalkLineStep();
  void FollowPrincess();
  void FollowPrincess(const battle::Defender* princess);
  /// While following the princess: a new aim once she has walked away from the last one.
  void RefollowPrincess();
  battle::Defender* FindPrincess() const;
  void RemoveFromAllLists();
  void GrowDetectCollider();
  bool IgnoresOrders() const override;
  /// Half a roll of the record's damage range (new_orc_ai_gate.cpp).
  float GateStrikeDamage() override;

  engine::Routine GoFaster();
  engine::Routine HitCurrentEnemy();
  engine::Routine DeathRoutine();
  engine::Routine RandomSmallRoars();
  engine::Routine ShortRoarSound();
  engine::Routine LongRoarSounds();
  engine::Routine PlayAttackSound(float startDistance);

  engine::Handle<engine::SphereCollider> _enemiesDetectCollider;
  float _detectRadiusLimit = 0;  ///< The sphere's template radius grown once. Metres.

  BehaviourType _currentBehaviourType = BehaviourType::WAVE_TYPICAL;
  engine::Vec3 _offsetToPrincess{0};
  int _curFightingEnemies = 0;
  bool _isCalledInsideCastle = false;
  bool _animationSet = false;

  engine::RoutineHandle _smallRoarRoutine;
  bool _followsPrincess = false;        ///< The destination is the princess's ground point below.
  engine::Vec3 _princessPoint{0};
  // --- Ladder and siege-tower routes (new_orc_ai_siege_routes.cpp) ---
 public:
  float _jumpLadderSpeed = 0.95f;      ///< Metres a second. [Limit: > 0]
  static void SiegeRouteFields(engine::FieldList<NewOrcAI>& f);

  void OnPhysicsStep() override;
  /// The ladder or tower it was sent to is gone.
  void LostItsWay() override;

 private:
  void PlaceLadder();
  void ClimbLadder();
  void StandOnWall() override;
  void LandFromTower() override;
  void LeaveBattle() override;
  engine::Routine JumpFromSiegeTowerToWall() override;

  bool _placeLadderOnArrival = false;
};

}  // namespace war

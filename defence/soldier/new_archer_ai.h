#pragma once
// The archer: takes the shooter places of the wall and the defence line,
// walks to them and, once the battle before the wall has begun, shoots at
// the enemies of the war's zones: from the wall the field first, then the
// wall, then the inside; from the defence line the inside, or a lob over the
// wall at the field. A level, up or down shot by the target's height. It
// rests, patrols and dies as every unit does.
//
// The arrows leave at the shooting clips' animation events ("ShootArrow",
// "ShootArrowOverWall"); a clip may carry both, the archer answers the one
// that fits the shot under way.

#include "battle/defender.h"
#include "defence/archer/arrow_ai.h"
#include "defence/soldier/soldier_base.h"
#include "engine/presentation/methods.h"

namespace battle {
class InsideCasleEnemiesArea;
}  // namespace battle

namespace defence {

class NewArcherAI : public SoldierBase, public battle::DefenderUnitAI {
 public:
  // --- Set on the unit's template ---
  engine::Handle<engine::Renderer> _meshRenderer;         ///< Faded out at death.
  engine::Handle<engine::CapsuleCollider> _bodyCollider;  ///< The body; off at death.
  float _minIdleTime = 3, _maxIdleTime = 8;  ///< Idle pause range. Seconds. [Limit: 0 <= min <= max]
  engine::TemplateRef _arrow;                             ///< The arrow template.
  engine::Handle<engine::GameObject> _arrowSpawnPoint;    ///< A straight arrow's start and first facing.
  engine::Handle<engine::GameObject> _arrowSpawnPointUp;  ///< A lob's start and launch direction.

  /// Seconds of the pause after a search that found nothing.
  static constexpr double kPauseBetweenFindTarget = 2;
  /// An archer farther from its place than this, and than its agent's
  /// stopping distance, walks back before waiting. Metres.
  static constexpr float kDriftTolerance = 0.05f;

  static void Fields(engine::FieldList<NewArcherAI>& f) {
    BaseFields(f);
    f("_meshRenderer", &NewArcherAI::_meshRenderer)("_bodyCollider", &NewArcherAI::_bodyCollider)(
        "_minIdleTime", &NewArcherAI::_minIdleTime)("_maxIdleTime", &NewArcherAI::_maxIdleTime)("_arrow", &NewArcherAI::_arrow)(
        "_arrowSpawnPoint", &NewArcherAI::_arrowSpawnPoint)("_arrowSpawnPointUp", &NewArcherAI::_arrowSpawnPointUp);
  }

  static void Methods(engine::MethodList<NewArcherAI>& m) {
    m("ShootArrow", &NewArcherAI::ShootArrow)("ShootArrowOverWall", &NewArcherAI::ShootArrowOverWall);
  }

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  /// The battle before the wall has begun: idle archers on their places arm.
  void StartBattle();
  /// Chooses the next target and shot and starts it.
  void FindClosestTarget();
  /// Animation events: release a straight arrow at the record's target, or a lob.
  void ShootArrow();
  void ShootArrowOverWall();
  /// Takes a given enemy as target.
  void SetNewTarget(battle::EnemyUnit* target);
  /// The archer's death: out of the population, then the base's death routine.
  void Die();
  void UpdateAnimClipTimes();

  battle::Defender* GetDefenderComponent() const { return Record(); }
  bool HasCurrentTarget() const { return _hasCurrentTarget; }
  bool CheckForNewTarget() const { return _checkForNewTarget; }
  /// Arrows released so far (straight, lobbed).
  int ArrowsShot() const { return arrowsShot_; }
  int LobsShot() const { return lobsShot_; }

  Role DefenderRole() const override { return Role::Archer; }
  void DefenderDied(battle::Defender& record) override { Die(); }

 protected:
  bool IsShooter() const override { return true; }
  engine::Renderer* FadeRenderer() const override { return _meshRenderer.Get(); }
  virtual void ArrivedAtPlace();

 private:
  engine::Routine ShootCurrentTarget();
  engine::Routine ShootArrowBehindWall();
  engine::Routine PauseBetweenFindTarget();
  /// The target went during a shot: choose again, or stand ready to.
  void TargetLost();
  /// Farther from its place than a walk there would end.
  bool Drifted() const;
  /// Back to its place, still armed for the war.
  void ReturnToPlace();
  /// The shot is over: the next frame chooses again.
  void ReArm();
  engine::GameObject* SpawnArrow(engine::GameObject* point);

  engine::RoutineHandle _pauseBetweenFindTarget;
  engine::RoutineHandle shooting_;  ///< The shooting cycle or the lob under way.
  engine::Handle<battle::InsideCasleEnemiesArea> _insideCastleEnemiesArea;
  float _shootFrontAnimTime = 0, _shootUpAnimTime = 0, _shootDownAnimTime = 0;
  float _attackArrowAnimTime = 0, _attackHandAnimTime = 0;
  bool lobbing_ = false;  ///< A lob is under way: the up clip's release is a lob.
  int arrowsShot_ = 0, lobsShot_ = 0;
};

}  // namespace defence

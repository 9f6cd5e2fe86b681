/*
 * Drives the archer frame by frame through a cycle of search, shot and search again. OnFrame calls
 * FindClosestTarget, which picks a shot and starts a routine; the routine waits out the clip while
 * the clip's events release the arrow, then opens the search again. The flags _checkForNewTarget
 * and _hasCurrentTarget gate the search, and _battleState tells which zone rules apply. Enemies
 * are passed between the steps through the Defender record, so each step reads the target from
 * there afresh.
 */
#include "defence/soldier/new_archer_ai.h"

#include <algorithm>

#include "battle/battle_zones.h"
#include "battle/enemy_unit.h"
#include "core/partners.h"
#include "defence/archer/archer_targets.h"
#include "defence/soldier/archer_sounds.h"
#include "engine/world.h"

namespace defence {

CASTLE_COMPONENT(NewArcherAI);
CASTLE_METHODS(NewArcherAI);

using A = SoldierBase::Animations;

namespace {

/// Tells every living archer that the battle before the wall has begun. Made
/// by the first archer, it answers the zone for the whole run.
class ArchersBattle final : public engine::WorldSystem, public battle::IBattleArchers {
 public:
  // Registers itself under the interface, so the zone can reach the archers without knowing their
  // class; the destructor takes the entry out again.
  explicit ArchersBattle(engine::World& world) : world_(world) { world_.SetInstance<battle::IBattleArchers>(this); }
  ~ArchersBattle() override { world_.ClearInstance<battle::IBattleArchers>(this); }
  void StartArchersBattle() override {
    for (auto* archer : world_.FindObjectsOfType<NewArcherAI>())
      if (!archer->IsDead()) archer->StartBattle();
  }

 private:
  engine::World& world_;
};

}  // namespace

void NewArcherAI::OnCreated() {
  SoldierBase::OnCreated();
  _insideCastleEnemiesArea = engine::Handle<battle::InsideCasleEnemiesArea>(world().Instance<battle::InsideCasleEnemiesArea>());
  UpdateAnimClipTimes();
  minIdleTime = _minIdleTime;
  maxIdleTime = _maxIdleTime;
  // Called for its side effect: asking for the system creates it, and its constructor registers
  // the interface. Later archers get the same one.
  world().System<ArchersBattle>();
}

void NewArcherAI::UpdateAnimClipTimes() {
  const auto* animator = _animator.Get();
  // Without an animator the shot lengths keep their initial 0, so the waits built on them are zero
  // seconds long.
  if (!animator) return;
  _shootFrontAnimTime = animator->ClipLength("Shoot_Front");
  _shootUpAnimTime = animator->ClipLength("Shoot_Up");
  _shootDownAnimTime = animator->ClipLength("Shoot_Down");
  _takeDamageAnimTime = animator->ClipLength("Take_Damage");
  _attackArrowAnimTime = animator->ClipLength("Attack_1");
  _attackHandAnimTime = animator->ClipLength("Attack_2");
  _death1AnimTime = animator->ClipLength("Deth_1");
  _death2AnimTime = animator->ClipLength("Death_2");
}

void NewArcherAI::OnFirstFrame() {
  _materialBlock = engine::PropertyBlock();
  if (auto* population = NewPopulationController::I(world())) population->AddArcher(*this);
}

void NewArcherAI::OnFrame() {
  // A shot or a pause cut short from outside (a mode applied in battle
  // stops every routine) would leave the flags as they were: take up the
  // search again rather than stand idle for the rest of the war.
  if (_battleStarted && !_isDead && (_battleState == kArcherShootingFromWall || _battleState == kArcherShootingFromDefenceLine) &&
      (_hasCurrentTarget || !_checkForNewTarget) && !IsRoutineRunning(shooting_) && !IsRoutineRunning(_pauseBetweenFindTarget))
    ReArm();
  // One closed flag is enough to hold the search back. A shot from the wall clears
  // _checkForNewTarget; a shot or lob from the defence line leaves it set and relies on
  // _hasCurrentTarget instead.
  if (_battleStarted && _checkForNewTarget && _isOnIdle && !_hasCurrentTarget && !_isDead) FindClosestTarget();
  if (Arrived()) ArrivedAtPlace();
}

void NewArcherAI::ArrivedAtPlace() {
  switch (_currentOrderState) {
    case OrderState::STAND_GUARD_ON_WALL:
    case OrderState::GUARD_CASTLE_DEFENCE_LINE: {
      _curIdleType = IdleTypes::STAND;
      if (_myDefendPlace) {
        _myDefendPlace->onPlace = true;
        FaceDirection(_myDefendPlace->dir);
      }
      SetActionState(A::IDLE_SHORT);
      // An archer still walking when the battle began was not armed by StartBattle, so the zone is
      // asked again here. One that arrives before the battle stays in kNotFighting until
      // StartBattle finds it idle.
      const auto* zone = world().Instance<battle::BeforeWallArchersArea>();
      if (zone && zone->battleActive) {
        _battleStarted = true;
        _battleState = _currentOrderState == OrderState::STAND_GUARD_ON_WALL ? kArcherShootingFromWall
                                                                             : kArcherShootingFromDefenceLine;
        SetActionState(A::BATTLE_IDLE);
        _checkForNewTarget = true;
      } else {
        _battleState = kNotFighting;
      }
      break;
    }
    case OrderState::GUARD_PLACES:
      _curIdleType = IdleTypes::STAND;
      SetActionState(A::IDLE_SHORT);
      if (_myDefendPlace) FaceDirection(_myDefendPlace->dir);
      break;
    default:
      ArrivedOffPost(_minIdleTime, _maxIdleTime);
      break;
  }
}

// Arms idle archers on the wall or the defence line at once. One on the move is marked as walking
// and armed by ArrivedAtPlace; an idle one with another order keeps its battle state and does not
// search.
void NewArcherAI::StartBattle() {
  _battleStarted = true;
  if (_isOnIdle) {
    if (_currentOrderState == OrderState::STAND_GUARD_ON_WALL) {
      _battleState = kArcherShootingFromWall;
      _checkForNewTarget = true;
    } else if (_currentOrderState == OrderState::GUARD_CASTLE_DEFENCE_LINE) {
      _battleState = kArcherShootingFromDefenceLine;
      _checkForNewTarget = true;
    }
  } else {
    _battleState = kArcherWalkingToBattle;
  }
}

void NewArcherAI::FindClosestTarget() {
  if (_isDead) return;
  // Ends the shot or pause under way, so two routines never drive the archer together. When called
  // from within a shot, through TargetLost, that routine returns straight afterwards.
  StopAll();
  // The lob routine clears this flag at its end, which it does not reach when it is stopped early.
  // Left set, it would make ShootArrow refuse every straight arrow.
  lobbing_ = false;
  battle::Defender* record = Record();
  const ArcherChoice choice =
      ChooseArcherShot(_battleState, transform().Position(), world().Instance<battle::BeforeWallArchersArea>(),
                       _insideCastleEnemiesArea.Get(), world().Rng());
  if (_battleState == kArcherShootingFromWall) {
    if (choice.target) {
      // For a field or wall target the flag stays as it was; clearing _checkForNewTarget below is
      // what holds the next search back.
      if (choice.inside) _hasCurrentTarget = true;
      if (record) record->SetCurrentTarget(choice.target);
      shooting_ = StartRoutine(ShootCurrentTarget(), "ShootCurrentTarget");
      _checkForNewTarget = false;
    } else {
      if (Drifted()) ReturnToPlace();
      _hasCurrentTarget = false;
      // The pause may run out while the archer is still walking back; OnFrame then waits for
      // _isOnIdle before it searches.
      _pauseBetweenFindTarget = StartRoutine(PauseBetweenFindTarget(), "PauseBetweenFindTarget");
      _checkForNewTarget = false;
    }
    return;
  }
  // In any other battle state the routines have been stopped, but no shot is started.
  if (_battleState != kArcherShootingFromDefenceLine) return;
  switch (choice.what) {
    case ArcherChoice::What::LOB:
      // A lob has no enemy of its own, so the record is not given one; the flag alone keeps
      // OnFrame from searching until the lob ends.
      _hasCurrentTarget = true;
      shooting_ = StartRoutine(ShootArrowBehindWall(), "ShootArrowBehindWall");
      break;
    case ArcherChoice::What::TARGET:
      if (record) record->SetCurrentTarget(choice.target);
      _hasCurrentTarget = true;
      shooting_ = StartRoutine(ShootCurrentTarget(), "ShootCurrentTarget");
      break;
    case ArcherChoice::What::NOTHING:
      _hasCurrentTarget = false;
      _checkForNewTarget = false;
      _pauseBetweenFindTarget = StartRoutine(PauseBetweenFindTarget(), "PauseBetweenFindTarget");
      SetActionState(A::BATTLE_IDLE);
      break;
  }
}

engine::Routine NewArcherAI::PauseBetweenFindTarget() {
  co_await engine::Wait(kPauseBetweenFindTarget);
  _checkForNewTarget = true;
}

engine::Routine NewArcherAI::ShootArrowBehindWall() {
  // Set before the clip starts, so that its release event is answered by ShootArrowOverWall and
  // not by ShootArrow.
  lobbing_ = true;
  SetActionState(A::SHOOT_UP);
  co_await engine::Wait(_shootUpAnimTime);
  lobbing_ = false;
  SetActionState(A::BATTLE_IDLE);
  // _checkForNewTarget was left set when the lob was chosen, so clearing this flag is enough to
  // let the next frame search.
  _hasCurrentTarget = false;
}

void NewArcherAI::ReArm() {
  _hasCurrentTarget = false;
  _checkForNewTarget = true;
}

bool NewArcherAI::Drifted() const {
  if (!_myDefendPlace) return false;
  // A walk ends anywhere within the agent's stopping distance of the place;
  // walking back from nearer than that only arrives again at once.
  const auto* agent = _navMeshAgent.Get();
  // The larger of the two limits counts: with a stopping distance of 0.5 an archer 0.3 m away
  // stays put, while without an agent anything beyond 0.05 m sends it back.
  const float reach = std::max(kDriftTolerance, agent ? agent->StoppingDistance() : 0.0f);
  return engine::Distance(transform().Position(), _myDefendPlace->position) > reach;
}

void NewArcherAI::ReturnToPlace() {
  const int armed = _battleState;
  ReturnToPosition();
  // Near enough, the base only turns the archer and gives it a melee unit's
  // state, which for an archer means unarmed: it would not search again this
  // war. Walking back, its arrival arms it again.
  if (_isOnIdle && core::CurrentWorldMode(world()) == core::WorldModes::WAR) _battleState = armed;
}

void NewArcherAI::TargetLost() {
  FindClosestTarget();
  battle::Defender* record = Record();
  if (!record || !record->CurrentTarget()) {
    // One walking back to its place stays on its way: standing ready, it
    // would never arrive and arm again.
    if (_isOnIdle) SetActionState(A::BATTLE_IDLE);
    ReArm();
  }
}

// Shoots at the record's target. A level or up shot ends the routine after one arrow and leaves
// the next choice to OnFrame; a down shot goes round the loop and keeps the same target for as
// long as the record holds it.
engine::Routine NewArcherAI::ShootCurrentTarget() {
  for (;;) {
    battle::Defender* record = Record();
    battle::EnemyUnit* target = record ? record->CurrentTarget() : nullptr;
    if (!target) {
      SetActionState(A::BATTLE_IDLE);
      ReArm();
      co_return;
    }
    const engine::Vec3 me = transform().Position();
    const engine::Vec3 at = target->transform().Position();
    // The height is dropped so the archer turns without tilting. An enemy exactly above or below
    // leaves a zero vector with no direction, and the turn is skipped.
    const engine::Vec3 flat(at.x - me.x, 0, at.z - me.z);
    if (flat.x != 0 || flat.z != 0) transform().SetRotation(engine::LookRotation(flat));
    const ArcherShot shot = ShotForHeight(at.y - me.y);
    // Reads the record again after a wait, because the target pointer taken before it may no
    // longer be valid.
    auto gone = [this] {
      battle::Defender* r = Record();
      return !r || !r->CurrentTarget();
    };
    if (shot == ArcherShot::FRONT) {
      SetActionState(A::SHOOT_FRONT);
      // The two waits add up to the whole clip. With a clip of 2 s the target is checked at 1.4 s,
      // and the remaining 0.6 s plays out before the archer arms again.
      co_await engine::Wait(0.7 * _shootFrontAnimTime);
      if (gone()) {
        TargetLost();
        co_return;
      }
      co_await engine::Wait(0.3 * _shootFrontAnimTime);
      ReArm();
      co_return;
    }
    if (shot == ArcherShot::UP) {
      SetActionState(A::SHOOT_UP);
      co_await engine::Wait(0.85 * _shootUpAnimTime);
      if (gone()) {
        TargetLost();
        co_return;
      }
      co_await engine::Wait(0.15 * _shootUpAnimTime);
      // As after a level shot: the next frame chooses again, so an up shot
      // never leaves the archer standing.
      ReArm();
      co_return;
    }
    SetActionState(A::SHOOT_DOWN);
    co_await engine::Wait(0.85 * _shootDownAnimTime);
    if (gone()) {
      TargetLost();
      co_return;
    }
    co_await engine::Wait(0.15 * _shootDownAnimTime);
    SetActionState(A::BATTLE_IDLE);
    // A random rest between down shots; the loop then reads the target and its height anew, so the
    // next shot may be of another kind.
    co_await engine::Wait(world().Rng().Range(0.2f, 1.0f));
  }
}

engine::GameObject* NewArcherAI::SpawnArrow(engine::GameObject* point) {
  if (!_arrow) return nullptr;
  // Without a spawn point the arrow starts from the archer's own position and facing.
  const engine::Transform& from = point ? point->transform : transform();
  return world().Instantiate(_arrow.name, from.Position(), from.Rotation());
}

void NewArcherAI::ShootArrow() {
  if (lobbing_ || _isDead) return;
  battle::Defender* record = Record();
  battle::EnemyUnit* target = record ? record->CurrentTarget() : nullptr;
  if (!target) return;
  engine::GameObject* o = SpawnArrow(_arrowSpawnPoint.Get());
  auto* arrow = o ? o->GetComponent<ArrowAI>() : nullptr;
  if (!arrow) return;
  // The record is not null here, since the target was read from it.
  arrow->SetDamage(record->GetMinDamage(), record->GetMaxDamage());
  arrow->SetTarget(&target->gameObject(), _battleState);
  // Counts arrows really made: a missing target, template or ArrowAI has returned before this.
  ++arrowsShot_;
}

void NewArcherAI::ShootArrowOverWall() {
  if (!lobbing_ || _isDead) return;
  engine::GameObject* o = SpawnArrow(_arrowSpawnPointUp.Get());
  auto* arrow = o ? o->GetComponent<ArrowAI>() : nullptr;
  if (!arrow) return;
  arrow->FlyOverWall();
  ++lobsShot_;
}

void NewArcherAI::SetNewTarget(battle::EnemyUnit* target) {
  battle::Defender* record = Record();
  // Being given the target it already has changes nothing, so the flags of a shot under way are
  // kept.
  if (!record || _isDead || record->CurrentTarget() == target) return;
  record->SetCurrentTarget(target);
  _hasCurrentTarget = true;
  _checkForNewTarget = false;
}

void NewArcherAI::Die() {
  if (_isDead) return;
  _isDead = true;
  // Must come before DeathProcess is started, or it would stop that routine too. _isDead is
  // already set, so a second call returns at once.
  StopAll();
  _checkForNewTarget = false;
  if (auto* sounds = GetComponent<ArcherSounds>()) sounds->DeathSound();
  if (auto* population = NewPopulationController::I(world())) population->RemoveArcher(*this);
  StartRoutine(DeathProcess(_bodyCollider.Get()), "DeathProcess");
}

}  // namespace defence

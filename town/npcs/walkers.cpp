/*
 * Gives each of the townsfolk a day on top of TownWalker. An order sends a walker to a marker,
 * ArriveAtWork starts the job there, and SetActionState picks the animation, with JobAction
 * answering for the states a class adds. The strollers close a loop: arrival starts a timed
 * routine, the routine picks the next point, and arriving there starts the routine again.
 * _isTreating and _isPetting are set before a walk and read at its end.
 */
#include "town/npcs/walkers.h"

#include "core/sound/audio_manager.h"
#include "engine/world.h"

namespace town {

using engine::Vec3;

CASTLE_COMPONENT(SimpleBlacksmithAI);
CASTLE_COMPONENT(SimpleDoctorAI);
CASTLE_COMPONENT(SimpleFarmBoyAI);
CASTLE_COMPONENT(SimpleFarmerAI);
CASTLE_COMPONENT(SimpleKingAI);
CASTLE_COMPONENT(SimpleStableGirlAI);
CASTLE_COMPONENT(SimpleTraderAI);

namespace {
// Without a marker this gives the zero vector, also when negated. As a home facing, zero means the
// walker keeps the present heading.
Vec3 RightOf(const engine::Handle<engine::GameObject>& m) { return m ? m->transform.Right() : Vec3(0); }
Vec3 ForwardOf(const engine::Handle<engine::GameObject>& m) { return m ? m->transform.Forward() : Vec3(0); }
}  // namespace

// --- The blacksmith ---

Vec3 SimpleBlacksmithAI::HomeFacing() const { return RightOf(_restPoint); }

void SimpleBlacksmithAI::ArriveAtWork() {
  FaceAlong(RightOf(_restPoint));
  _isOnIdle = true;
  SetActionState(WORK);
}

bool SimpleBlacksmithAI::JobAction(int state) {
  if (state != WORK) return false;
  _currentState = WORK;
  Trigger("IsWork");
  return true;
}

void SimpleBlacksmithAI::HitParticle() {
  if (auto* sound = core::AudioManager::I(world())) sound->ForgeHit();
  // Switching the object off and on restarts the effect at each hit. A missing sound manager
  // doesn't stop the particle, nor the other way round.
  if (auto* forge = _forgeParticle.Get()) {
    forge->SetActive(false);
    forge->SetActive(true);
  }
}

// --- The doctor ---

void SimpleDoctorAI::StopJobRoutines() {
  StopJob(wander_, wanderRunning_);
  StopJob(treat_, treatRunning_);
}

// Serves two kinds of arrival: at the treat point when Wander has set _isTreating, otherwise at a
// point of his stroll. Each branch raises the flag that belongs to its routine.
void SimpleDoctorAI::ArriveAtWork() {
  if (_isTreating) {
    treatRunning_ = true;
    treat_ = StartRoutine(Treat(), "Treat");
    FaceAlong(ForwardOf(_treatPoint));
    SetActionState(DIG);
    return;
  }
  wanderRunning_ = true;
  wander_ = StartRoutine(Wander(TownRng().Range(_minIdleTime, _maxIdleTime)), "Wander");
  _isOnIdle = true;
  SetActionState(IDLE);
}

bool SimpleDoctorAI::JobAction(int state) {
  if (state != DIG) return false;
  _currentState = DIG;
  _isOnIdle = true;
  Trigger("IsTreat");
  return true;
}

engine::Routine SimpleDoctorAI::Wander(float wait) {
  return IdleThenStroll(wait, _idleNumberBeforeTreat, _currentIdle, wanderRunning_, [this] {
    _isTreating = true;
    GoToGroundUnder(_treatPoint.Get());
    return true;
  });
}

engine::Routine SimpleDoctorAI::Treat() { return VisitThenStroll(kTreatTime, _walkArea, _isTreating, treatRunning_); }

// --- The farm boy ---

void SimpleFarmBoyAI::ApplyOrder(OrderState order) {
  // He leaves the seat before the base sees the order, so that any walk it starts finds a live
  // agent.
  engine::NavAgent* agent = _navMeshAgent.Get();
  if (order != OrderState::PREPARE_WORK) {
    // Seated, his agent is off: stand him up at the work place first. Only
    // then: on his way to work, or told while hidden, he is not seated.
    if (_currentState == SIT && agent && !agent->Enabled())
      if (auto* work = _workPoint.Get()) transform().SetPosition(FindPointOnTerrain(*work));
    if (agent) agent->SetEnabled(true);
  }
  TownWalker::ApplyOrder(order);
}

Vec3 SimpleFarmBoyAI::HomeFacing() const { return -ForwardOf(_restPoint); }

void SimpleFarmBoyAI::ArriveAtWork() {
  // The agent goes off before he is moved, so that it can't steer him away from the seat.
  // ApplyOrder turns it on again.
  if (auto* agent = _navMeshAgent.Get()) agent->SetEnabled(false);
  if (auto* seat = _sitPoint.Get()) transform().SetPosition(seat->transform.Position());
  FaceAlong(-RightOf(_restPoint));
  _isOnIdle = true;
  SetActionState(SIT);
}

bool SimpleFarmBoyAI::JobAction(int state) {
  if (state == SIT) {
    _currentState = SIT;
    Trigger("IsSit");
    return true;
  }
  if (state == DIG) {
    _currentState = DIG;
    Trigger("IsDig");
    return true;
  }
  return false;
}

// --- The farmer ---

Vec3 SimpleFarmerAI::HomeFacing() const { return -ForwardOf(_restPoint); }

void SimpleFarmerAI::ArriveAtWork() {
  workRunning_ = true;
  work_ = StartRoutine(Work(TownRng().Range(_minWorkTime, _maxWorkTime)), "Work");
  _isOnIdle = true;
  SetActionState(DIG);
}

bool SimpleFarmerAI::JobAction(int state) {
  if (state != DIG) return false;
  _currentState = DIG;
  Trigger("IsDig");
  return true;
}

engine::Routine SimpleFarmerAI::Work(float wait) {
  workRunning_ = true;
  co_await engine::Wait(wait);
  if (!WanderStep(minWalkDist, maxWalkDist)) co_return;
  workRunning_ = false;
}

// --- The king ---

void SimpleKingAI::OnFirstFrame() {
  TownWalker::OnFirstFrame();
  PutOnHat();
}

void SimpleKingAI::PutOnHat() {
  // The integer Range leaves out its upper end, so this draw is 0 to 99: 0 to 24 leave him
  // bareheaded, the other 75 values give a hat. With four hats k is 0 to 3, a valid index.
  if (TownRng().Range(0, 100) < 25 || _hats.empty()) return;
  const int k = TownRng().Range(0, int(_hats.size()));
  if (auto* hat = _hats[std::size_t(k)].Get()) hat->SetActive(true);
}

void SimpleKingAI::ApplyOrder(OrderState order) {
  ordered_ = true;
  if (order == OrderState::WAR_HIDE) {
    // The pending idle is stopped first, or its GoToNextPoint could fire during the flight and
    // turn him away from the hiding place.
    StopJobRoutines();
    _currentOrderState = order;
    GoToGroundUnder(_hidePoint.Get());
    SetActionState(RunState());
    return;
  }
  // Peace and preparation alike: he strolls about his walk area.
  SetActionState(WALK);
  _currentOrderState = OrderState::PREPARE_WORK;
  GoToGroundUnder(_walkArea.Get());
}

Vec3 SimpleKingAI::HomeFacing() const {
  // Only before his first order: every order after it is a stroll, and he keeps his heading.
  return ordered_ ? Vec3(0) : -RightOf(_restPoint);
}

void SimpleKingAI::ArriveAtWork() {
  idleRunning_ = true;
  idle_ = StartRoutine(IdleThenWalk(TownRng().Range(_minIdleTime, _maxIdleTime)), "Idle");
  _isOnIdle = true;
  SetActionState(IDLE);
}

bool SimpleKingAI::JobAction(int) { return false; }

// One wait and one step; the next arrival starts a new wait.
engine::Routine SimpleKingAI::IdleThenWalk(float wait) {
  idleRunning_ = true;
  co_await engine::Wait(wait);
  GoToNextPoint();
  idleRunning_ = false;
}

void SimpleKingAI::GoToNextPoint() {
  if (!WanderStep(minWalkDist, maxWalkDist)) return;
}

void SimpleKingAI::TurnToPlayer(const engine::Transform& hero) {
  // StopAllRoutines ends the idle before it can clear its own flag, so that is done by hand.
  // Making his own position the destination halts him. With the hero at x 5 and the king at x 3,
  // the heading is +2 along x.
  StopAllRoutines();
  idleRunning_ = false;
  SetDestination(transform().Position());
  FaceAlong(hero.Position() - transform().Position());
  _turnedToPlayer = true;
}

void SimpleKingAI::KeepGoingAfterTalk() {
  // Without a TurnToPlayer before it this does nothing, so a stroll under way isn't disturbed.
  if (!_turnedToPlayer) return;
  GoToNextPoint();
  _turnedToPlayer = false;
}

// --- The stable girl ---

void SimpleStableGirlAI::StopJobRoutines() {
  StopJob(wander_, wanderRunning_);
  StopJob(pet_, petRunning_);
}

void SimpleStableGirlAI::ArriveAtWork() {
  if (_isPetting) {
    petRunning_ = true;
    pet_ = StartRoutine(Pet(), "Pet");
    FaceAlong(RightOf(_restPoint));
    _isOnIdle = true;
    SetActionState(DIG);
    return;
  }
  wanderRunning_ = true;
  wander_ = StartRoutine(Wander(TownRng().Range(_minIdleTime, _maxIdleTime)), "Wander");
  _isOnIdle = true;
  SetActionState(IDLE);
}

bool SimpleStableGirlAI::JobAction(int state) {
  if (state != DIG) return false;
  Trigger("IsPet");
  return true;
}

engine::Routine SimpleStableGirlAI::Wander(float wait) {
  return IdleThenStroll(wait, _idleNumberBeforePetting, _currentIdle, wanderRunning_, [this] {
    const auto* stables = stables_.Get(world());
    // Returning false before _isPetting is set keeps her a stroller: with no stables or no horse
    // available, her next arrival takes the wander branch.
    if (!stables || !stables->HorsesAvailable()) return false;
    _isPetting = true;
    GoToGroundUnderPoint(stables->FindPetPoint());
    return true;
  });
}

engine::Routine SimpleStableGirlAI::Pet() { return VisitThenStroll(kPetTime, _walkArea, _isPetting, petRunning_); }

// --- The trader ---

void SimpleTraderAI::OnCreated() {
  TownWalker::OnCreated();
  Vec3 p;
  if (GroundUnderPoint(transform().Position(), p)) transform().SetPosition(p);
}

void SimpleTraderAI::ApplyOrder(OrderState order) {
  if (order == OrderState::WAR_HIDE) {
    _currentOrderState = order;
    GoToGroundUnder(_hidePoint.Get());
    SetActionState(RUN);
    return;
  }
  SetActionState(WALK);
  // Every order but war is stored as PIECE_REST, the state Gesture asks for, so his gestures work
  // during preparation too.
  _currentOrderState = OrderState::PIECE_REST;
  GoToGroundUnder(_standPoint.Get());
}

Vec3 SimpleTraderAI::HomeFacing() const { return ForwardOf(_standPoint); }

bool SimpleTraderAI::JobAction(int state) {
  switch (state) {
    case GREETING: Trigger("IsGreeting"); return true;
    case SAY_YES: Trigger("IsSayYes"); return true;
    case SAY_NO: Trigger("IsSayNo"); return true;
    default: return false;
  }
}

void SimpleTraderAI::Gesture(int state) {
  // A gesture asked for in war, or while he isn't idle, is dropped and not kept for later.
  if (_currentOrderState == OrderState::PIECE_REST && _isOnIdle) SetActionState(state);
}

}  // namespace town

/*
 * Runs the orc boss through his orders from the portal and back. The spawner hands over the points
 * with InitValues and starts the walk out with SetBehaviourType; GoHome later begins the return.
 * Routines do the timed parts and set the order state, while OnFrame polls for arrival and starts
 * the next routine. The two sides meet in the idle flag: each action but walking sets it, and
 * arrival is not reported while it is set. Fading goes through one tween that writes the body's
 * alpha.
 */
#include "war/boss/orc_boss_ai.h"

#include "battle/ground.h"
#include "core/flow/mode_changer.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "war/waves/new_wave_spawner.h"

namespace war {

CASTLE_COMPONENT(OrcBossSounds);
CASTLE_METHODS(OrcBossSounds);
CASTLE_COMPONENT(OrcBossAI);
CASTLE_METHODS(OrcBossAI);
CASTLE_COMPONENT(PortalAI);
CASTLE_METHODS(PortalAI);

using engine::Vec3;

namespace {

constexpr const char* kAlpha = "_Alpha";
constexpr const char* kBattleCryClip = "OrcBoss_BattleCry";
constexpr const char* kWrathClip = "OrcBoss_Wrath";
constexpr const char* kLongIdleClip = "OrcsBoss_Idle_2";

// Steps of his walk, in metres and seconds.
constexpr float kStepOutOfPortal = 0.03f;
constexpr float kIntoPortal = 3;
constexpr float kSameSpot = 1e-5f;
constexpr double kBeforeFadeOut = 0.5;
constexpr double kBeforeWrath = 3;
constexpr double kAppearPhraseDelay = 1;
constexpr float kIdleMin = 10, kIdleMax = 25;
// The phrase falls between 3 seconds and 4 seconds before the idle ends. The shortest idle, 10,
// gives 3 to 6; lowering kIdleMin below 7 would turn the range upside down.
constexpr float kPhraseEarliest = 3, kPhraseBeforeEnd = 4;
// Fractions of the battle cry's length, with kCycleEnd also used for the long idle. For a 4 second
// cry the roar comes at 0.5, he leaves at 3.6 on arrival, and a standing cycle ends at 3.8.
constexpr double kCryAside = 0.9, kCycleEnd = 0.95, kCryRoar = 0.125;
// The clip length is divided by these, not multiplied.
constexpr double kLongIdleFirstRoar = 5.3, kLongIdleSecondRoar = 1.65;

}  // namespace

// --- Sounds ---

void OrcBossSounds::Methods(engine::MethodList<OrcBossSounds>& m) {
  // Methods are bound here by name, so a rename must be matched wherever the name is used, such as
  // in animation events.
  m("PlayStepSound", &OrcBossSounds::PlayStepSound)("LongRoarSound1", &OrcBossSounds::LongRoarSound1)(
      "LongRoarSound2", &OrcBossSounds::LongRoarSound2);
}

void OrcBossSounds::OnCreated() {
  engine::GameObject* parent = gameObject().Child(kSoundsChild);
  _soundsParent = engine::Handle<engine::GameObject>(parent);
  if (!parent) return;  // a boss without sounds plays nothing
  _stepSound = engine::SourceOnChild(*parent, 0);
  _shortRoarSounds = engine::SourcesOnChildrenOf(*parent, 1);
  _longRoarSounds = engine::SourcesOnChildrenOf(*parent, 2);
  _appearPhrases = engine::SourcesOnChildrenOf(*parent, 3);
  _inBetweenPhrases = engine::SourcesOnChildrenOf(*parent, 4);
  _commandAttackPhrases = engine::SourcesOnChildrenOf(*parent, 5);
  _beforeLeavePhrases = engine::SourcesOnChildrenOf(*parent, 6);
}

void OrcBossSounds::PlayOne(const std::vector<engine::Handle<engine::AudioSource>>& group) {
  if (engine::PlayRandom(group, world().Rng())) ++played_;
}

// Picks by position because the two long roars are separate sounds; a group too short for the
// index stays silent and is not counted.
void OrcBossSounds::PlayAt(const std::vector<engine::Handle<engine::AudioSource>>& group, std::size_t i) {
  if (i >= group.size()) return;
  if (auto* s = group[i].Get()) {
    s->Play();
    ++played_;
  }
}

void OrcBossSounds::PlayStepSound() {
  if (auto* s = _stepSound.Get()) {
    s->Play();
    ++played_;
  }
}
void OrcBossSounds::ShortRoarSound() { PlayOne(_shortRoarSounds); }
void OrcBossSounds::LongRoarSound1() { PlayAt(_longRoarSounds, 0); }
void OrcBossSounds::LongRoarSound2() { PlayAt(_longRoarSounds, 1); }
void OrcBossSounds::AppearPhrase() { PlayOne(_appearPhrases); }
void OrcBossSounds::InBetweenPhrase() { PlayOne(_inBetweenPhrases); }
void OrcBossSounds::CommandAttackPhrase() { PlayOne(_commandAttackPhrases); }
void OrcBossSounds::BeforeLeavePhrase() { PlayOne(_beforeLeavePhrases); }

// --- The boss ---

void OrcBossAI::Methods(engine::MethodList<OrcBossAI>& m) {
  m("AttackCommandSound", &OrcBossAI::AttackCommandSound)("ShootFire", &OrcBossAI::ShootFire)(
      "StopShootingFire", &OrcBossAI::StopShootingFire);
}

void OrcBossAI::OnCreated() {
  _sounds = engine::Handle<OrcBossSounds>(GetComponent<OrcBossSounds>());
  _animator = engine::Handle<engine::Animator>(GetComponent<engine::Animator>());
  _navMeshAgent = engine::Handle<engine::NavAgent>(GetComponent<engine::NavAgent>());
}

void OrcBossAI::OnFirstFrame() {
  // The block must be fresh before Fade, which writes the starting alpha into it at once.
  _materialBlock = engine::PropertyBlock();
  if (const auto* animator = _animator.Get()) {
    // A clip missing from the controller leaves its length, and the waits that use it, at 0.
    _battlecryAnimTime = animator->ClipLength(kBattleCryClip);
    _wrathAnimTime = animator->ClipLength(kWrathClip);
    _longIdleAnimTime = animator->ClipLength(kLongIdleClip);
  }
  Fade(0, 1, _materializeTime);
}

void OrcBossAI::InitValues(const Vec3& spawnPoint, const Vec3& enterWorldPoint, const Vec3& standAsidePoint,
                           NewWaveSpawner* newWaveSpawner) {
  // The routines read these points later, after their waits, so this has to be called before the
  // materialize time runs out.
  _spawnPoint = spawnPoint;
  _enterWorldPoint = enterWorldPoint;
  _standAsidePoint = standAsidePoint;
  _newWaveSpawner = engine::Handle<NewWaveSpawner>(newWaveSpawner);
}

void OrcBossAI::SetBehaviourType(BehaviourType type) {
  _currentBehaviourType = type;
  if (type == BehaviourType::WAVE_TYPICAL) StartRoutine(StartWaveBehaviour(), "StartWaveBehaviour");
}

void OrcBossAI::GoHome() { StartRoutine(GoHomeIntoPortal(), "GoHomeIntoPortal"); }

Vec3 OrcBossAI::FindPointOnTerrain(const Vec3& pos) const {
  // With the default values a point at height 2 is probed from height 7 down to -3, so ground up
  // to 5 metres above or below it is within reach.
  return battle::DropPoint(world(), pos + _heightVec, _raycastDist, _groundLayer);
}

void OrcBossAI::SetDestination(const Vec3& point) {
  // Without an active agent the order is dropped, and Arrived then stays false, so his order state
  // does not advance by walking.
  if (auto* agent = _navMeshAgent.Get(); agent && agent->IsActiveAndEnabled()) agent->SetDestination(point);
}

void OrcBossAI::SetActionState(int state) {
  // Checked before the cast, so a number outside the enum does not become a state.
  if (state < int(ActionState::IDLE) || state > int(ActionState::IDLE_LONG)) return;
  SetActionState(static_cast<ActionState>(state));
}

void OrcBossAI::SetActionState(ActionState state) {
  const char* trigger = nullptr;
  bool idle = true;
  switch (state) {
    case ActionState::IDLE: trigger = "IsIdle"; break;
    case ActionState::WALK: trigger = "IsWalk"; idle = false; break;
    case ActionState::WRATH: trigger = "IsWrath"; break;
    case ActionState::BATTLE_CRY: trigger = "IsBattleCry"; break;
    case ActionState::IDLE_LONG: trigger = "IsIdleLong"; break;
  }
  if (!trigger) return;
  // Set for everything but walking. It holds Arrived false, which keeps OnFrame from moving him on
  // during a cry, a rage or a stand.
  _isOnIdle = idle;
  if (auto* animator = _animator.Get()) animator->SetTrigger(trigger);
  // The roars run as routines of their own, timed against the clip, so the caller can go on with
  // its own waits.
  if (state == ActionState::BATTLE_CRY) StartRoutine(BattlecrySound(), "BattlecrySound");
  if (state == ActionState::IDLE_LONG) StartRoutine(Idle2Sound(), "Idle2Sound");
}

void OrcBossAI::AttackCommandSound() {
  if (auto* s = _sounds.Get()) s->CommandAttackPhrase();
}

void OrcBossAI::ShootFire() {
  if (auto* fire = _mouthFire.Get()) fire->SetActive(true);
}

void OrcBossAI::StopShootingFire() {
  if (auto* fire = _mouthFire.Get()) fire->SetActive(false);
}

// --- Arrival ---

bool OrcBossAI::Arrived() const {
  // Arrival needs an active agent, a walking action and a finished path search, so a destination
  // just set is not taken for one already reached.
  const auto* agent = _navMeshAgent.Get();
  if (!agent || !agent->IsActiveAndEnabled() || _isOnIdle || agent->PathPending()) return false;
  if (agent->RemainingDistance() > agent->StoppingDistance()) return false;
  const Vec3 v = agent->Velocity();
  // Within the stopping distance he must also have no path left or stand still; while he still
  // glides along a path he has not arrived.
  return !(agent->HasPath() && glm::dot(v, v) != 0.0f);
}

void OrcBossAI::OnFrame() {
  if (!Arrived()) return;
  // This runs again on each frame he counts as arrived, so each case has to keep itself from
  // repeating. The battle cry does it through the idle flag, standing through a new order state,
  // and the way home through walkingIn_.
  switch (_currentOrderState) {
    case OrderState::WALK_OUT_OF_PORTAL:
      StartRoutine(BattlecryAndWalkAside(), "BattlecryAndWalkAside");
      break;
    case OrderState::GO_ASIDE_PORTAL:
      _currentOrderState = OrderState::STAND_WAIT_GATHER_WAVE;
      // Turns him to the fixed world forward, whatever direction he came from.
      transform().SetRotation(engine::LookRotation(engine::kForward));
      _standing = StartRoutine(SetStandWaitWaveState(), "SetStandWaitWaveState");
      break;
    case OrderState::GO_HOME_INTO_PORTAL:
      // The order state stays the same during the last walk, and he may arrive again at its end;
      // without the flag the closing steps would start twice.
      if (!walkingIn_) {
        walkingIn_ = true;
        StartRoutine(WalkIntoPortal(), "WalkIntoPortal");
      }
      break;
    case OrderState::STAND_WAIT_GATHER_WAVE:
      break;
  }
}

// --- Routines ---

engine::Routine OrcBossAI::StartWaveBehaviour() {
  // Matches the length of the fade-in, so he sets off once he is fully visible.
  co_await engine::Wait(_materializeTime);
  const Vec3 out = FindPointOnTerrain(transform().Position() + transform().Forward() * kStepOutOfPortal);
  // An active agent is moved with Warp so that its own position follows; otherwise the transform
  // is set directly.
  if (auto* agent = _navMeshAgent.Get(); agent && agent->IsActiveAndEnabled())
    agent->Warp(out);
  else
    transform().SetPosition(out);
  _currentOrderState = OrderState::WALK_OUT_OF_PORTAL;
  SetDestination(FindPointOnTerrain(_enterWorldPoint));
  // Walking clears the idle flag, so it comes after the new order state and destination: OnFrame
  // can now react to arrival.
  SetActionState(ActionState::WALK);
  if (auto* s = _sounds.Get()) s->ShortRoarSound();
}

engine::Routine OrcBossAI::BattlecryAndWalkAside() {
  SetActionState(ActionState::BATTLE_CRY);
  // He leaves before the cry has fully played. With a clip length of 0 this wait is 0 and he turns
  // aside at once.
  co_await engine::Wait(_battlecryAnimTime * kCryAside);
  const Vec3 here = FindPointOnTerrain(transform().Position());
  if (auto* agent = _navMeshAgent.Get(); agent && agent->IsActiveAndEnabled()) agent->Warp(here);
  _currentOrderState = OrderState::GO_ASIDE_PORTAL;
  SetDestination(FindPointOnTerrain(_standAsidePoint));
  SetActionState(ActionState::WALK);
  StartRoutine(SayAppearPhrase(), "SayAppearPhrase");
}

engine::Routine OrcBossAI::SayAppearPhrase() {
  co_await engine::Wait(kAppearPhraseDelay);
  if (auto* s = _sounds.Get()) s->AppearPhrase();
}

// One standing cycle: idle for 10 to 25 seconds, then a long idle or a battle cry, then a new
// cycle.
engine::Routine OrcBossAI::SetStandWaitWaveState() {
  auto& rng = world().Rng();
  SetActionState(ActionState::IDLE);
  const float t = rng.Range(kIdleMin, kIdleMax);
  StartRoutine(SayInBetweenPhrase(t), "SayInBetweenPhrase");
  co_await engine::Wait(t);
  // The roll runs to 0.99, so the long idle is chosen slightly more often than the cry, about 50.5
  // percent of the time.
  if (rng.Range(0.0f, 0.99f) < 0.5f) {
    SetActionState(ActionState::IDLE_LONG);
    co_await engine::Wait(_longIdleAnimTime * kCycleEnd);
  } else {
    SetActionState(ActionState::BATTLE_CRY);
    co_await engine::Wait(_battlecryAnimTime * kCycleEnd);
  }
  // Storing the new handle keeps _standing on the current cycle, which is the one GoHomeIntoPortal
  // has to stop.
  _standing = StartRoutine(SetStandWaitWaveState(), "SetStandWaitWaveState");
}

engine::Routine OrcBossAI::SayInBetweenPhrase(float idleSeconds) {
  // For an idle of 25 seconds the phrase comes after 3 to 21. It waits in its own routine, so
  // stopping the standing cycle does not cancel it.
  co_await engine::Wait(world().Rng().Range(kPhraseEarliest, idleSeconds - kPhraseBeforeEnd));
  if (auto* s = _sounds.Get()) s->InBetweenPhrase();
}

engine::Routine OrcBossAI::GoHomeIntoPortal() {
  // Sounds and phrases already started play on.
  StopRoutine(_standing);
  // Besides the animation, this sets the idle flag, so no arrival is handled until he walks again.
  SetActionState(ActionState::IDLE);
  co_await engine::Wait(kBeforeWrath);
  SetActionState(ActionState::WRATH);
  co_await engine::Wait(_wrathAnimTime);
  if (auto* s = _sounds.Get()) s->BeforeLeavePhrase();
  // The first leg ends halfway between the entry point and the spawn point; arriving there starts
  // WalkIntoPortal. With the entry at z 10 and the spawn at z 0 he heads for z 5.
  SetDestination(FindPointOnTerrain((_enterWorldPoint + _spawnPoint) * 0.5f));
  SetActionState(ActionState::WALK);
  // No wait separates this from the walk above, so OnFrame does not see him walking with the
  // standing order.
  _currentOrderState = OrderState::GO_HOME_INTO_PORTAL;
}

engine::Routine OrcBossAI::WalkIntoPortal() {
  const Vec3 here = transform().Position();
  Vec3 d = _spawnPoint - here;
  // Normalizing a zero vector would give invalid numbers, so when he is already on the spawn point
  // the direction is zero and his goal is where he stands.
  d = glm::length(d) <= kSameSpot ? Vec3(0) : glm::normalize(d);
  // The goal is 3 metres from here towards the spawn point, not the point itself: from z 5 with
  // the spawn at z 0 he heads for z 2, and from closer than 3 metres he walks past it.
  SetDestination(FindPointOnTerrain(here + d * kIntoPortal));
  co_await engine::Wait(kBeforeFadeOut);
  Fade(1, 0, _fadeOutTime);
  // Lets the fade finish; with the default times the war ends 2.5 seconds after this walk begins.
  co_await engine::Wait(_fadeOutTime);
  // The order is fixed: the portal closes before peace, the gate and the reward follow it.
  auto* spawner = _newWaveSpawner.Get();
  if (spawner) spawner->ClosePortal();
  if (auto* changer = core::ModeChanger::I(world())) changer->SetMode(static_cast<int>(core::ModeChanger::Modes::PIECE));
  // Peace is set even if the spawner is gone; the gate and the reward need it.
  if (spawner) {
    spawner->RestoreGateAfterVictory();
    spawner->SecondVictoryCelebrating();
  }
  // Comes last, as the steps above still use his handles and this routine belongs to him.
  world().Destroy(&gameObject());
}

engine::Routine OrcBossAI::BattlecrySound() {
  co_await engine::Wait(_battlecryAnimTime * kCryRoar);
  if (auto* s = _sounds.Get()) s->ShortRoarSound();
}

engine::Routine OrcBossAI::Idle2Sound() {
  // For a clip of 10.6 seconds the first roar comes at 2 seconds. The second wait, about 6.4
  // seconds, counts from that roar, so it sounds at about 8.4.
  co_await engine::Wait(_longIdleAnimTime / kLongIdleFirstRoar);
  if (auto* s = _sounds.Get()) s->ShortRoarSound();
  co_await engine::Wait(_longIdleAnimTime / kLongIdleSecondRoar);
  if (auto* s = _sounds.Get()) s->ShortRoarSound();
}

// --- Fading ---

void OrcBossAI::Fade(float from, float to, double seconds) {
  auto& tweens = world().System<engine::Tweens>();
  // A fade still running is ended first, or two tweens would write different alphas. The starting
  // value is then applied at once, without waiting for the tween's first step.
  tweens.Kill(_fade);
  SetAlpha(from);
  _fade = tweens.Float(this, from, to, seconds, [this](float a) { SetAlpha(a); });
}

void OrcBossAI::SetAlpha(float alpha) {
  // Kept apart from the renderer, so Alpha() follows the fade even when no body is set.
  alpha_ = alpha;
  _materialBlock.SetFloat(kAlpha, alpha);
  if (auto* renderer = _meshRenderer.Get()) renderer->SetPropertyBlock(_materialBlock);
}

// --- The portal ---

void PortalAI::Methods(engine::MethodList<PortalAI>& m) { m("TurnOn", &PortalAI::TurnOn)("TurnOff", &PortalAI::TurnOff); }

}  // namespace war

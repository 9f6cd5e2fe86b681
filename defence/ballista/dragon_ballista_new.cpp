/*
 * Runs a wall ballista that the hero operates, and the reusable bolts it shoots. A shot takes one
 * arrow from the player's count, sends the loaded bolt off as a free rigid body, and after a pause
 * hands the rest of the reload to the per-frame update, which loads the next bolt from the rack.
 * The bolt settles its own hit, damage, effect and sound, then puts itself back into the rack and
 * tells the ballista. The ready and shot-cycle flags decide whether the reload's end, the hero's
 * arrival or a returning bolt loads the next one.
 */
#include "defence/ballista/dragon_ballista_new.h"

#include "battle/enemy_unit.h"
#include "battle/layers.h"
#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "core/state/player_state_controller.h"
#include "core/zones/hud_buttons.h"
#include "engine/physics/layers.h"
#include "engine/physics/rigid_body.h"
#include "engine/world.h"
#include "war/siege/new_battle_ram_ai.h"
#include "war/siege/new_siege_tower_ai.h"

namespace defence {

CASTLE_COMPONENT(BlackArrowNew);
CASTLE_COMPONENT(DragonBallistaNew);

namespace {

void Play(engine::Handle<engine::AudioSource>& s) {
  if (auto* a = s.Get(); a && a->IsActiveAndEnabled()) a->Play();
}
// Inside BlackArrowNew the plain name Stop means its member Stop(bool), which hides this helper.
void Stop(engine::Handle<engine::AudioSource>& s) {
  if (auto* a = s.Get()) a->Stop();
}
bool Playing(const engine::Handle<engine::AudioSource>& s) {
  const auto* a = s.Get();
  return a && a->IsPlaying();
}

// The pivots turn about their own axes: the bow rises about x (a turn
// against +x lifts the forward direction), the stand turns about up.
void Pitch(engine::GameObject& pivot, float degreesUp) {
  auto& t = pivot.transform;
  t.SetLocalRotation(t.LocalRotation() * glm::angleAxis(glm::radians(-degreesUp), engine::kRight));
}
void Yaw(engine::GameObject& pivot, float degreesRight) {
  auto& t = pivot.transform;
  t.SetLocalRotation(t.LocalRotation() * engine::YawRotation(degreesRight));
}

}  // namespace

// --- The bolt ---

void BlackArrowNew::OnCreated() {
  _rb = engine::Handle<engine::RigidBody>(GetComponent<engine::RigidBody>());
  // Has to be read while the bolt still sits in the rack: BackIntoStack restores this local pose
  // under this same parent.
  startPos = transform().LocalPosition();
  startRot = transform().LocalRotation();
  parentObject = engine::Handle<engine::GameObject>(gameObject().Parent());
  // The pose is relative to the effect's parent at creation, but PutBack restores it under the
  // bolt itself, so an effect must be a direct child of the bolt to return to its right place.
  auto record = [](engine::Handle<engine::ParticleSystem>& e, EffectPose& pose) {
    if (auto* p = e.Get()) pose = {p->transform().LocalPosition(), p->transform().LocalRotation()};
  };
  record(_woodBreak, _woodParticle);
  record(_groundBreak, _groundParticle);
  record(_orcBreak, _orcHitParticle);
  // In the rack the bolt rides with the ballista; it is a free body only in flight.
  if (auto* rb = _rb.Get()) rb->isKinematic = true;
}

int BlackArrowNew::GetDamage() {
  // With 10 and 20 the draw gives 10 to 19; an empty or reversed range skips the draw and gives
  // _minDamage.
  if (_maxDamage <= _minDamage) return _minDamage;
  return world().Rng().Range(_minDamage, _maxDamage);
}

void BlackArrowNew::SetColliders(bool on) {
  for (auto* c : gameObject().GetComponents<engine::Collider>()) c->SetEnabled(on);
}

void BlackArrowNew::Fly() {
  _flying = true;
  // Still holds the last flight's contact until now; without the reset a reused bolt would ignore
  // everything it touches.
  _hit = false;
  // Detached first, so that turning the ballista does not drag the flying bolt along.
  gameObject().SetParent(nullptr, true);
  const engine::Vec3 forward = transform().Forward();
  transform().Translate(forward);
  const engine::Vec3 velocity = forward * _flySpeed;
  if (auto* rb = _rb.Get()) {
    rb->isKinematic = false;
    rb->SetVelocity(velocity);
  }
  world().GetLog().Info("Fly: (" + std::to_string(velocity.x) + ", " + std::to_string(velocity.y) + ", " +
                        std::to_string(velocity.z) + ")");
  _flight = StartRoutine(FlyTime(), "Fly");
}

engine::Routine BlackArrowNew::FlyTime() {
  co_await engine::Wait(_lifetime);
  BackIntoStack();
}

// Leaves _flying set, so InFlight stays true for a stuck or hidden bolt until BackIntoStack. Child
// 0 has to be the visible model.
void BlackArrowNew::Stop(bool hideModel) {
  if (auto* rb = _rb.Get()) {
    rb->SetVelocity(engine::Vec3(0));
    rb->isKinematic = true;
  }
  SetColliders(false);
  if (hideModel)
    if (auto* model = gameObject().Child(0)) model->SetActive(false);
}

// Taken off the bolt so that the effect stays at the point of impact and plays on while the model
// is hidden; PutBack fetches it later.
void BlackArrowNew::PlayDetached(engine::Handle<engine::ParticleSystem>& effect) {
  auto* p = effect.Get();
  if (!p) return;
  p->gameObject().SetParent(nullptr, true);
  p->gameObject().SetActive(true);
  p->Play();
}

void BlackArrowNew::OnTriggerEnter(engine::Collider& other) {
  // Only a bolt in flight hits anything, and only its first contact counts:
  // a loaded bolt touching the wall it stands on is no hit.
  if (!_flying || _hit) return;
  // Layers are tested first, so a collider on the ground or walls layer counts as terrain whatever
  // class or tag it carries.
  const int layer = other.Layer();
  if (layer == battle::kGroundLayer || layer == battle::kWallsLayer) {
    _hit = true;
    Stop(false);  // stays visible, stuck where it hit
    if (layer == battle::kGroundLayer) {
      PlayDetached(_groundBreak);
      Play(_groundHitSound);
    } else {
      PlayDetached(_woodBreak);
      Play(_wallHitSound);
    }
    StartRoutine(Disappear(), "Disappear");
    return;
  }
  // Siege engines are known by their own class on the collider's object.
  engine::GameObject& hitObject = other.gameObject();
  auto* ram = hitObject.GetComponent<war::NewBattleRamAI>();
  auto* tower = ram ? nullptr : hitObject.GetComponent<war::NewSiegeTowerAI>();
  if (ram || tower) {
    _hit = true;
    if (ram) ram->GetDamage(GetDamage());
    else tower->GetDamage(GetDamage());
    PlayDetached(_woodBreak);
    Stop(true);
    Play(_siegeDamageSound);
    StartRoutine(Disappear(), "Disappear");
    return;
  }
  if (!other.CompareTag(battle::kEnemyUnitTag)) return;
  engine::GameObject* parent = other.gameObject().Parent();
  auto* unit = parent ? parent->GetComponent<battle::EnemyUnit>() : nullptr;
  if (!unit) return;  // anything else: the bolt flies on
  _hit = true;
  unit->GetDamage(float(GetDamage()));
  PlayDetached(_orcBreak);
  Stop(true);
  Play(_liveTargetHitSound);
  StartRoutine(Disappear(), "Disappear");
}

engine::Routine BlackArrowNew::Disappear() {
  // Ends the flight's time limit. A hit at 4 s with a 4.5 s lifetime and a 2 s stay would
  // otherwise return the bolt at 4.5 s and again at 6 s, when it might already be loaded or flying
  // anew.
  StopRoutine(_flight);
  co_await engine::Wait(_disappearTime);
  BackIntoStack();
}

void BlackArrowNew::PutBack(engine::Handle<engine::ParticleSystem>& effect, const EffectPose& pose) {
  auto* p = effect.Get();
  if (!p) return;
  p->gameObject().SetParent(&gameObject(), false);
  p->transform().SetLocalPosition(pose.position);
  p->transform().SetLocalRotation(pose.rotation);
  p->gameObject().SetActive(false);
}

void BlackArrowNew::BackIntoStack() {
  StopRoutine(_flight);
  _flying = false;
  if (auto* rb = _rb.Get()) {
    rb->SetVelocity(engine::Vec3(0));
    rb->isKinematic = true;
  }
  // If the rack is gone, the bolt goes to the top of the scene, hidden, and no ballista is told.
  engine::GameObject* rack = parentObject.Get();
  gameObject().SetParent(rack, false);
  transform().SetLocalPosition(startPos);
  transform().SetLocalRotation(startRot);
  SetColliders(true);
  if (auto* model = gameObject().Child(0)) model->SetActive(true);
  PutBack(_woodBreak, _woodParticle);
  PutBack(_groundBreak, _groundParticle);
  PutBack(_orcBreak, _orcHitParticle);
  // Hidden before the ballista is told, because BoltReturned may load and show this very bolt; the
  // other order would hide a loaded bolt.
  gameObject().SetActive(false);
  if (rack)
    if (auto* ballista = rack->GetComponentInParent<DragonBallistaNew>()) ballista->BoltReturned();
}

// --- The ballista ---

void DragonBallistaNew::OnFirstFrame() {
  // The pivots are found by their place in the hierarchy: the first child turns left and right,
  // its own first child tilts up and down. Reordering them in the scene changes what the Move
  // methods turn.
  if (auto* lr = gameObject().Child(0)) {
    _leftRightRotationPoint = engine::Handle<engine::GameObject>(lr);
    _upDownRotationPoint = engine::Handle<engine::GameObject>(lr->Child(0));
  }
  if (!_arrows) world().GetLog().Error(gameObject().Name() + ": the ballista has no rack of bolts");
  ShowReloadBar(false);
  _scaleProgressBar = engine::Vec3(1, 1, 1);
  if (auto* fill = _reloadFillBar.Get()) fill->transform.SetLocalScale(_scaleProgressBar);
  if (PlayerHasArrows()) ArrowAppear();
  SetCanShoot(true);
}

bool DragonBallistaNew::PlayerHasArrows() const { return core::PlayerStateController::I(world()).HasArrows(); }

// Sets the overlay's flag alone; ShootArrow decides by _readyToShoot and the arrow count.
void DragonBallistaNew::SetCanShoot(bool on) {
  core::screens::SetBool(world(), core::screens::kBallistaUIContext, "CanShoot", on);
}

void DragonBallistaNew::ShowReloadBar(bool on) {
  if (auto* bar = _reloadUI.Get()) bar->SetActive(on);
}

void DragonBallistaNew::SetFill(float progress) {
  _scaleProgressBar.x = progress;
  if (auto* fill = _reloadFillBar.Get()) fill->transform.SetLocalScale(_scaleProgressBar);
}

void DragonBallistaNew::Trigger(const char* name) {
  if (auto* a = _animatedPart.Get()) a->SetTrigger(name);
  if (auto* a = _rotateWheel.Get()) a->SetTrigger(name);
}

BlackArrowNew* DragonBallistaNew::FirstBolt() const {
  const engine::GameObject* rack = _arrows.Get();
  engine::GameObject* first = rack ? rack->Child(0) : nullptr;
  return first ? first->GetComponent<BlackArrowNew>() : nullptr;
}

void DragonBallistaNew::ArrowAppear() {
  // Every bolt may be out in flight or stuck: the rack is empty until one returns.
  BlackArrowNew* bolt = FirstBolt();
  if (!bolt) return;
  Play(_arrowLoadedSound);
  _readyToShoot = true;
  _curArrow = engine::Handle<BlackArrowNew>(bolt);
  bolt->gameObject().SetActive(true);
}

void DragonBallistaNew::TurnOffArrow() {
  BlackArrowNew* bolt = FirstBolt();
  if (!bolt) return;
  _curArrow = engine::Handle<BlackArrowNew>(bolt);
  bolt->gameObject().SetActive(false);
}

// Serves a cycle that ended with the rack empty. With a single bolt and the default times, a miss
// returns about 4.53 s after the shot, past the cycle's end at about 3.03 s, and is loaded here; a
// bolt that is back sooner waits for OnFrame.
void DragonBallistaNew::BoltReturned() {
  if (!_readyToShoot && !_shotCycle && PlayerHasArrows()) ArrowAppear();
}

void DragonBallistaNew::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(core::kInteractLayerTag)) return;
  // A shot's cycle loads the next bolt itself at the end of its reload;
  // loading here would let the hero skip the reload by stepping away and back.
  if (!_shotCycle) {
    if (PlayerHasArrows()) ArrowAppear();
    else TurnOffArrow();
  }
  // The overlay is told which ballista the button takes whenever this one drives it.
  core::HudButtonOwners::Of(world()).Offer(
      core::kBallistaButton, *this, [this] { TakeControlOfBallista(); },
      [this] {
        if (auto* overlay = core::screens::FindAs<IBallistaOverlay>(world(), core::screens::kBallistaUIContext))
          overlay->SetCurrentBallista(this);
      });
}

void DragonBallistaNew::OnTriggerExit(engine::Collider& other) {
  if (!other.CompareTag(core::kInteractLayerTag)) return;
  core::HudButtonOwners::Of(world()).Withdraw(core::kBallistaButton, *this);
}

void DragonBallistaNew::StepSound(bool stepped) {
  if (stepped) {
    // A sound already playing is left to run, so that a row of steps does not restart it each
    // time.
    if (!Playing(_moveSound)) Play(_moveSound);
  } else if (Playing(_moveSound)) {
    Stop(_moveSound);
  }
}

// The limit is tested before the step, so the angle can pass it by less than one step: steps of
// 0.5 from 0 end at 55 after 110 calls, while steps of 2 go from 54 to 56. A step is per call and
// not scaled by frame time.
void DragonBallistaNew::MoveUp() {
  const bool step = _curVerticalRotate < kMaxElevation;
  if (step) {
    if (auto* p = _upDownRotationPoint.Get()) Pitch(*p, _rotateSpeed);
    _curVerticalRotate += _rotateSpeed;
  }
  StepSound(step);
}

void DragonBallistaNew::MoveDown() {
  const bool step = _curVerticalRotate > kMinElevation;
  if (step) {
    if (auto* p = _upDownRotationPoint.Get()) Pitch(*p, -_rotateSpeed);
    _curVerticalRotate -= _rotateSpeed;
  }
  StepSound(step);
}

void DragonBallistaNew::MoveLeft() {
  const bool step = _curHorizontalRotate > -kMaxTurn;
  if (step) {
    if (auto* p = _leftRightRotationPoint.Get()) Yaw(*p, -_rotateSpeed);
    // The limits test this count and not the pivot's rotation, so both must change by the same
    // amount. Left is negative.
    _curHorizontalRotate -= _rotateSpeed;
  }
  StepSound(step);
}

void DragonBallistaNew::MoveRight() {
  const bool step = _curHorizontalRotate < kMaxTurn;
  if (step) {
    if (auto* p = _leftRightRotationPoint.Get()) Yaw(*p, _rotateSpeed);
    _curHorizontalRotate += _rotateSpeed;
  }
  StepSound(step);
}

void DragonBallistaNew::StopMoveSound() { Stop(_moveSound); }

void DragonBallistaNew::ShootArrow() {
  // A loaded bolt does not prove that the player still has an arrow, since the count is kept
  // outside the ballista.
  if (!_readyToShoot || !PlayerHasArrows()) return;
  StartRoutine(Shot(), "ShootArrow");
}

engine::Routine DragonBallistaNew::Shot() {
  // Tested again in case two starts are pending before either has run; the second then leaves
  // without spending an arrow.
  if (!_readyToShoot) co_return;
  // While this holds, OnTriggerEnter and BoltReturned leave the loading to the end of the reload
  // in OnFrame.
  _shotCycle = true;
  SetCanShoot(false);
  _readyToShoot = false;
  Trigger("Shoot");
  core::PlayerStateController::I(world()).AddArrows(-1);
  co_await engine::Wait(kLaunchDelay);
  Play(_shootSound);
  if (auto* bolt = _curArrow.Get()) bolt->Fly();
  _curArrow.Reset();
  co_await engine::Wait(kReloadDelay);
  _curReloadTime = 0;
  SetFill(0);
  _isReloading = true;
  ShowReloadBar(true);
  Trigger("Reload");
  Play(_loadSound);
}

void DragonBallistaNew::OnFrame() {
  if (!_isReloading) return;
  const float dt = float(world().Clock().deltaTime);
  // The pause before the reload is part of _reloadTime: 3 s less 1 s leaves 2 s for the bar, so
  // 0.5 s into it the fill is 0.25. With _reloadTime at 1 this is 0, the test below fails at once
  // and the division is not reached.
  const float loadTime = _reloadTime - float(kReloadDelay);
  if (_curReloadTime + dt < loadTime) {
    _curReloadTime += dt;
    SetFill(_curReloadTime / loadTime);
    return;
  }
  Stop(_loadSound);
  SetFill(1);
  _isReloading = false;
  // Cleared even when no bolt can be loaded now, so that BoltReturned is free to load one later.
  _shotCycle = false;
  ShowReloadBar(false);
  auto& log = world().GetLog();
  const bool hasArrows = PlayerHasArrows();
  log.Info("reload1");
  log.Info(std::string("hasArrows: ") + (hasArrows ? "True" : "False"));
  if (hasArrows) {
    log.Info("reload2");
    ArrowAppear();
  }
  SetCanShoot(true);
}

void DragonBallistaNew::TakeControlOfBallista() {
  core::screens::SetBool(world(), core::screens::kMainUIContext, "IsEnabled", false);
  core::screens::SetBool(world(), core::screens::kBallistaUIContext, "IsEnabled", true);
  // The overlay comes with the logic scene, after this ballista's first
  // frame: it is told the shot's state whenever it is taken up.
  SetCanShoot(!_shotCycle);
  core::PlayerStateController::I(world()).AddArrows(0);
}

// Switches the screens and nothing else: a running shot or reload goes on, since neither Shot nor
// OnFrame asks who is in control.
void DragonBallistaNew::ReleaseControlOfBallista() {
  core::screens::SetBool(world(), core::screens::kBallistaUIContext, "IsEnabled", false);
  core::screens::SetBool(world(), core::screens::kMainUIContext, "IsEnabled", true);
}

}  // namespace defence

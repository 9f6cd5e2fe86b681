// The hero's death and respawn.

#include "battle/partners.h"
#include "core/bus/message_bus.h"
#include "core/flow/main_game_controller.h"
#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "core/flow/universal_methods.h"
#include "core/markers/scene_markers.h"
#include "core/sound/audio_manager.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "hero/character_controller.h"

namespace hero {

namespace {
constexpr double kDefeatDelay = 2;  // seconds from the fall to the defeat window
constexpr double kFadeDelay = 2;    // seconds from a death by the vitals to the fade
constexpr int kHeroFellDefeat = 1;  // the defeat window's case
}  // namespace

void CharacterController::Die() {
  StopJump();
  // Killed on a ladder he lets go of it, and lies below like one killed in the air.
  if (IsClimbing()) climbing_.LetGo();
  if (Mode() == engine::MoverMode::Falling) SetMode(engine::MoverMode::None);
  if (auto* c = capsule_.Get()) c->SetTrigger(true);
  StopMoving();
  // Killed in the air, he lies on the ground below, not where he was hit.
  if (auto* ground = core::UniversalMethods::I(world())) {
    const engine::Vec3 p = ground->FindPointOnTerrain(transform());
    if (p != engine::Vec3(0)) {
      transform().SetPosition(p);
      world().System<engine::Physics>().SyncTransforms();
    }
  }
  // The mover and the controller are this one component: off, nothing moves or reads input.
  SetEnabled(false);
  core::screens::SetBool(world(), core::screens::kMainUIContext, "IsEnabled", false);
  if (auto* audio = core::AudioManager::I(world())) audio->DeathSound();
  SetDeathState();
  StopRoutine(defeat_);
  defeat_ = StartRoutine(OpenDefeatUI(), "OpenDefeatUI");
}

engine::Routine CharacterController::OpenDefeatUI() {
  // From this moment the last enemy's fall no longer wins the battle.
  core::MainGameController::Of(world()).CanWin = false;
  co_await engine::Wait(kDefeatDelay);
  if (auto* screen = world().Instance<battle::IDefeatScreen>()) screen->OpenDefeat(kHeroFellDefeat);
}

void CharacterController::RespawnAfterDeath() {
  // Stood up by the replay: the fall's defeat window, if still to come, is not.
  StopRoutine(defeat_);
  SetEnabled(true);
  if (auto* c = capsule_.Get()) c->SetTrigger(false);
  // A hero killed in the air was taken out of the mover's modes.
  if (Mode() == engine::MoverMode::None) SetMode(engine::MoverMode::Walking);
  Respawn();
  SetFullHp();
}

void CharacterController::Respawn() {
  auto& vitals = core::PlayerHealthController::Of(world());
  vitals.AddHealth(float(vitals.MaxHealth()));
  vitals.AddEnergy(float(vitals.MaxEnergy()), false);
  // Still on a ladder (death by the vitals), he would glide back to it from the spawn point.
  LeaveLadderAtOnce();
  if (auto* spawn = core::PlayerSpawnPoint::I(world())) {
    transform().SetPosition(spawn->T().Position());
    StopMoving();
    world().System<engine::Physics>().SyncTransforms();
  }
  SetIdleState();
}

void CharacterController::LeaveLadderAtOnce() {
  if (!IsClimbing()) return;
  climbing_.LetGo();
  SetMode(engine::MoverMode::Walking);
}

void CharacterController::SetFullHp() {
  if (auto* d = _defender.Get()) d->SetFullHP();
}

void CharacterController::Handle(const core::PlayerDiedEvent&) {
  SetDeathState();
  // He stays where he fell: no input moves him from here on (see MovementInput).
  StopMoving();
  StopRoutine(fade_);
  fade_ = StartRoutine(FadeToRespawn(), "FadeToRespawn");
}

engine::Routine CharacterController::FadeToRespawn() {
  co_await engine::Wait(kFadeDelay);
  engine::Handle<CharacterController> self(this);
  core::MessageBus::Of(world()).DispatchCommand(core::StartFadeOutCommand([self] {
    if (auto* hero = self.Get()) hero->Respawn();
  }));
}

}  // namespace hero

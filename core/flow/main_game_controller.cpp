/*
 * Drives the day cycle from peace to preparation to war and back. A timer routine advances
 * GameModeProgress; at 1, OnProgressChanged sets the next mode, and OnGameModeChanged switches the
 * world, starts or stops the timer and, for preparation and war, fades the screen. These steps
 * share _timePassed: the timer counts on from it, so it must be set before RestartTimer.
 * StartModeTime has to run first, since it makes the subscriptions and the teleport's host.
 */
#include "core/flow/main_game_controller.h"

#include <algorithm>
#include <cstdio>

#include "core/bus/message_bus.h"
#include "core/config/game_data.h"
#include "core/flow/mode_changer.h"
#include "core/flow/screen_names.h"
#include "core/flow/screens.h"
#include "core/markers/scene_markers.h"
#include "core/partners.h"
#include "core/saves/saves_manager.h"

namespace core {

CASTLE_COMPONENT(MainGameControllerHost);

namespace {

// Without a ModeChanger in the scene the cycle still runs; the world is just not switched.
void ModeChangerSetMode(engine::World& world, int modeNum) {
  if (auto* changer = world.Instance<ModeChanger>()) changer->SetMode(modeNum);
}

}  // namespace

engine::Routine MainGameControllerHost::TeleportPlayerInTheEndPfFrame() {
  // After the physics step the hero's mover has done its move for the step,
  // so the new pose is not overwritten by a move computed from the old one.
  co_await engine::NextPhysicsStep();
  auto* controller = world().FindObjectOfType<IHeroController>();
  auto* hero = ObjectOf(controller);
  auto* spawn = PlayerSpawnPoint::I(world());
  if (!hero || !spawn) co_return;
  // A ladder taken during the fade would glide him back to it from the start point.
  controller->LeaveLadderAtOnce();
  hero->transform.SetPositionAndRotation(spawn->T().Position(), spawn->T().Rotation());
}

MainGameController::MainGameController(engine::World& world)
    : GameMode(world, core::GameMode::Peace), GameModeProgress(world, 0.0f), world_(world) {
  world_.SetInstance<IGameModeSource>(this);
}

MainGameController::~MainGameController() { world_.ClearInstance<IGameModeSource>(this); }

bool MainGameController::TimerRunning() const { return world_.Routines().IsRunning(_currentRoutine); }

// Each pass counts before it waits: a 60-second mode started from 0 stores 1 on its first pass,
// with progress 1/60, and reaches progress 1 on the 60th pass, after 59 waits.
engine::Routine MainGameController::GameModeTimerRoutine(float modeLengthSeconds) {
  float count = _timePassed;
  while (true) {
    count += 1;
    _timePassed = count;
    // A negative quotient (a negative length) holds the progress at 0.
    const float progress = std::clamp(count / modeLengthSeconds, 0.0f, 1.0f);
    if (auto* saves = SavesManager::I(world_)) saves->SaveProgressTime(_timePassed);
    GameModeProgress.Set(progress);
    co_await engine::Wait(1);
    if (progress >= 1) co_return;
  }
}

void MainGameController::KillTimer() {
  world_.Routines().Stop(_currentRoutine);
  _currentRoutine = {};
}

void MainGameController::RestartTimer(float modeLengthSeconds) {
  KillTimer();
  _currentRoutine = world_.StartGlobalRoutine(GameModeTimerRoutine(modeLengthSeconds), "GameModeTimer");
}

void MainGameController::StartModeTime(int modeNum, float timePassed) {
  if (!host_) {
    auto* object = world_.CreateObject(kHostObjectName);
    host_ = engine::Handle<MainGameControllerHost>(object->AddComponent<MainGameControllerHost>());
  }
  // Subscribing delivers the current mode at once: the world is switched to
  // peace from its first state and a peace timer starts.
  modeReaction_ = GameMode.Subscribe([this](const core::GameMode& mode) { OnGameModeChanged(mode); });
  progressReaction_ = GameModeProgress.Subscribe([this](const float& progress) { OnProgressChanged(progress); });
  // Set after the subscription, whose reaction has just zeroed it. A peace saved at 40 s goes on
  // from 40, and the timer's first pass stores 41; a saved preparation or war starts as
  // preparation from 0.
  _timePassed = modeNum == 0 ? timePassed : 0;
  SetModeStart(modeNum == 0 ? 0 : 1, _timePassed);
}

void MainGameController::SetModeStart(int modeNum, float progressTime) {
  _timePassed = progressTime;
  const auto& settings = GameData::Data(world_).ModeSettings;
  if (modeNum == 1) {
    GameMode.Set(core::GameMode::Preparation);
    // Switches the world without waiting for the poll. When the reaction to the new mode comes,
    // its own SetMode(1) finds preparation in place and changes nothing.
    ModeChangerSetMode(world_, 1);
    RestartTimer(settings.PrepModeLengthSeconds);
  } else {
    GameMode.Set(core::GameMode::Peace);
    RestartTimer(settings.PeaceModeLengthSeconds);
  }
}

void MainGameController::OnProgressChanged(float progress) {
  // The exact comparison works because the timer clamps a full or overrun mode to exactly 1.0f.
  if (progress != 1.0f) return;
  GameModeProgress.Set(0);
  switch (GameMode.Get()) {
    case core::GameMode::Peace: GameMode.Set(core::GameMode::Preparation); break;
    case core::GameMode::Preparation: GameMode.Set(core::GameMode::War); break;
    case core::GameMode::War: GameMode.Set(core::GameMode::Peace); break;
  }
}

void MainGameController::OnGameModeChanged(core::GameMode mode) {
  _timePassed = 0;
  const auto& settings = GameData::Data(world_).ModeSettings;
  switch (mode) {
    case core::GameMode::War: {
      screens::SetBool(world_, screens::kMainUIContext, "IsArmyManagmentButton", false);
      KillTimer();
      auto* tutorial = world_.Instance<ITutorialController>();
      // Done before the switch to war, which sends the war mode on to the captain.
      if (tutorial && tutorial->TutorialActive() && !IsTutorialCompleted(world_)) tutorial->CaptainFromTutorToRegularAI();
      ModeChangerSetMode(world_, 2);
      FadeAndTeleport();
      break;
    }
    case core::GameMode::Preparation:
      screens::SetBool(world_, screens::kMainUIContext, "IsArmyManagmentButton", false);
      ModeChangerSetMode(world_, 1);
      FadeAndTeleport();
      RestartTimer(settings.PrepModeLengthSeconds);
      break;
    case core::GameMode::Peace:
      world_.GetLog().Info("Peace Mode");
      ModeChangerSetMode(world_, 0);
      RestartTimer(settings.PeaceModeLengthSeconds);
      break;
  }
}

void MainGameController::FadeAndTeleport() {
  // The callback holds a handle, not a pointer, so a host destroyed during the fade means no
  // teleport instead of a call on a dead object.
  engine::Handle<MainGameControllerHost> host = host_;
  MessageBus::Of(world_).DispatchCommand(StartFadeOutCommand([host] {
    if (auto* h = host.Get()) h->StartRoutine(h->TeleportPlayerInTheEndPfFrame(), "TeleportPlayerInTheEndPfFrame");
  }));
}

void MainGameController::NextMode() {
  switch (GameMode.Get()) {
    case core::GameMode::Peace:
      // Also drops a full progress that has not been polled yet, which would otherwise move the
      // cycle on a second time.
      GameModeProgress.Set(0);
      KillTimer();
      GameMode.Set(core::GameMode::Preparation);
      // The reaction zeroes this only at the next poll. Without this line a second skip before
      // then would be measured against the seconds of peace and could pass the preparation limit.
      _timePassed = 0;
      break;
    case core::GameMode::Preparation:
      // The timer counts whole seconds from 0 here, so 20 is still refused and 21 is the first
      // value that passes.
      if (_timePassed > kMinPrepareBeforeSkip) {
        GameModeProgress.Set(0);
        KillTimer();
        GameMode.Set(core::GameMode::War);
      }
      break;
    // War has no timer and no skip; it lasts until other code sets a mode.
    case core::GameMode::War: break;
  }
}

void MainGameController::PrintCharacterPosition() {
  auto* hero = ObjectOf(world_.FindObjectOfType<IHeroController>());
  if (!hero) return;
  const auto p = hero->transform.Position();
  char line[96];
  std::snprintf(line, sizeof line, "Char Pos After: (%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  world_.GetLog().Info(line);
}

}  // namespace core

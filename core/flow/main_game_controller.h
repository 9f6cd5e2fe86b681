#pragma once
// The day cycle: the observable game mode (peace, preparation, war) and its
// progress, the 1-second mode timer, the skip rules, and the reaction to every
// change of mode, which switches the world (ModeChanger), fades the screen
// over the bus and puts the hero back at the spawn point.
//
// One per world, created on first use (MainGameController::Of). The timer is
// a routine of the world, so it outlives scene objects; the teleport runs on a
// host component that the cycle's start puts on a plain scene object.
//
// Reactions run from the per-frame poll of the observable values: a mode set
// anywhere (the progress reaching 1, a skip, a victory) is applied to the
// world at the next poll, never inside the call that set it.

#include <functional>

#include "core/bus/message.h"
#include "core/partners.h"
#include "core/state/game_enums.h"
#include "engine/component.h"
#include "engine/observable.h"
#include "engine/world.h"

namespace core {

/// Asks the fade overlay to darken the screen and then run OnFadedOut once.
class StartFadeOutCommand final : public BaseCommand {
 public:
  StartFadeOutCommand() = default;
  explicit StartFadeOutCommand(std::function<void()> onFadedOut) : OnFadedOut(std::move(onFadedOut)) {}
  std::function<void()> OnFadedOut;  ///< Run once the screen is dark.
  std::string_view Tag() const override { return "StartFadeOutCommand"; }
  CASTLE_MESSAGE_FIELDS(OnFadedOut)
};

/// Runs the day cycle's routines that belong to the scene (the teleport).
class MainGameControllerHost final : public engine::Component {
 public:
  /// Waits for the next physics step, then puts the hero on the spawn point.
  engine::Routine TeleportPlayerInTheEndPfFrame();
};

class MainGameController final : public engine::WorldSystem, public IGameModeSource {
 public:
  /// Skipping preparation needs more than this much of it. Seconds.
  static constexpr float kMinPrepareBeforeSkip = 20;
  static constexpr const char* kHostObjectName = "MainGameController";

  explicit MainGameController(engine::World& world);
  ~MainGameController() override;
  static MainGameController& Of(engine::World& world) { return world.System<MainGameController>(); }

  /// The current mode; Peace until the cycle says otherwise.
  engine::PolledValue<core::GameMode> GameMode;
  /// Part of the current mode's length that has passed, 0 to 1.
  engine::PolledValue<float> GameModeProgress;
  /// The running war may still be won; cleared by the defeat routines.
  bool CanWin = true;

  /// Starts the cycle from the saved mode and seconds (once per run).
  void StartModeTime(int modeNum, float timePassed);
  /// Sets the time and the mode (0 peace, else preparation) and starts its timer.
  void SetModeStart(int modeNum, float progressTime);
  /// Skips ahead: peace at any time, preparation after more than 20 s.
  void NextMode();
  void SetPeace() { GameMode.Set(core::GameMode::Peace); }
  void SetPrepare() { GameMode.Set(core::GameMode::Preparation); }
  void SetWar() { GameMode.Set(core::GameMode::War); }
  /// The debug line "Char Pos After: " and the hero's position.
  void PrintCharacterPosition();

  /// Seconds spent in the current mode, as the timer counted them.
  float TimePassed() const { return _timePassed; }
  /// A mode timer runs (never in war).
  bool TimerRunning() const;
  /// The scene object running the teleport; null before the cycle starts.
  MainGameControllerHost* Host() const { return host_.Get(); }

  engine::PolledValue<core::GameMode>& GameModeValue() override { return GameMode; }

 private:
  engine::Routine GameModeTimerRoutine(float modeLengthSeconds);
  void RestartTimer(float modeLengthSeconds);
  void KillTimer();
  void OnGameModeChanged(core::GameMode mode);
  void OnProgressChanged(float progress);
  /// The fade over the bus, with the teleport as its end.
  void FadeAndTeleport();

  engine::World& world_;
  engine::RoutineHandle _currentRoutine;
  float _timePassed = 0;
  engine::Handle<MainGameControllerHost> host_;
  engine::Subscription modeReaction_, progressReaction_;
};

}  // namespace core

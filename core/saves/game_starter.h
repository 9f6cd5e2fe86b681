#pragma once
// From the start screen to the game, and the short intro that opens every
// preparation with its notices. Also the developer flag.
//
// Scene components, each the world's single instance while it lives.

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/world.h"

namespace core {

class GameStarter final : public engine::Component {
 public:
  // Seconds of the intro's steps and of the notices' delay.
  static constexpr double kIntroDelay = 2;
  static constexpr double kIntroCameraTime = 3;
  static constexpr double kIntroTextTime = 4;
  static constexpr double kIntroCloseButtonTime = 5;
  static constexpr double kNoticeDelay = 10;
  /// Tip terms run "Tip1" to "Tip4".
  static constexpr int kTipCount = 4;

  engine::Handle<engine::GameObject> _startCamera;             ///< The start screen's camera.
  engine::Handle<engine::GameObject> _mainCamera;              ///< The game's camera.
  engine::Handle<engine::GameObject> _prepareModeStartCamera;  ///< The intro's camera.

  static void Fields(engine::FieldList<GameStarter>& f) {
    f("_startCamera", &GameStarter::_startCamera)("_mainCamera", &GameStarter::_mainCamera)(
        "_prepareModeStartCamera", &GameStarter::_prepareModeStartCamera);
  }

  static GameStarter* I(const engine::World& world) { return world.Instance<GameStarter>(); }
  void OnCreated() override;
  void OnDestroyed() override;

  /// Cameras, the start window closed, the HUD on, level locks, the mode banner.
  void StartGame();
  /// Starts the preparation intro; an intro still running is stopped first.
  void StartPrepareModeCamera();
  /// Ends the intro at once (the intro window's close button).
  void SkipCutScene();
  /// The tip notice, 10 s from now.
  void ShowTipAtPeaceMode();

  bool IntroRunning() const { return IsRoutineRunning(intro_); }

 private:
  engine::Routine Intro();
  engine::Routine SavingNotice();
  engine::Routine TipNotice();
  /// The mode banner's announcement, or the tutorial's second step during the tutorial.
  void AfterIntro(bool savingNotice);
  bool TutorialDone() const;

  engine::RoutineHandle intro_;
};

/// Unlocks developer controls (the HUD's next-mode button, free currency).
class DeveloperTestingMode final : public engine::Component {
 public:
  bool DevTestingMode = false;
  static void Fields(engine::FieldList<DeveloperTestingMode>& f) { f("DevTestingMode", &DeveloperTestingMode::DevTestingMode); }
  static DeveloperTestingMode* I(const engine::World& world) { return world.Instance<DeveloperTestingMode>(); }
  void OnCreated() override { world().SetInstance<DeveloperTestingMode>(this); }
  void OnDestroyed() override { world().ClearInstance<DeveloperTestingMode>(this); }
};

}  // namespace core

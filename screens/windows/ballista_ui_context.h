#pragma once
// The manned ballista's overlay, shown instead of the HUD while the hero
// mans it: four direction buttons that turn the ballista while held, the
// shoot button and the arrows the player carries. It only forwards presses;
// aiming limits, sounds, reloading and the arrows are the ballista's.
//
// A held button turns the ballista once a frame from the press on, the
// first step at the press itself, so a tap turns it one step. One hold runs
// at a time: a new press ends the hold before it, and hiding the overlay
// (the release, the sweep of a mode switch) ends any hold.

#include "core/flow/screen_names.h"
#include "defence/partners.h"
#include "engine/handle.h"
#include "screens/window_context.h"

namespace defence {
class DragonBallistaNew;
}

namespace screens {

class BallistaUIContext final : public BaseWindowContext, public defence::IBallistaOverlay {
 public:
  static constexpr const char* kClassName = core::screens::kBallistaUIContext;
  /// The directions of MoveButtonPressedStart.
  static constexpr int kUp = 1;
  static constexpr int kDown = 2;
  static constexpr int kLeft = 3;
  static constexpr int kRight = 4;

  explicit BallistaUIContext(engine::World& world);
  ~BallistaUIContext() override;

  static BallistaUIContext* I(const engine::World& world) { return world.Instance<BallistaUIContext>(); }

  /// Written by the ballista: loaded and ready to shoot.
  engine::Bound<bool> CanShoot{*this, "CanShoot"};
  engine::Bound<int> CurrentArrowText{*this, "CurrentArrowText"};
  /// Nothing writes it; it stays false.
  engine::Bound<bool> IsMovingLeft{*this, "IsMovingLeft"};

  /// The ballista the hero last came to.
  void SetCurrentBallista(defence::DragonBallistaNew* ballista) override;
  defence::DragonBallistaNew* CurrentBallista() const;

  void MoveUpCommand();
  void MoveDownCommand();
  void MoveLeftCommand();
  void MoveRightCommand();
  /// A direction button went down: the hold of that direction (kUp..kRight;
  /// any other number turns nothing), ending the hold before it.
  void MoveButtonPressedStart(int num);
  /// The button came up: the turning sound stops and the hold ends.
  void MoveButtonPressedFinish();
  void StopMoveSound();
  void ShootCommand();
  /// The overlay's leave button: hands the screen back to the HUD.
  void ReleaseControlOfBallista();

  /// A hold turns the ballista now.
  bool Holding() const { return IsRunning(hold_); }

 protected:
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  engine::Routine Hold(int num);
  void Step(int num);
  void EndHold();

  engine::Handle<defence::DragonBallistaNew> current_;
  engine::RoutineHandle hold_;
};

}  // namespace screens

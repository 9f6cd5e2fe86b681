// The manned ballista's overlay in the default town: the hero walks up to
// the ballista on the wall walk, the HUD's button hands the screen to the
// overlay, and the overlay turns the ballista while a button is held (a step
// at the press, then one a frame), one step for a tap, one hold at a time,
// fires while arrows last and shows the arrow count at once; the sweep of a
// mode switch hides it, ends a hold, and the button opens it again.

#include <gtest/gtest.h>

#include "core/flow/mode_changer.h"
#include "core/state/player_state_controller.h"
#include "defence/ballista/dragon_ballista_new.h"
#include "engine/presentation/audio.h"
#include "hero/character_controller.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/ballista_ui_context.h"
#include "war_fixtures.h"

namespace {

using defence::DragonBallistaNew;
using screens::BallistaUIContext;

class BallistaOverlay : public wartest::WarWorld {
 protected:
  void SetUp() override {
    // The ballista loads its first bolt on its first frame when there are arrows.
    LoadTown([](engine::World& w) {
      auto& state = core::PlayerStateController::I(w);
      state.AddArrows(3 - state.GetArrows());
    });
    Settle();
    hud = screens::MainUIContext::I(world);
    overlay = BallistaUIContext::I(world);
    ballista = world.Find("Ballistas/MannedBallista")->GetComponent<DragonBallistaNew>();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(ballista, nullptr);
    hud->IsEnabled = true;
  }

  /// The hero on the wall walk beside the ballista, then the HUD's button pressed.
  void Man() {
    const engine::Vec3 at = ballista->transform().Position();
    hero::CharacterController::Ref(world)->transform().SetPosition({at.x, at.y, 0.4f});
    world.RunFrames(3);
    ASSERT_TRUE(hud->IsBallistaBtn.Get()) << "the hero stands in the ballista's zone";
    hud->Invoke("TakeControlOfBallista");
    ASSERT_TRUE(overlay->IsEnabled.Get());
    ASSERT_FALSE(hud->IsEnabled.Get());
    ASSERT_EQ(overlay->CurrentBallista(), ballista);
  }
  void Press(int num) { overlay->Invoke("MoveButtonPressedStart", num); }
  void Release() { overlay->Invoke("MoveButtonPressedFinish"); }
  int Arrows() { return core::PlayerStateController::I(world).GetArrows(); }
  float Step() const { return ballista->_rotateSpeed; }
  bool Turning() const { return ballista->_moveSound->IsPlaying(); }

  screens::MainUIContext* hud = nullptr;
  BallistaUIContext* overlay = nullptr;
  DragonBallistaNew* ballista = nullptr;
};

TEST_F(BallistaOverlay, AHeldButtonTurnsEveryFrameUntilReleasedOrAtTheLimit) {
  Man();
  const float start = ballista->Elevation();
  Press(BallistaUIContext::kUp);
  EXPECT_NEAR(ballista->Elevation(), start + Step(), 1e-3f) << "the first step at the press";
  world.RunFrames(10);
  EXPECT_NEAR(ballista->Elevation(), start + 11 * Step(), 1e-3f) << "then one a frame";
  EXPECT_TRUE(Turning());
  EXPECT_TRUE(overlay->Holding());

  Release();
  EXPECT_FALSE(Turning()) << "the turning sound stops on release";
  EXPECT_FALSE(overlay->Holding());
  const float released = ballista->Elevation();
  world.RunFrames(10);
  EXPECT_FLOAT_EQ(ballista->Elevation(), released);

  // Held long enough, it stops at its upper limit and falls silent there, still held.
  Press(BallistaUIContext::kUp);
  const int frames = int((DragonBallistaNew::kMaxElevation - released) / Step()) + 5;
  world.RunFrames(frames);
  EXPECT_GE(ballista->Elevation(), DragonBallistaNew::kMaxElevation);
  EXPECT_LT(ballista->Elevation(), DragonBallistaNew::kMaxElevation + Step());
  EXPECT_FALSE(Turning());
  const float top = ballista->Elevation();
  world.RunFrames(5);
  EXPECT_FLOAT_EQ(ballista->Elevation(), top);
  Release();
}

struct TapCase {
  int num;
  float up, right;  ///< Steps of elevation and of turn.
};

TEST_F(BallistaOverlay, ATapTurnsOneStepAndEachDirectionCommandOne) {
  Man();
  // The first steps from the rest position: every direction has room.
  const TapCase cases[] = {{1, 1, 0}, {2, -1, 0}, {3, 0, -1}, {4, 0, 1}, {0, 0, 0}, {5, 0, 0}, {-1, 0, 0}};
  for (const TapCase& c : cases) {
    const float up = ballista->Elevation(), right = ballista->Turn();
    Press(c.num);
    Release();  // in the same frame
    world.RunFrames(5);
    EXPECT_NEAR(ballista->Elevation() - up, c.up * Step(), 1e-3f) << "tap " << c.num;
    EXPECT_NEAR(ballista->Turn() - right, c.right * Step(), 1e-3f) << "tap " << c.num;
    EXPECT_FALSE(Turning()) << "tap " << c.num;
  }
  const std::pair<const char*, TapCase> commands[] = {{"MoveUpCommand", {0, 1, 0}},
                                                      {"MoveDownCommand", {0, -1, 0}},
                                                      {"MoveLeftCommand", {0, 0, -1}},
                                                      {"MoveRightCommand", {0, 0, 1}}};
  for (const auto& [command, c] : commands) {
    const float up = ballista->Elevation(), right = ballista->Turn();
    overlay->Invoke(command);
    world.RunFrames(3);
    EXPECT_NEAR(ballista->Elevation() - up, c.up * Step(), 1e-3f) << command;
    EXPECT_NEAR(ballista->Turn() - right, c.right * Step(), 1e-3f) << command;
  }
}

TEST_F(BallistaOverlay, ASecondHoldEndsTheFirstAndOneReleaseEndsBoth) {
  Man();
  const float up = ballista->Elevation(), right = ballista->Turn();
  Press(BallistaUIContext::kUp);
  world.RunFrames(3);
  const float raised = ballista->Elevation();
  EXPECT_NEAR(raised, up + 4 * Step(), 1e-3f);

  // Another finger on the right button while up is still held.
  Press(BallistaUIContext::kRight);
  world.RunFrames(5);
  EXPECT_FLOAT_EQ(ballista->Elevation(), raised) << "the first hold no longer turns";
  EXPECT_NEAR(ballista->Turn(), right + 6 * Step(), 1e-3f);

  Release();
  EXPECT_FALSE(overlay->Holding());
  EXPECT_FALSE(Turning());
  const float turned = ballista->Turn();
  world.RunFrames(10);
  EXPECT_FLOAT_EQ(ballista->Elevation(), raised);
  EXPECT_FLOAT_EQ(ballista->Turn(), turned) << "nothing left turning after the release";
}

TEST_F(BallistaOverlay, ItFiresWhileArrowsLastAndShowsTheCountAtOnce) {
  ASSERT_TRUE(ballista->ReadyToShoot());
  overlay->CurrentArrowText = -1;
  Man();
  EXPECT_EQ(overlay->CurrentArrowText.Get(), 3) << "taking control shows the arrows";
  EXPECT_TRUE(overlay->CanShoot.Get());

  for (int left = 2; left >= 0; --left) {
    ASSERT_TRUE(RunUntil([&] { return ballista->ReadyToShoot(); }, 8)) << left;
    overlay->Invoke("ShootCommand");
    EXPECT_EQ(Arrows(), left);
    EXPECT_EQ(overlay->CurrentArrowText.Get(), left) << "the count follows the shot at once";
    EXPECT_FALSE(overlay->CanShoot.Get());
    overlay->Invoke("ShootCommand");  // loading: nothing
    EXPECT_EQ(Arrows(), left);
  }
  // Out of arrows: the reload ends, the button comes back, a shot spends nothing.
  world.RunSeconds(ballista->_reloadTime + 0.5);
  EXPECT_TRUE(overlay->CanShoot.Get());
  EXPECT_FALSE(ballista->ReadyToShoot());
  overlay->Invoke("ShootCommand");
  EXPECT_EQ(Arrows(), 0);
  EXPECT_EQ(overlay->CurrentArrowText.Get(), 0);

  // Arrows picked up while the overlay is shown show at once.
  core::PlayerStateController::I(world).AddArrows(4);
  EXPECT_EQ(overlay->CurrentArrowText.Get(), 4);

  // The leave button hands the screen back to the HUD.
  overlay->Invoke("ReleaseControlOfBallista");
  EXPECT_FALSE(overlay->IsEnabled.Get());
  EXPECT_TRUE(hud->IsEnabled.Get());
}

TEST_F(BallistaOverlay, TheModeSwitchsSweepHidesItEndingAHoldAndTheButtonOpensItAgain) {
  Man();
  Press(BallistaUIContext::kLeft);
  world.RunFrames(2);
  ASSERT_TRUE(Turning());

  auto* switcher = core::ModeChanger::I(world);
  ASSERT_NE(switcher, nullptr);
  switcher->SetMode(int(core::ModeChanger::Modes::PREPARE));
  EXPECT_FALSE(overlay->IsEnabled.Get());
  EXPECT_TRUE(hud->IsEnabled.Get());
  EXPECT_FALSE(overlay->Holding()) << "a hidden overlay gets no release: the sweep ends the hold";
  EXPECT_FALSE(Turning());
  const float turn = ballista->Turn();
  world.RunSeconds(1);
  EXPECT_FLOAT_EQ(ballista->Turn(), turn);

  // Back at the ballista (the switch brought the hero home), the button opens it again.
  Man();
  Press(BallistaUIContext::kRight);
  Release();
  EXPECT_NEAR(ballista->Turn(), turn + Step(), 1e-3f);
}

}  // namespace

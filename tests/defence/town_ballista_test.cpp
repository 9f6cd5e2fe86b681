// The default town's manned ballista on the wall walk, manned by the hero
// and aimed from its overlay: lowered at a ram in the field, its bolt clears
// the parapet and breaks on the ram.

#include <gtest/gtest.h>

#include "app/play_session.h"
#include "core/saves/saves_manager.h"
#include "core/state/player_state_controller.h"
#include "defence/ballista/dragon_ballista_new.h"
#include "engine/world.h"
#include "hero/character_controller.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/ballista_ui_context.h"
#include "war/siege/new_battle_ram_ai.h"
#include "temp_dir.h"
#include "war_fixtures.h"

namespace {

using defence::DragonBallistaNew;

class TownBallista : public wartest::WarWorld {};

TEST_F(TownBallista, ALoweredBoltClearsTheParapetAndHitsARamInTheField) {
  // Three bolts before the first frame, when the ballista loads one.
  LoadTown([](engine::World& w) {
    auto& state = core::PlayerStateController::I(w);
    state.AddArrows(3 - state.GetArrows());
  });
  world.RunFrames(1);
  auto& state = core::PlayerStateController::I(world);
  auto* ballista = world.Find("Ballistas/MannedBallista")->GetComponent<DragonBallistaNew>();
  ASSERT_TRUE(ballista->ReadyToShoot());
  // The hero walks up to it and takes control from the HUD.
  const engine::Vec3 at = ballista->transform().Position();
  hero::CharacterController::Ref(world)->transform().SetPosition({at.x, at.y, 0.4f});
  world.RunFrames(3);
  auto* hud = screens::MainUIContext::I(world);
  auto* overlay = screens::BallistaUIContext::I(world);
  ASSERT_TRUE(hud && overlay);
  hud->Invoke("TakeControlOfBallista");
  ASSERT_TRUE(overlay->IsEnabled.Get());

  engine::GameObject* ramObject = world.Instantiate("BattleRam1", {-7, 0, -22});
  auto* ram = ramObject->GetComponent<war::NewBattleRamAI>();
  world.RunFrames(2);
  const int full = ram->CurHP();

  // Lower the bow until the loaded bolt points at the ram's middle.
  const engine::Vec3 target = ramObject->transform.Position() + engine::Vec3(0, 1.1f, 0);
  auto aim = [&] {
    const auto& t = ballista->CurrentArrow()->transform();
    return glm::dot(t.Forward(), glm::normalize(target - t.Position()));
  };
  for (int i = 0; i < 200 && ballista->Elevation() > DragonBallistaNew::kMinElevation; ++i) {
    const float before = aim();
    overlay->Invoke("MoveDownCommand");
    if (aim() < before) {
      overlay->Invoke("MoveUpCommand");
      break;
    }
  }
  EXPECT_LT(ballista->Elevation(), -5.0f);
  defence::BlackArrowNew* bolt = ballista->CurrentArrow();
  overlay->Invoke("ShootCommand");
  world.RunSeconds(1);
  EXPECT_LT(ram->CurHP(), full) << "the ram took the bolt";
  EXPECT_GE(full - ram->CurHP(), bolt->_minDamage);
  EXPECT_LT(full - ram->CurHP(), bolt->_maxDamage);
  EXPECT_EQ(state.GetArrows(), 2);
  EXPECT_EQ(overlay->CurrentArrowText.Get(), 2);
}

}  // namespace

namespace {

/// Frames until the ballista has a bolt loaded (at most 3 s).
bool RunUntilReady(engine::World& world, const DragonBallistaNew& ballista) {
  return world.RunUntil([&] { return ballista.ReadyToShoot(); }, 3);
}

// The game as a player starts it: the overlay comes with the logic scene, a
// frame after the ballista's first frame. Taken up from the HUD, it still
// knows the loaded ballista can shoot, and the shot goes.
TEST(BallistaThroughTheRealStart, TheOverlayTakenUpFromTheHudCanShootTheFirstBolt) {
  testing_support::TempDir dir;
  app::SessionOptions options;
  options.world = testing_support::TestOptions(dir, true);
  options.clock = app::DeviceClock::Reproducible;
  options.onWorld = [](engine::World& w) { core::SavesManager::StoreTutorialCompleted(w.Prefs()); };
  options.bus.emplace();
  options.bus->log.folder = dir.Path();
  app::PlaySession session(options);
  // Three bolts in store before the town loads: the ballista loads one on its first frame.
  {
    auto& state = core::PlayerStateController::I(session.World());
    state.AddArrows(3 - state.GetArrows());
  }
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  engine::World& world = session.World();
  auto& state = core::PlayerStateController::I(world);
  world.RunSeconds(0.5);
  auto* ballista = world.Find("Ballistas/MannedBallista")->GetComponent<DragonBallistaNew>();
  ASSERT_NE(ballista, nullptr);
  ASSERT_TRUE(RunUntilReady(world, *ballista));
  const engine::Vec3 at = ballista->transform().Position();
  hero::CharacterController::Ref(world)->transform().SetPosition({at.x, at.y, 0.4f});
  world.RunFrames(3);
  auto* hud = screens::MainUIContext::I(world);
  auto* overlay = screens::BallistaUIContext::I(world);
  ASSERT_TRUE(hud && overlay);
  hud->Invoke("TakeControlOfBallista");
  ASSERT_TRUE(overlay->IsEnabled.Get());
  EXPECT_TRUE(overlay->CanShoot.Get());
  const int before = state.GetArrows();
  overlay->Invoke("ShootCommand");
  world.RunFrames(2);
  EXPECT_EQ(state.GetArrows(), before - 1) << "the first bolt is shot";
}

}  // namespace

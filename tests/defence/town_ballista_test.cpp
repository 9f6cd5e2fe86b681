// The default town's manned ballista on the wall walk, manned by the hero
// and aimed from its overlay: lowered at a ram in the field, its bolt clears
// the parapet and breaks on the ram.

#include <gtest/gtest.h>

#include "core/state/player_state_controller.h"
#include "defence/ballista/dragon_ballista_new.h"
#include "engine/world.h"
#include "hero/character_controller.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/ballista_ui_context.h"
#include "war/siege/new_battle_ram_ai.h"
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

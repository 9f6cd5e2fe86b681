#pragma once
// The default town loaded for a war, headless: its wave spawner and the world
// mode switch at hand and, for the tests that fight, the heroes respawned.

#include <gtest/gtest.h>

#include <vector>

#include "core/flow/mode_changer.h"
#include "core/partners.h"
#include "engine/handle.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/waves/new_wave_spawner.h"
#include "war_fixtures.h"

namespace wartest {

class TownWar : public WarWorld {
 protected:
  /// Loads the town and finds the spawner and the switch; with `heroes` the
  /// heroes are respawned and the first frame runs. Call it under
  /// ASSERT_NO_FATAL_FAILURE: a town without them ends the test.
  void LoadWarTown(bool heroes) {
    LoadTown();
    spawner = world.Instance<war::NewWaveSpawner>();
    switcher = core::ModeChanger::I(world);
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(switcher, nullptr);
    if (!heroes) return;
    auto* controller = world.FindObjectOfType<core::IHeroesController>();
    ASSERT_NE(controller, nullptr);
    controller->RespawnHeroes();
    Settle();
  }
  /// The spawned units the test keeps, still there and alive.
  std::vector<war::NewOrcAI*> Living() { return wartest::Living(units); }

  war::NewWaveSpawner* spawner = nullptr;
  core::ModeChanger* switcher = nullptr;
  std::vector<engine::Handle<war::NewOrcAI>> units;
};

}  // namespace wartest

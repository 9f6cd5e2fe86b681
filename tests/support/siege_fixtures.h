#pragma once
// The siege test field: a wall 5 m high along z = 0 (its outer face at
// z = -2), the stop line at z = -3.5, the army's front line at z = -20. A
// wave is called there and led to the wall with its ladders, rams and towers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/navigation/navigation.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/waves/new_wave_spawner.h"
#include "war_fixtures.h"

namespace wartest {

class SiegeField : public WarWorld {
 protected:
  static constexpr float kWallFace = -2;   ///< The wall's outer face. Metres.
  static constexpr float kWalkHeight = 5;  ///< The wall walk. Metres.

  void SetUp() override {
    world.LoadScene("WarTestLadders");
    spawner = world.Instance<war::NewWaveSpawner>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_TRUE(world.System<engine::Navigation>().HasMesh());
    spawned_ = spawner->unitSpawned.Subscribe([this](war::NewOrcAI& u) { units.emplace_back(&u); });
    Settle();
  }
  /// Calls a wave and waits until its foot units stand in formation.
  void Gather(int goblins, int orcs, int ladders, int rams = 0, int towers = 0) {
    // The default pace: engines and carriers leave the portal 3 paces apart and do not crowd its mouth.
    spawner->_enemyArmySpawnTime = 40;
    spawner->SpawnOrcsWave(goblins, orcs, ladders, 0, rams, towers, 0);
    ASSERT_TRUE(RunUntil([&] {
      if (int(units.size()) != goblins + orcs + ladders) return false;
      for (auto& h : units)
        if (!h || h->GetOrderState() != war::NewOrcAI::OrderState::STAND_WAIT_GATHER_WAVE) return false;
      return true;
    }, 90)) << "the wave stands in formation" << Report();
  }
  std::string Report() {
    std::string r;
    for (auto& h : units)
      if (h)
        r += "\n" + h->gameObject().Name() + " order " + std::to_string(int(h->GetOrderState())) + " at z " +
             std::to_string(h->transform().Position().z) + " x " + std::to_string(h->transform().Position().x) + " to " +
             std::to_string(h->GatherPlace()->position.x) + "," + std::to_string(h->GatherPlace()->position.z);
    return r;
  }
  /// The foot units (carriers too) in one attack state.
  std::vector<war::NewOrcAI*> InState(int state) {
    std::vector<war::NewOrcAI*> out;
    for (auto* u : Living(units))
      if (u->GetAttackState() == state) out.push_back(u);
    return out;
  }

  war::NewWaveSpawner* spawner = nullptr;
  std::vector<engine::Handle<war::NewOrcAI>> units;

 private:
  engine::Subscription spawned_;
};

}  // namespace wartest

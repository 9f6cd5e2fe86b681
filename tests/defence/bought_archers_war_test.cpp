// Archers bought for the wall in peace, as a player buys them: trained,
// placed at the barracks and walked up to their places, then a war in which
// the field empties and fills again.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/battle_zones.h"
#include "core/flow/main_game_controller.h"
#include "defence/archer/archer_targets.h"
#include "town_army_fixture.h"
#include "war/foot_soldiers/new_orc_ai.h"

namespace {

using core::UnitLocation;
using core::UnitType;
using defence::NewArcherAI;

class BoughtArchers : public armytest::TownArmy {
 protected:
  /// A wave goblin standing where it is put, on the field before the wall.
  war::NewOrcAI* Goblin(const engine::Vec3& at) {
    auto* u = W().Instantiate("Goblin1", at)->GetComponent<war::NewOrcAI>();
    auto place = std::make_shared<war::EnemyPlace>();
    place->position = at;
    u->InitValues(at, at, place, at, at, nullptr);
    return u;
  }
  std::vector<engine::Handle<war::NewOrcAI>> Group(float z) {
    std::vector<engine::Handle<war::NewOrcAI>> out;
    for (float x : {-3.0f, 0.0f, 3.0f}) out.emplace_back(Goblin({x, 0, z}));
    return out;
  }
  static bool AllGone(const std::vector<engine::Handle<war::NewOrcAI>>& group) {
    for (const auto& g : group)
      if (g && !g->Record()->IsDead()) return false;
    return true;
  }
};

TEST_F(BoughtArchers, ShootAgainWhenTheFieldFillsAgainAfterItEmptied) {
  Peace();
  Player().AddCoins(1000, true);
  constexpr std::size_t kArchers = 4;
  for (std::size_t i = 0; i < kArchers; ++i)
    Bus().DispatchCommand(defence::CreateUnitRequestCommand(UnitType::Archer, UnitLocation::Wall));
  Run(0.5);
  SkipDeviceTime(3600);
  ASSERT_TRUE(RunUntil([&] { return UnitsOfType(UnitType::Archer).size() == kArchers; }, 2));
  std::vector<NewArcherAI*> archers;
  for (auto* u : UnitsOfType(UnitType::Archer)) archers.push_back(dynamic_cast<NewArcherAI*>(u));
  ASSERT_TRUE(RunUntil(
      [&] {
        for (auto* a : archers)
          if (!a->MyDefendPlace() || !a->MyDefendPlace()->onPlace) return false;
        return true;
      },
      90))
      << "they walk up onto the wall to their places";

  // The war, held open without a wave of its own.
  core::MainGameController::Of(W()).CanWin = false;
  core::ModeChanger::I(W())->SetMode(2);
  Run(1);
  const auto first = Group(-9);
  ASSERT_TRUE(RunUntil([&] { return AllGone(first); }, 60)) << "the archers shoot down the first group";
  auto* field = W().Instance<battle::BeforeWallArchersArea>();
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->battleActive);
  // The field stays empty for a while: every archer searches and waits.
  Run(8);
  std::vector<int> shots;
  for (auto* a : archers) shots.push_back(a->ArrowsShot());

  const auto second = Group(-10);
  ASSERT_TRUE(RunUntil(
      [&] {
        for (std::size_t i = 0; i < archers.size(); ++i)
          if (archers[i]->ArrowsShot() <= shots[i]) return false;
        return true;
      },
      15))
      << "every archer takes up the second group";
  EXPECT_TRUE(RunUntil([&] { return AllGone(second); }, 60));
  for (auto* a : archers) EXPECT_EQ(a->BattleState(), defence::kArcherShootingFromWall);
}

}  // namespace

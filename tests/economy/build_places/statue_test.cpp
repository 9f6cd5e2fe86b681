// The town's statue and its build bricks: the day's bricks laid out in the
// brick areas at peace and removed at preparation; a brick the hero touches
// flies to the statue, whatever the frame length, and is counted toward the
// next stage, the count kept across a restart; a chest's brick pops, lands,
// and counts without lowering the day's allowance; until it is counted it
// stays owed, paid once at the next start.

#include <gtest/gtest.h>

#include <string>

#include "economy/build_places/build_brick.h"
#include "economy/build_places/build_upgrade_system.h"
#include "economy/chests/chest_new.h"
#include "economy/chests/chests_manager.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/presentation/render.h"
#include "restartable_town.h"
#include "scripted_draws.h"

namespace {

using economy::BuildBrick;
using economy::BuildUpgradeSystem;
using engine::Vec3;

class TownStatue : public testing_support::RestartableTown {
 protected:
  BuildUpgradeSystem* Statue() { return world->FindObjectOfType<BuildUpgradeSystem>(); }
  std::string Label() { return Statue()->_neededBricksText->Text(); }
  int ShownStage() {
    int shown = 0;
    for (int k = 0; k < 5; ++k)
      if (Statue()->_statueStatesObjects[std::size_t(k)]->ActiveSelf()) shown = shown ? -1 : k + 1;
    return shown;
  }
  /// A brick made beside the hero's spot at (6, 0, 30), picked up by him there.
  void PickUpBrick(float flySpeed = 3) {
    Put({6, 0, 30}, 0.1);
    auto* o = world->Instantiate("BuildBrick", Vec3(6, 0.25f, 34));
    auto* brick = o->GetComponent<BuildBrick>();
    brick->Init(*Statue());
    brick->_flySpeed = flySpeed;
    const int bricks = Count<BuildBrick>();
    Put({6, 0, 34}, 0.1);
    // A fast brick may have arrived and gone already.
    EXPECT_TRUE(Count<BuildBrick>() < bricks || brick->_isCollected);
    Put({6, 0, 30}, 0);
  }
  /// Until the brick arrived, at most `seconds`.
  void Fly(double seconds = 30) {
    const int before = Count<BuildBrick>();
    for (double t = 0; t < seconds && Count<BuildBrick>() == before; t += 0.1) world->RunSeconds(0.1);
  }
  /// Opens the first one-time chest with beans and one brick and waits for the brick to be out.
  BuildBrick* ThrowABrick() {
    auto* manager = world->FindObjectOfType<economy::ChestsManager>();
    economy::ChestNew* chest = manager->OneTime()[0];
    EXPECT_EQ(chest->_rarity, economy::ChestNew::Rarity::RARE);
    // Beans (always) and the brick; every other group misses.
    wartest::ScriptedDraws draws({0, 99, 99, 99, 0, 99, 99});
    world->System<economy::ChestDraws>().scripted = draws.Fn();
    Put(chest->transform().Position(), 0.2);
    world->System<economy::ChestDraws>().scripted = nullptr;
    Put({6, 0, 30}, 0.1);
    BuildBrick* thrown = nullptr;
    for (double t = 0; t < 8 && !thrown; t += 0.05) {
      world->RunSeconds(0.05);
      for (auto* b : world->FindObjectsOfType<BuildBrick>())
        if (b->FromChest()) thrown = b;
    }
    return thrown;
  }
  int OwedBricks() {
    int n = 0;
    for (const auto& e : economy::pending_loot::Read(*world))
      for (const auto& p : e.pieces)
        if (p.kind == economy::ChestPiece::Kind::BRICK) n += p.amount;
    return n;
  }
};

TEST_F(TownStatue, EachBrickCountsTowardTheNextStageAndTheLastStageIsDone) {
  struct Case {
    int stage, bricks;
    int stageAfter, bricksAfter, shown;
    const char* label;
  } cases[] = {
      {0, 0, 0, 1, 0, "1/10"},
      {0, 9, 1, 0, 1, "0/20"},   // the tenth brick raises the stage
      {2, 15, 2, 16, 2, "16/30"},
      {4, 49, 5, 0, 5, "Done"},  // the fiftieth completes it
      {5, 0, 5, 0, 5, "Done"},   // a complete statue counts nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stage) + " with " + std::to_string(c.bricks));
    Start([&](engine::Preferences& p) {
      p.DeleteAll();
      p.SetInt(BuildUpgradeSystem::kStatueBuiltState, c.stage);
      p.SetInt(BuildUpgradeSystem::kCurrentBuildBricks, c.bricks);
    });
    PickUpBrick();
    Fly();
    EXPECT_EQ(Statue()->_curStatueState, c.stageAfter);
    EXPECT_EQ(Prefs().GetInt(BuildUpgradeSystem::kStatueBuiltState), c.stageAfter);
    EXPECT_EQ(Prefs().GetInt(BuildUpgradeSystem::kCurrentBuildBricks), c.bricksAfter);
    EXPECT_EQ(Label(), c.label);
    EXPECT_EQ(ShownStage(), c.shown);
    EXPECT_EQ(Count<BuildBrick>(), 2) << "the brick went; the day's two lie in the town";
  }
}

TEST_F(TownStatue, TheCountAndTheStageSurviveARestart) {
  Start([](engine::Preferences& p) {
    p.DeleteAll();
    p.SetInt(BuildUpgradeSystem::kCurrentBuildBricks, 9);
  });
  PickUpBrick();
  Fly();
  PickUpBrick();
  Fly();
  ASSERT_EQ(Label(), "1/20");
  Start();
  EXPECT_EQ(Statue()->_curStatueState, 1);
  EXPECT_EQ(Statue()->_curBuildBricks, 1);
  EXPECT_EQ(Label(), "1/20");
  EXPECT_EQ(ShownStage(), 1);
}

TEST_F(TownStatue, TheDaysBricksLieInTheBrickAreasAtPeaceAndGoAtPreparation) {
  StartNew();
  auto* statue = Statue();
  ASSERT_NE(statue, nullptr);
  ASSERT_EQ(Count<BuildBrick>(), 2) << "a new game's two";
  for (auto* brick : world->FindObjectsOfType<BuildBrick>()) {
    const Vec3 at = brick->transform().Position();
    bool inside = false;
    for (const auto& area : statue->_spawnBricksAreas) {
      const auto b = area->WorldBounds();
      inside = inside || (at.x >= b.min.x && at.x <= b.max.x && at.z >= b.min.z && at.z <= b.max.z);
    }
    EXPECT_TRUE(inside) << at.x << ", " << at.z;
    EXPECT_NEAR(at.y, 0, 1e-3f) << "on the ground";
  }
  // Picking one up lowers the day's allowance.
  auto* first = world->FindObjectsOfType<BuildBrick>()[0];
  Put(first->transform().Position(), 0.1);
  Put({6, 0, 30}, 0);
  Fly();
  EXPECT_EQ(Prefs().GetInt(BuildUpgradeSystem::kSpawnedBricksLeft), 1);
  EXPECT_EQ(Count<BuildBrick>(), 1);
  Start();
  EXPECT_EQ(Count<BuildBrick>(), 1) << "a restart in the same peace lays out what is left";
  Mode(1);
  world->Step();
  EXPECT_EQ(Count<BuildBrick>(), 0) << "preparation removes them";
  const int allowance = Prefs().GetInt(BuildUpgradeSystem::kSpawnedBricksLeft);
  EXPECT_TRUE(allowance == 1 || allowance == 2) << allowance;
  Mode(2);
  Mode(0);
  world->Step();
  EXPECT_EQ(Count<BuildBrick>(), allowance);
}

TEST_F(TownStatue, ABrickArrivesWhateverTheFrameLength) {
  StartNew();
  // 600 m/s: ten metres a frame, past the statue's half-metre in one step.
  PickUpBrick(600);
  world->RunSeconds(0.5);
  EXPECT_EQ(Statue()->_curBuildBricks, 1);
  EXPECT_EQ(Count<BuildBrick>(), 2);
}


TEST_F(TownStatue, AChestsBrickPopsLandsAndCountsWithoutLoweringTheDaysAllowance) {
  StartNew();
  const int allowance = Prefs().GetInt(BuildUpgradeSystem::kSpawnedBricksLeft, 2);
  BuildBrick* thrown = ThrowABrick();
  ASSERT_NE(thrown, nullptr);
  EXPECT_TRUE(thrown->_spawningFromChest);
  EXPECT_FALSE(thrown->GetComponent<engine::Collider>()->Enabled()) << "no pickup in flight";
  world->RunSeconds(4);
  EXPECT_FALSE(thrown->_spawningFromChest) << "landed";
  EXPECT_TRUE(thrown->GetComponent<engine::Collider>()->Enabled());
  Put(thrown->transform().Position(), 0.1);
  Put({6, 0, 30}, 0);
  EXPECT_EQ(OwedBricks(), 1) << "owed until it reaches the statue";
  Fly();
  EXPECT_EQ(Statue()->_curBuildBricks, 1);
  EXPECT_EQ(Prefs().GetInt(BuildUpgradeSystem::kSpawnedBricksLeft, 2), allowance) << "a chest's brick is extra";
  EXPECT_EQ(OwedBricks(), 0) << "struck off as it was counted";
  Start();
  EXPECT_EQ(Statue()->_curBuildBricks, 1) << "counted once";
}

TEST_F(TownStatue, AChestsBrickStoppedBeforeItReachesTheStatueIsCountedOnceAtTheNextStart) {
  StartNew();
  const int allowance = Prefs().GetInt(BuildUpgradeSystem::kSpawnedBricksLeft, 2);
  ASSERT_NE(ThrowABrick(), nullptr);
  world->RunSeconds(4);  // landed, lying there untaken
  EXPECT_EQ(OwedBricks(), 1);
  Start();
  EXPECT_EQ(Statue()->_curBuildBricks, 1) << "paid at the start";
  EXPECT_EQ(OwedBricks(), 0);
  EXPECT_EQ(Prefs().GetInt(BuildUpgradeSystem::kSpawnedBricksLeft, 2), allowance) << "a chest's brick is extra";
  Start();
  EXPECT_EQ(Statue()->_curBuildBricks, 1) << "never twice";
}

}  // namespace

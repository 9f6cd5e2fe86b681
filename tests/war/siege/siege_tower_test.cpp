// Siege towers on the test field: out of the portal by two waypoints to the
// gather place, to the wall at the attack, the bridge down at 0.73 of the
// opening clip, the first climber 3 s later, the ride through the tower onto
// the wall walk; a broken tower and what becomes of its soldiers.

#include <gtest/gtest.h>

#include "battle/enemy_unit.h"
#include "engine/presentation/animator.h"
#include "siege_fixtures.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/siege/new_siege_tower_ai.h"
#include "war/siege/orc_laddar_ai.h"
#include "war/waves/new_wave_spawner.h"

namespace {

using engine::Vec3;
using war::NewOrcAI;
using war::NewSiegeTowerAI;
using AS = NewOrcAI::AttackStates;
using SS = NewOrcAI::SiegeStates;
using TS = NewSiegeTowerAI::OrderState;

// Used as a tolerance: an event is noticed only after the frame it falls in has run, up to 1/60 s
// late.
constexpr double kFrame = 1.0 / 60;

// Towers are kept in the order they spawn, and the tests rely on it: with four of them, indices 0
// and 1 are the first row, 2 and 3 the second.
class SiegeTowers : public wartest::SiegeField {
 protected:
  void SetUp() override {
    SiegeField::SetUp();
    // Subscribed after the base set-up, which provides the spawner, and before a wave is called,
    // so no tower is missed.
    tower_ = spawner->siegeTowerSpawned.Subscribe([this](NewSiegeTowerAI& t) { towers.emplace_back(&t); });
  }
  /// Calls a wave with towers and waits until they too stand at their gather places.
  void GatherWithTowers(int goblins, int towerCount) {
    Gather(goblins, 0, 0, 0, towerCount);
    ASSERT_TRUE(RunUntil([&] {
      // The count comes first because towers spawn over time: the loop below would pass on an
      // empty list, or on the first tower alone.
      if (int(towers.size()) != towerCount) return false;
      for (auto& t : towers)
        if (!t || t->GetOrderState() != TS::STAND_WAIT_GATHER_WAVE) return false;
      return true;
    }, 90)) << "the towers stand at their gather places";
  }
  /// Runs until a tower's bridge is down; the time it came to stand at the wall.
  double UntilOpen(NewSiegeTowerAI* t, double* arrived) {
    // Stays -1 if the tower is never seen standing at the wall, which callers that pass a pointer
    // can check for.
    double at = -1;
    // EXPECT_TRUE and not ASSERT_TRUE, since the fatal form works only in functions that return
    // void.
    EXPECT_TRUE(RunUntil([&] {
      if (at < 0 && t->GetOrderState() == TS::STAND_NEAR_WALL) at = world.Clock().time;
      return t->IsActive();
    }, 90));
    if (arrived) *arrived = at;
    return world.Clock().time;
  }

  std::vector<engine::Handle<NewSiegeTowerAI>> towers;

 private:
  // Declared after the list its handler fills, so it is destroyed first and cannot outlive that
  // list.
  engine::Subscription tower_;
};

TEST_F(SiegeTowers, ATowerReachesTheWallOpensAt073AndItsFirstAttackerComes3sLater) {
  GatherWithTowers(6, 1);
  NewSiegeTowerAI* t = towers[0].Get();
  EXPECT_GT(t->transform().Forward().z, 0.999f) << "waits facing the castle";
  EXPECT_LT(engine::FlatDistance(t->transform().Position(), t->GatherPlace()->position), 0.6f);
  EXPECT_FLOAT_EQ(t->GetAnimator()->Speed(), 0) << "frozen while it waits";
  EXPECT_FLOAT_EQ(t->UnderWallPoint().x, t->GatherPlace()->position.x) << "the wall straight ahead of its place";
  EXPECT_NEAR(t->UnderWallPoint().z, -3.5f + 0.3f, 1e-4);
  EXPECT_TRUE(t->IsFirstRow());

  spawner->LaunchAttack();
  double arrived = -1;
  const double open = UntilOpen(t, &arrived);
  ASSERT_GE(arrived, 0);
  EXPECT_NEAR(t->transform().Position().z, t->UnderWallPoint().z, 0.4f) << "at the wall";
  EXPECT_FLOAT_EQ(t->OpenAnimTime(), 2.0f);
  // With a clip of 2 s the bridge is due 1.46 s after the tower came to a stand.
  EXPECT_NEAR(open - arrived, 0.73 * t->OpenAnimTime(), kFrame + 1e-6) << "the bridge drops at 0.73 of the opening clip";
  EXPECT_EQ(t->GetAnimator()->LastTrigger(), "IsOpen");
  EXPECT_GT(t->GetAnimator()->Speed(), 0) << "its animation runs again";
  EXPECT_TRUE(t->_particleHitWall->ActiveSelf());
  EXPECT_FALSE(t->Agent()->IsActiveAndEnabled());

  // The first climber 3 s after the bridge, not when the tower arrived.
  NewOrcAI* climber = nullptr;
  // The limit of 4 s leaves a second to spare over the expected 3, so a late climber fails the
  // exact check below and not this wait.
  ASSERT_TRUE(RunUntil([&] {
    auto going = InState(AS::kToSiegeTower);
    if (!going.empty()) climber = going[0];
    return climber != nullptr;
  }, 4));
  EXPECT_NEAR(world.Clock().time - open, 3, kFrame + 1e-6);
  EXPECT_TRUE(war::IsListed(t->enemiesGoingToSiegeTower, &climber->gameObject()));
  EXPECT_EQ(climber->MySiegeTower(), t);
  // Taken before the climb, because the radius is later compared with 1.8 times this value.
  const float sphere = climber->DetectColliderRadius();

  // Up the ramp for 2 s while it fades out, 4 s inside, then on the upper floor above the entry point.
  double in = -1, floor = -1, top = -1;
  Vec3 floorAt{0};
  ASSERT_TRUE(RunUntil([&] {
    const int s = climber->GetAttackState();
    const double now = world.Clock().time;
    // The -1 marks a state not seen yet, so each time is that of the first frame in the state and
    // later frames do not overwrite it.
    if (s == SS::kIntoTower && in < 0) {
      in = now;
      EXPECT_TRUE(war::IsListed(t->enemiesInsideSiegeTower, &climber->gameObject()));
      // A soldier moves from one list to the other as it enters. This matters when the tower
      // breaks, as the list decides whether it is lost or vanishes.
      EXPECT_FALSE(war::IsListed(t->enemiesGoingToSiegeTower, &climber->gameObject()));
      EXPECT_TRUE(climber->IsInsideSiegeTower());
    }
    if (s == SS::kOnTowerFloor && floor < 0) {
      floor = now;
      // Noted in this very frame, since the climber soon leaves the floor for the wall walk.
      floorAt = climber->transform().Position();
    }
    if (s == AS::kTowardsPrincess && top < 0) top = now;
    return top >= 0;
  }, 40));
  // Two frames of tolerance, because both the entry and the arrival on the floor may be noticed a
  // frame late.
  EXPECT_NEAR(floor - in, 2 + climber->_timeInSiegeTower, 2 * kFrame + 1e-6);
  // The entry lies one unit behind the tower, on the side away from the wall, and the floor offset
  // is measured from there.
  const Vec3 entry = t->transform().Position() - Vec3(0, 0, 1);
  EXPECT_NEAR(floorAt.y, climber->_towerFloorOffset.y, 0.05f);
  EXPECT_NEAR(floorAt.z, entry.z + climber->_towerFloorOffset.z, 0.35f);
  // Just a lower bound of 3.1 s: the way from the floor to the walk may take longer.
  EXPECT_GE(top - floor, 2.6 + 0.5);
  EXPECT_NEAR(climber->transform().Position().y, kWalkHeight, 0.05f) << "jumped onto the wall walk";
  EXPECT_GT(climber->transform().Position().z, kWallFace);
  EXPECT_FALSE(war::IsListed(t->enemiesInsideSiegeTower, &climber->gameObject())) << "it left the tower";
  EXPECT_TRUE(climber->Agent()->IsActiveAndEnabled());
  // The ramp faded the climber out, so full alpha shows that it was made visible again.
  EXPECT_NEAR(climber->Alpha(), 1, 1e-3);
  EXPECT_FLOAT_EQ(climber->DetectColliderRadius(), sphere * 1.8f) << "its sphere grew with the step onto the wall";
}

TEST_F(SiegeTowers, ABrokenTowerTakesItsPassengersLosesItsWalkersAndBreaksOnce) {
  GatherWithTowers(8, 1);
  NewSiegeTowerAI* t = towers[0].Get();
  spawner->LaunchAttack();
  // The arrival time is of no use here, hence the null pointer.
  UntilOpen(t, nullptr);
  // Let one soldier go in and the next set off.
  ASSERT_TRUE(RunUntil([&] { return !t->enemiesInsideSiegeTower.empty() && !t->enemiesGoingToSiegeTower.empty(); }, 30));
  NewOrcAI* inside = t->enemiesInsideSiegeTower[0]->GetComponent<NewOrcAI>();
  // The last entry is the soldier that set off most recently, still on its way when the tower
  // breaks.
  NewOrcAI* walker = t->enemiesGoingToSiegeTower.back()->GetComponent<NewOrcAI>();
  // The raw pointer must not be used once the soldier is gone. The handle then tests false.
  engine::Handle<NewOrcAI> insideHandle(inside);
  const std::size_t alive = spawner->AllEnemiesAlive().size();
  const int kills = world.Prefs().GetInt("GoblinsKilledNum", 0);

  // One point of health is left, so the bar must shrink to 1 / _maxHP along y while x stays at 1.
  t->GetDamage(t->CurHP() - 1);
  EXPECT_EQ(t->CurHP(), 1);
  EXPECT_NEAR(t->_healthBar->transform.LocalScale().y, 1.0f / float(t->_maxHP), 1e-5);
  EXPECT_FLOAT_EQ(t->_healthBar->transform.LocalScale().x, 1);
  // This blow takes the last point and breaks the tower. The next one finds a wreck, and the
  // counter and the experience below must show a single break.
  t->GetDamage(5);
  t->GetDamage(5);  // the wreck takes no more
  EXPECT_TRUE(t->IsBroken());
  EXPECT_EQ(world.Prefs().GetInt("SiegeTowerDestroyedNum", 0), 1);
  EXPECT_FLOAT_EQ(xp.Total(), float(t->_xpPoints)) << "paid once";
  EXPECT_FALSE(t->IsTimerRunning("CallToTower"));
  EXPECT_FALSE(t->IsActive());
  EXPECT_EQ(walker->GetAttackState(), AS::kLostItsWay);
  // Just one unit fewer: the walker has lost its way but still belongs to the wave.
  EXPECT_EQ(spawner->AllEnemiesAlive().size(), alive - 1) << "the passenger leaves the wave at once";
  // The passenger is off the list at once, but its object is gone only after a step.
  world.Step();
  EXPECT_FALSE(insideHandle) << "and vanishes";
  EXPECT_EQ(world.Prefs().GetInt("GoblinsKilledNum", 0), kills) << "no kill is counted";
  engine::Handle<NewSiegeTowerAI> wreck(t);
  world.RunSeconds(2.1);
  EXPECT_FALSE(wreck) << "gone 2 s after the break";
  // Checked again after the wreck is removed, as the removal must not count the tower a second
  // time.
  EXPECT_EQ(world.Prefs().GetInt("SiegeTowerDestroyedNum", 0), 1);
}

TEST_F(SiegeTowers, WithFourTowersTheSecondRowWaitsUntilAFirstRowTowerOfItsSideFalls) {
  GatherWithTowers(6, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(towers[std::size_t(i)]->IsFirstRow(), i < 2);
  spawner->LaunchAttack();
  ASSERT_TRUE(RunUntil([&] {
    return towers[2]->GetOrderState() == TS::GO_TO_FIRST_POS && towers[3]->GetOrderState() == TS::GO_TO_FIRST_POS;
  }, 20)) << "the second row drives to its first positions";
  EXPECT_EQ(towers[0]->GetOrderState(), TS::GO_TO_WALL);
  EXPECT_EQ(towers[1]->GetOrderState(), TS::GO_TO_WALL);
  NewSiegeTowerAI* fallen = towers[0].Get();
  // Read before the blow, while the tower still stands.
  const auto side = fallen->GetTowerSide();
  fallen->GetDamage(100000);
  for (int i = 2; i < 4; ++i) {
    NewSiegeTowerAI* t = towers[std::size_t(i)].Get();
    // No step runs between the blow and this check: the fall itself gives the order to the tower
    // behind, and the other second-row tower keeps waiting.
    EXPECT_EQ(t->GetOrderState(), t->GetTowerSide() == side ? TS::GO_TO_WALL : TS::GO_TO_FIRST_POS) << "tower " << i;
  }
  // A second-row tower's fall sends nobody.
  NewSiegeTowerAI* other = towers[3]->GetTowerSide() == side ? towers[2].Get() : towers[3].Get();
  // This is the second-row tower still waiting behind a standing one. Its fall must leave that
  // first-row tower on its way.
  other->GetDamage(100000);
  EXPECT_EQ(towers[1]->GetOrderState(), TS::GO_TO_WALL);
}

TEST_F(SiegeTowers, TheAttackSendsTowersByTheirRowNotByHowManyStillStand) {
  GatherWithTowers(6, 4);
  // A first-row tower falls before the attack: the second-row tower of its side is called to the wall.
  NewSiegeTowerAI* fallen = towers[1].Get();
  // The rest depends on this pairing: 3 stands behind 1, and 2 on the other side behind 0.
  ASSERT_EQ(towers[3]->GetTowerSide(), fallen->GetTowerSide());
  ASSERT_NE(towers[2]->GetTowerSide(), fallen->GetTowerSide());
  fallen->GetDamage(100000);
  // The replacement is called even though the attack has not begun.
  ASSERT_EQ(towers[3]->GetOrderState(), TS::GO_TO_WALL);
  spawner->LaunchAttack();
  ASSERT_TRUE(RunUntil([&] { return towers[0]->GetOrderState() == TS::GO_TO_WALL; }, 30));
  // 3.7 s in all: three gaps of 1.2 s between orders and a small margin.
  world.RunSeconds(3 * 1.2 + 0.1);  // every order given
  auto toWall = [](const NewSiegeTowerAI* t) {
    // A tower may already have arrived by now, so standing at the wall counts as having been sent
    // there.
    return t->GetOrderState() == TS::GO_TO_WALL || t->GetOrderState() == TS::STAND_NEAR_WALL;
  };
  EXPECT_TRUE(toWall(towers[0].Get())) << "the standing first-row tower goes to the wall";
  // One first-row tower is gone, so an attack that filled the front by the number still standing
  // would send this one too.
  EXPECT_EQ(towers[2]->GetOrderState(), TS::GO_TO_FIRST_POS) << "the second row waits while its side's first tower stands";
  EXPECT_TRUE(toWall(towers[3].Get())) << "the tower called for the fallen one keeps going";
}

TEST_F(SiegeTowers, TheLastUnitsVanishingWithTheirTowerEndTheWave) {
  std::vector<int> endings;
  auto ended = spawner->waveEnded.Subscribe([&](int n) { endings.push_back(n); });
  // With a single goblin, the passenger is the whole wave once it is inside.
  GatherWithTowers(1, 1);
  NewSiegeTowerAI* t = towers[0].Get();
  spawner->LaunchAttack();
  UntilOpen(t, nullptr);
  ASSERT_TRUE(RunUntil([&] { return !t->enemiesInsideSiegeTower.empty(); }, 30));
  EXPECT_TRUE(endings.empty());
  t->DestroySelf();
  EXPECT_EQ(LogCount("Siege Tower Destroyed"), 1);
  // The ending arrives within DestroySelf() itself, without a step in between.
  EXPECT_EQ(endings.size(), 1u) << "the wave ends with its last unit";
  EXPECT_TRUE(spawner->AllEnemiesAlive().empty());
}

}  // namespace

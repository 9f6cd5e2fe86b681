// The army's tally: free places per post and type, and the calls that reach
// every living unit.

#include <gtest/gtest.h>

#include "core/saves/saves_manager.h"
#include "defence/population/new_population_controller.h"
#include "engine/world.h"
#include "temp_dir.h"

namespace {

using defence::NewPopulationController;

// Plays a soldier or archer on the controller's lists. It only records what reaches it, so a test
// can tell which units a whole-army call touched and which order number they got.
class UnitStandIn : public engine::Component, public defence::IPopulationUnit {
 public:
  bool dead = false;
  int celebrated = 0;
  std::vector<int> orders;
  bool IsDead() const override { return dead; }
  void StartCelebrating() override { ++celebrated; }
  void SetOrderState(int order) override { orders.push_back(order); }
};

class PopulationTest : public ::testing::Test {
 protected:
  PopulationTest() : world(testing_support::TestOptions(dir, true)) {
    pop = world.CreateObject("Population")->AddComponent<NewPopulationController>();
  }
  // The flag picks the list the unit is registered on, as well as its object's name. The
  // conditional is used just for its side effect, so exactly one of the two Add calls runs.
  UnitStandIn* Unit(bool archer) {
    auto* u = world.CreateObject(archer ? "Archer" : "Soldier")->AddComponent<UnitStandIn>();
    archer ? pop->AddArcher(*u) : pop->AddSoldier(*u);
    return u;
  }

  // Must stay declared above the world: members are built in declaration order and the constructor
  // passes dir to the world's options. Destruction runs in reverse, so the directory also outlives
  // the world.
  testing_support::TempDir dir;
  engine::World world;
  NewPopulationController* pop = nullptr;
};

struct EmptyPlacesCase {
  const char* name;
  int place, unitType;
  std::vector<std::tuple<int, int, int>> counts;  ///< place, type, count
  int expected;
};

class EmptyPlaces : public PopulationTest, public ::testing::WithParamInterface<EmptyPlacesCase> {};

// The limits are five different numbers, so an answer taken from the wrong limit shows up. Patrol
// and rest are not set here because their limits do not come from these fields.
TEST_P(EmptyPlaces, ReportsLimitMinusTheUnitsThatShareIt) {
  pop->_soldiersOnWallLimit = 6;
  pop->_archersOnWallLimit = 8;
  pop->_soldiersBeforeGateLimit = 4;
  pop->_archersBeforeGateLimit = 3;
  pop->_soldiersGuardingGateLimit = 5;
  // Counter hands out a pointer to the live counter itself, so a case sets up its post without
  // creating units.
  for (auto [place, type, n] : GetParam().counts) *pop->Counter(place, type) = n;
  EXPECT_EQ(pop->GetEmptyPlacesNumber(GetParam().place, GetParam().unitType), GetParam().expected);
}

// Types are 0 swordsman, 1 archer, 2 knight. On the wall 6 - 4 - 2 leaves 0 melee places, while
// archers still have 8 - 0 = 8. At rest all three types draw on one limit: 99 - 5 - 3 - 2 = 89. An
// overfull guard gives 5 - 4 - 3 = -2, since the result is not clamped at zero.
INSTANTIATE_TEST_SUITE_P(
    Table, EmptyPlaces,
    ::testing::Values(
        EmptyPlacesCase{"KnightsFillMeleePlacesForSwordsmen", 0, 0, {{0, 0, 4}, {0, 2, 2}}, 0},
        EmptyPlacesCase{"KnightsFillMeleePlacesForKnights", 0, 2, {{0, 0, 4}, {0, 2, 2}}, 0},
        EmptyPlacesCase{"ShooterPlacesStayFreeForArchers", 0, 1, {{0, 0, 4}, {0, 2, 2}}, 8},
        EmptyPlacesCase{"ArchersDoNotTakeMeleePlaces", 1, 0, {{1, 1, 3}, {1, 0, 1}}, 3},
        EmptyPlacesCase{"ArchersOnTheDefenceLine", 1, 1, {{1, 1, 3}}, 0},
        EmptyPlacesCase{"GuardHasNoArcherPlaces", 2, 1, {}, 0},
        EmptyPlacesCase{"EmptyPatrolTakesTwoSwordsmen", 3, 0, {}, 2},
        EmptyPlacesCase{"EmptyPatrolTakesTwoKnights", 3, 2, {}, 2},
        EmptyPlacesCase{"EmptyPatrolTakesNoArchers", 3, 1, {}, 0},
        EmptyPlacesCase{"RestSharesOneLimitForSwordsmen", 4, 0, {{4, 0, 5}, {4, 1, 3}, {4, 2, 2}}, 89},
        EmptyPlacesCase{"RestSharesOneLimitForArchers", 4, 1, {{4, 0, 5}, {4, 1, 3}, {4, 2, 2}}, 89},
        EmptyPlacesCase{"AnOverfullPostIsNegative", 2, 0, {{2, 0, 4}, {2, 2, 3}}, -2},
        EmptyPlacesCase{"AnUnknownPostHasNone", 5, 0, {}, 0},
        EmptyPlacesCase{"AnUnknownTypeHasNone", 0, 3, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The wall has no places until a manager sets its limit, but patrol (2) and rest (99) have theirs
// from the start.
TEST_F(PopulationTest, LimitsBeforeAnyManagerAreThoseOfTheSceneObject) {
  EXPECT_EQ(pop->GetLimit(0, 0), 0);
  EXPECT_EQ(pop->GetLimit(3, 2), 2);
  EXPECT_EQ(pop->GetLimit(4, 1), 99);
  EXPECT_EQ(pop->GetEmptyPlacesNumber(0, 1), 0);
}

TEST_F(PopulationTest, ResetZeroesEveryCounterAndKeepsTheLimits) {
  pop->_soldiersOnWallLimit = 6;
  // Fills the 15 counters with the distinct values 1 to 15, so reading a wrong cell cannot pass:
  // patrol (3) and archer (1) give 1 + 3 * 3 + 1 = 11.
  for (int p = 0; p < 5; ++p)
    for (int t = 0; t < 3; ++t) *pop->Counter(p, t) = 1 + p * 3 + t;
  EXPECT_EQ(pop->LiveCount(core::UnitLocation::Patrol, core::UnitType::Archer), 11);
  pop->ResetAllValues();
  for (int p = 0; p < 5; ++p)
    for (int t = 0; t < 3; ++t) EXPECT_EQ(*pop->Counter(p, t), 0);
  EXPECT_EQ(pop->_soldiersOnWallLimit, 6);
}

TEST_F(PopulationTest, WholeArmyCallsSkipTheDeadAndDropTheGone) {
  auto* a = Unit(false);
  auto* dead = Unit(false);
  auto* gone = Unit(true);
  auto* archer = Unit(true);
  dead->dead = true;
  // One archer is destroyed while still registered, and the frame run before the calls lets the
  // destruction finish. The later count of 1 shows its entry was dropped.
  world.Destroy(&gone->gameObject());
  world.RunFrames(1);

  pop->SendEverybodyToRest();
  EXPECT_EQ(a->orders, std::vector<int>{4});
  EXPECT_TRUE(dead->orders.empty());
  EXPECT_EQ(archer->orders, std::vector<int>{4});
  EXPECT_EQ(pop->ArchersCount(), 1u);
  EXPECT_EQ(pop->SoldiersCount(), 2u);  // the dead one stays until it leaves by itself

  pop->StartCelebrating();
  EXPECT_EQ(a->celebrated, 1);
  EXPECT_EQ(dead->celebrated, 0);
  EXPECT_EQ(archer->celebrated, 1);
}

// Both lists end up empty, yet the dead unit's object survives: it is forgotten, not destroyed.
// The tally is separate from the lists and keeps its 2.
TEST_F(PopulationTest, DestroyArmyRemovesTheLivingAndKeepsTheCounters) {
  auto* a = Unit(false);
  auto* dead = Unit(false);
  auto* archer = Unit(true);
  dead->dead = true;
  *pop->Counter(0, 0) = 2;
  // Handles are taken before the army goes, because the raw pointers may dangle afterwards; a
  // handle to a destroyed unit gives null.
  engine::Handle<UnitStandIn> ha(a), hd(dead), hr(archer);
  pop->DestroyArmy();
  world.RunFrames(1);
  EXPECT_EQ(ha.Get(), nullptr);
  EXPECT_EQ(hr.Get(), nullptr);
  EXPECT_NE(hd.Get(), nullptr);
  EXPECT_EQ(pop->SoldiersCount(), 0u);
  EXPECT_EQ(pop->ArchersCount(), 0u);
  EXPECT_EQ(*pop->Counter(0, 0), 2);
}

TEST_F(PopulationTest, RemovingFromSavingsLowersTheSavedCounterOfAKnownPostOnly) {
  auto* saves = world.CreateObject("Saves")->AddComponent<core::SavesManager>();
  saves->SaveArmyCounter(core::UnitLocation::Guard, core::UnitType::Knight, 3);
  // Post 2 is the guard, so 3 saved knights become 2. Posts 7 and -1 match nothing and must leave
  // the saved number alone.
  pop->RemoveKnightFromSavings(2);
  pop->RemoveKnightFromSavings(7);
  pop->RemoveKnightFromSavings(-1);
  EXPECT_EQ(saves->GetGuardKnights(), 2);
}

}  // namespace

// The rebuild of the saved army at the start of play: post after post, one
// second apart, through the barracks' placement, with the saved counters
// kept right in peace and in preparation.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "army_fixtures.h"
#include "core/flow/army_start_spawner.h"
#include "core/flow/universal_methods.h"
#include "core/saves/saves_manager.h"
#include "defence/population/new_population_controller.h"

namespace {

using core::UnitLocation;
using core::UnitType;

// The run takes the folder and the address of the clock in its constructor, so both are declared
// before it. Nothing is stored by the fixture, yet the tests find 3 archers on the wall and 2
// swordsmen at the castle: those are the counts of a fresh save.
class ArmyStartSpawnerTest : public ::testing::Test {
 protected:
  ArmyStartSpawnerTest() : run(dir, &now) {
    auto& w = run.world;
    auto* ground = w.CreateObject("Ground");
    ground->SetLayer(8);
    // The box is 1 high and centred at -0.5, which puts its top at height 0. Units placed from the
    // area at height 2 are expected to end up there.
    ground->transform.SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->size = {200, 1, 200};
    w.CreateObject("UniversalMethods")->AddComponent<core::UniversalMethods>();
    saves = w.CreateObject("Saves")->AddComponent<core::SavesManager>();
    population = w.CreateObject("Population")->AddComponent<defence::NewPopulationController>();
    auto* area = w.CreateObject("SpawnArea");
    area->transform.SetPosition({10, 2, 20});
    auto* box = area->AddComponent<engine::BoxCollider>();
    // Centred on (10, 2, 20), this spans x from 8 to 12 and z from 17 to 23, the limits the first
    // test checks.
    box->size = {4, 1, 6};
    box->isTrigger = true;
    spawner = w.CreateObject("ArmyStartSpawner")->AddComponent<core::ArmyStartSpawner>();
    spawner->_spawnArea = engine::Handle<engine::BoxCollider>(box);
    w.RunFrames(1);
  }
  /// Units ordered to a post in peace are counted there again, as the post managers do.
  void PostManagersCountInPeace() {
    run.barracks.onPlace = [this](UnitType t, UnitLocation p) {
      ++*population->Counter(int(p), int(t));
      if (run.mode.mode == core::WorldModes::PIECE) saves->SaveArmyCounter(p, t, 1);
    };
  }
  int Saved(UnitLocation p, UnitType t) { return saves->GetArmyCounter(p, t); }

  testing_support::TempDir dir;
  engine::WallTicks now = armytest::kMorning;
  armytest::ArmyRun run;
  core::SavesManager* saves = nullptr;
  defence::NewPopulationController* population = nullptr;
  core::ArmyStartSpawner* spawner = nullptr;
};

// The posts follow in the order wall, castle, guard, patrol, rest. The patrol has no units but
// still takes its second, so the rest comes at 4 and not at 3. Within the rest the swordsmen
// precede the archer although the archer was saved first.
TEST_F(ArmyStartSpawnerTest, RebuildsPostAfterPostOneSecondApartAndKeepsTheCountersInPeace) {
  run.BarracksComesUp();
  PostManagersCountInPeace();
  saves->SaveArmyCounter(UnitLocation::Guard, UnitType::Knight, 1);
  saves->SaveArmyCounter(UnitLocation::Rest, UnitType::Archer, 1);
  saves->SaveArmyCounter(UnitLocation::Rest, UnitType::Swordsmen, 2);
  *population->Counter(0, 1) = 7;  // left over from a lost battle

  // The 7 set in the live counter must be gone at the end: the count of 3 expected below would be
  // 10 if the rebuild added to it.
  const double t0 = run.world.Clock().time;
  spawner->SpawnArmy();
  // This is checked before any frame runs, so the wall must be filled inside the call itself and
  // not by the first timer.
  ASSERT_EQ(run.barracks.placed.size(), 3u);  // the wall at once
  EXPECT_EQ(Saved(UnitLocation::Wall, UnitType::Archer), 3);
  run.Run(5);

  struct Want {
    UnitType type;
    UnitLocation post;
    double after;
  };
  const std::vector<Want> want = {
      {UnitType::Archer, UnitLocation::Wall, 0},      {UnitType::Archer, UnitLocation::Wall, 0},
      {UnitType::Archer, UnitLocation::Wall, 0},      {UnitType::Swordsmen, UnitLocation::Castle, 1},
      {UnitType::Swordsmen, UnitLocation::Castle, 1}, {UnitType::Knight, UnitLocation::Guard, 2},
      {UnitType::Swordsmen, UnitLocation::Rest, 4},   {UnitType::Swordsmen, UnitLocation::Rest, 4},
      {UnitType::Archer, UnitLocation::Rest, 4},
  };
  const auto& placed = run.barracks.placed;
  ASSERT_EQ(placed.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(placed[i].type, want[i].type);
    EXPECT_EQ(placed[i].post, want[i].post);
    // The slack is 2.0 / 60, about 0.033 s, because a delay ends on a frame and not at the exact
    // second.
    EXPECT_NEAR(placed[i].time - t0, want[i].after, 2.0 / 60);
    EXPECT_GE(placed[i].point.x, 8 - 1e-4);
    EXPECT_LE(placed[i].point.x, 12 + 1e-4);
    EXPECT_GE(placed[i].point.z, 17 - 1e-4);
    EXPECT_LE(placed[i].point.z, 23 + 1e-4);
    EXPECT_NEAR(placed[i].point.y, 0, 1e-3);  // on the ground
  }
  EXPECT_EQ(population->LiveCount(UnitLocation::Wall, UnitType::Archer), 3);
  EXPECT_EQ(Saved(UnitLocation::Wall, UnitType::Archer), 3);
  EXPECT_EQ(Saved(UnitLocation::Castle, UnitType::Swordsmen), 2);
  EXPECT_EQ(Saved(UnitLocation::Guard, UnitType::Knight), 1);
  EXPECT_EQ(Saved(UnitLocation::Rest, UnitType::Swordsmen), 2);
  EXPECT_EQ(Saved(UnitLocation::Patrol, UnitType::Swordsmen), 0);
}

// In preparation the callback does not count units into the save again. If the rebuild gave the
// counters up as it does in peace, they would drop to 0 and the army would be missing at the next
// start.
TEST_F(ArmyStartSpawnerTest, OutsidePeaceTheSavedCountersAreLeftAsStored) {
  run.BarracksComesUp();
  PostManagersCountInPeace();
  run.mode.mode = core::WorldModes::PREPARE;
  spawner->SpawnArmy();
  EXPECT_EQ(Saved(UnitLocation::Wall, UnitType::Archer), 3);
  run.Run(5);
  // All 5 units, 3 archers and 2 swordsmen, are still placed; the mode affects only how they are
  // counted.
  EXPECT_EQ(run.barracks.placed.size(), 5u);
  EXPECT_EQ(Saved(UnitLocation::Wall, UnitType::Archer), 3);
  EXPECT_EQ(Saved(UnitLocation::Castle, UnitType::Swordsmen), 2);
}

TEST_F(ArmyStartSpawnerTest, InPeaceTheCountersGiveUpOnlyTheUnitsThatWereMade) {
  // The barracks can make fewer units than asked (a template gone missing):
  // what was not made stays saved for the next start.
  struct Case {
    int unitsLeft;
    std::size_t placed;
    int wallArchersPlaced, castleSwordsmenPlaced;
  };
  // With 4 units to give, the wall takes its 3 and the castle gets 1 of 2. With -1 the barracks
  // has no limit and all 5 appear.
  const Case cases[] = {{0, 0, 0, 0}, {4, 4, 3, 1}, {-1, 5, 3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unitsLeft);
    // Each case gets a folder and a world of its own, so it starts from fresh counters. The local
    // names hide those of the fixture, whose world is not used here.
    testing_support::TempDir own;
    armytest::ArmyRun r(own, &now);
    auto& w = r.world;
    auto* saves = w.CreateObject("Saves")->AddComponent<core::SavesManager>();
    auto* population = w.CreateObject("Population")->AddComponent<defence::NewPopulationController>();
    auto* spawner = w.CreateObject("ArmyStartSpawner")->AddComponent<core::ArmyStartSpawner>();
    w.RunFrames(1);
    r.BarracksComesUp();
    r.barracks.unitsLeft = c.unitsLeft;
    // The callback refers to locals of this pass of the loop and may run only while they exist,
    // which holds because the run ends with them.
    r.barracks.onPlace = [&](UnitType t, UnitLocation p) {
      ++*population->Counter(int(p), int(t));
      saves->SaveArmyCounter(p, t, 1);
    };
    spawner->SpawnArmy();
    r.Run(5);
    EXPECT_EQ(r.barracks.placed.size(), c.placed);
    EXPECT_EQ(population->LiveCount(UnitLocation::Wall, UnitType::Archer), c.wallArchersPlaced);
    EXPECT_EQ(population->LiveCount(UnitLocation::Castle, UnitType::Swordsmen), c.castleSwordsmenPlaced);
    EXPECT_EQ(saves->GetArmyCounter(UnitLocation::Wall, UnitType::Archer), 3);
    // In the case of 4 units the castle gives up only the 1 that was made and gets it back: 2 - 1
    // + 1 = 2. Giving up both would leave 1 and lose a swordsman for good.
    EXPECT_EQ(saves->GetArmyCounter(UnitLocation::Castle, UnitType::Swordsmen), 2);
  }
}

// The limit applies to each type at a post by itself: the wall accepts 15 archers and 15 knights
// together. Too large a value falls to the limit, a negative one becomes 0, and a value exactly at
// the limit passes without a warning.
TEST_F(ArmyStartSpawnerTest, DamagedCountersAreBoundedByThePlacesOfTheirPostWithOneWarningEach) {
  run.BarracksComesUp();
  PostManagersCountInPeace();
  // Places of the posts in the game data: wall 15, defence line 10, guard 8, patrol 6, rest 30;
  // the town's own limit of the rest, 99 for the three types together, counts before the data's.
  run.barracks.restPlaces = 99;
  struct Case {
    UnitLocation post;
    UnitType type;
    int stored;
    int made;  // and saved afterwards
    bool warned;
  };
  const Case cases[] = {
      {UnitLocation::Wall, UnitType::Archer, 1000000, 15, true},
      {UnitLocation::Wall, UnitType::Knight, 15, 15, false},
      {UnitLocation::Castle, UnitType::Swordsmen, -5, 0, true},
      {UnitLocation::Guard, UnitType::Knight, std::numeric_limits<int>::max(), 8, true},
      {UnitLocation::Patrol, UnitType::Swordsmen, 6, 6, false},
      {UnitLocation::Patrol, UnitType::Archer, 7, 6, true},
      {UnitLocation::Rest, UnitType::Knight, -1, 0, true},
      {UnitLocation::Rest, UnitType::Archer, 40, 40, false},
      {UnitLocation::Rest, UnitType::Swordsmen, std::numeric_limits<int>::min(), 0, true},
  };
  auto& prefs = run.world.Prefs();
  // The values go straight into the preferences under the key the saves manager uses, because
  // SaveArmyCounter adds to what is stored and could not set them exactly.
  for (const auto& c : cases) prefs.SetInt(saves->KeyOf(core::SavesManager::ArmyCounterWord(c.post, c.type)), c.stored);

  auto made = [&](UnitLocation p, UnitType t) {
    return std::count_if(run.barracks.placed.begin(), run.barracks.placed.end(),
                         [&](const auto& u) { return u.post == p && u.type == t; });
  };
  spawner->SpawnArmy();
  run.Run(5);
  const auto warnings = run.world.GetLog().LinesAt(engine::LogLevel::Warning);
  for (const auto& c : cases) {
    const std::string word = core::SavesManager::ArmyCounterWord(c.post, c.type);
    SCOPED_TRACE(word);
    EXPECT_EQ(made(c.post, c.type), c.made);
    // The corrected number must also reach the save: 1000000 archers on the wall leave 15 there,
    // both made and stored.
    EXPECT_EQ(Saved(c.post, c.type), c.made);
    // The spaces around the counter's word keep it from matching inside a longer one, so the
    // warning text has to set it apart with spaces.
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [&](const std::string& line) { return line.find(" " + word + " ") != std::string::npos; }),
              c.warned ? 1 : 0);
  }
  // Six of the nine cases warn, and the total must match, so no warning may come from a counter
  // outside the table.
  EXPECT_EQ(warnings.size(), std::size_t(std::count_if(std::begin(cases), std::end(cases), [](const Case& c) { return c.warned; })));

  // The replay of a lost wave reads the bounded counters: nothing to warn of.
  run.barracks.placed.clear();
  spawner->SpawnArmy();
  run.Run(5);
  EXPECT_EQ(run.world.GetLog().LinesAt(engine::LogLevel::Warning).size(), warnings.size());
  EXPECT_EQ(made(UnitLocation::Wall, UnitType::Archer), 15);
}

// The barracks is left out on purpose. The rebuild must get through all its posts without it and
// must not give up counters for units that nobody made.
TEST_F(ArmyStartSpawnerTest, WithoutTheBarracksNothingIsPlacedAndTheCountersStay) {
  spawner->SpawnArmy();
  run.Run(5);
  EXPECT_EQ(Saved(UnitLocation::Wall, UnitType::Archer), 3);
  EXPECT_EQ(Saved(UnitLocation::Castle, UnitType::Swordsmen), 2);
}

}  // namespace

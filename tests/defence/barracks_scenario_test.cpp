// The army in the default town, headless: a unit bought at the barracks is
// charged, trains on the device clock, appears at the barracks and walks to
// its post; full posts send units to rest; the window's choice survives a
// placement; the army management moves the right units; a restart rebuilds
// the saved army post by post.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "defence/barracks/general_managment.h"
#include "defence/partners.h"
#include "defence/posts/castle_defence_line_manager.h"
#include "defence/posts/guard_manager.h"
#include "defence/posts/patrol_manager.h"
#include "defence/rest/rest_infrustructure.h"
#include "engine/binding/context.h"
#include "town_army_fixture.h"

namespace {

using core::UnitLocation;
using core::UnitType;
using defence::SoldierBase;
using Order = SoldierBase::OrderState;

// Plays the town through the paths a player uses, purchase commands on the bus, window buttons and
// loading a save, then steps the world until the units have reacted. The tests compare records
// that have to agree: the roster with its training queue, the live count of each post and the
// saved count. Training falls due on the device clock, so a purchase is first given time to enter
// the queue and the clock is then skipped ahead. The restart tests write the preferences, call
// StartGame for a new run and then LoadGame to begin play.
class BarracksScenario : public armytest::TownArmy {};

/// The barracks window's place markers: how many show as taken, each time.
class BarracksWindow : public engine::BindingContext, public defence::IBarracksPlaceMarkers {
 public:
  explicit BarracksWindow(engine::World& w) : BindingContext(w, "BarracksWindowContext") {}
  std::vector<int> filled;
  // Appends instead of overwriting, so a test can tell that a recount arrived at all as well as
  // read the latest number.
  void SetPositionsColors(int filledPositionsNum) override { filled.push_back(filledPositionsNum); }
};

TEST_F(BarracksScenario, AUnitBoughtForTheWallIsChargedQueuedAndWalksFromTheBarracksToTheFirstFreeWallPlace) {
  Peace();
  Player().AddCoins(100, true);
  struct Seen {
    engine::Vec3 at;
    double time;
    std::string rosterId;
  };
  std::vector<Seen> trained;
  // Position, time and id are copied inside the handler, because the unit walks off to its post
  // right after it is trained.
  auto sub = barracks->unitTrained.Subscribe([&](SoldierBase& u, UnitType, UnitLocation) {
    trained.push_back({u.transform().Position(), W().Clock().time, u.rosterId});
  });
  const double bought = W().Clock().time;
  // The purchase goes over the bus, and its effects are read after one step. The 100 coins fall to
  // 75, a price of 25.
  Bus().DispatchCommand(defence::CreateUnitRequestCommand(UnitType::Swordsmen, UnitLocation::Wall));
  W().Step();
  EXPECT_EQ(Coins(), 75) << "the swordsman's price is taken at once";
  ASSERT_EQ(Roster().Data().UnitsInProgress().size(), 1u) << "queued";

  // The clock is not skipped here: the training is waited out so that its length can be measured,
  // and 40 s leaves room beyond the 30.
  ASSERT_TRUE(RunUntil([&] { return !trained.empty(); }, 40));
  EXPECT_NEAR(trained[0].time - bought, 30, 0.4) << "due after its 30 training seconds, found within a pass";
  // The spawn marker need not lie on the ground, so the expected position is the marker projected
  // onto the terrain, the same helper the barracks offers.
  const engine::Vec3 spawn = barracks->FindPointOnTerrain(barracks->_spawnPos->transform);
  EXPECT_LT(engine::Distance(trained[0].at, spawn), 0.1f) << "on the ground under the spawn point (the agent keeps to its mesh)";
  EXPECT_GT(spawn.y, 0.0f);
  ASSERT_EQ(Roster().Data().Units().size(), 1u);
  EXPECT_EQ(trained[0].rosterId, Roster().Data().Units()[0].Id()) << "the unit carries its roster id";
  EXPECT_TRUE(Roster().Data().UnitsInProgress().empty());

  auto units = UnitsOfType(UnitType::Swordsmen);
  ASSERT_EQ(units.size(), 1u);
  SoldierBase* unit = units[0];
  auto* wall = defence::WallManager::I(W());
  ASSERT_NE(wall, nullptr);
  ASSERT_FALSE(wall->wallMeleePositions.empty());
  EXPECT_EQ(unit->CurrentOrder(), Order::STAND_GUARD_ON_WALL);
  EXPECT_EQ(unit->MyDefendPlace(), wall->wallMeleePositions[0]) << "the first free melee place of the wall";
  EXPECT_EQ(Live(UnitLocation::Wall, UnitType::Swordsmen), 1) << "counted when ordered";
  EXPECT_EQ(Saved(UnitLocation::Wall, UnitType::Swordsmen), 1) << "and saved, in peace";
  const engine::Vec3 place = wall->wallMeleePositions[0]->position;
  EXPECT_GT(place.y, 4.5f) << "on the wall walk";
  ASSERT_TRUE(RunUntil([&] { return AtPlace(*unit, place); }, 60)) << "walks up onto the wall to its place";
  // Arriving and being marked as on the place are waited for separately, since the flag may follow
  // the arrival by a few steps.
  EXPECT_TRUE(RunUntil([&] { return wall->wallMeleePositions[0]->onPlace; }, 5));
}

TEST_F(BarracksScenario, ATrainedUnitThatFallsLeavesTheRoster) {
  Peace();
  Player().AddCoins(30, true);
  Bus().DispatchCommand(defence::CreateUnitRequestCommand(UnitType::Archer, UnitLocation::Castle));
  // The order has to be queued before the clock jumps. Skipping first would only move the moment
  // from which the training time is counted, and the archer would still be in training afterwards.
  Run(0.5);
  SkipDeviceTime(3600);
  ASSERT_TRUE(RunUntil([&] { return UnitsOfType(UnitType::Archer).size() == 1; }, 2));
  auto* archer = UnitsOfType(UnitType::Archer)[0];
  ASSERT_EQ(Roster().Data().Units().size(), 1u);
  EXPECT_EQ(archer->rosterId, Roster().Data().Units()[0].Id());
  W().Step();
  // Far more than an archer can have, so one blow kills. The roster entry is then waited for, as
  // it need not go in the same step.
  archer->Record()->GetDamage(100000);
  EXPECT_TRUE(RunUntil([&] { return Roster().Data().Units().size() == 0; }, 10));
}

TEST_F(BarracksScenario, AFullWallSendsTheNextUnitToRestAndTheWindowsChoiceComesBack) {
  Peace();
  auto* wall = defence::WallManager::I(W());
  const std::size_t melee = wall->wallMeleePositions.size();
  ASSERT_GT(melee, 0u);
  // Archer and rest differ from the types and the post trained below, so a placement that left its
  // own choice behind would show at the end.
  barracks->SelectArcher();
  barracks->ToRestButton();
  for (std::size_t i = 0; i < melee; ++i) {
    // Swordsmen and knights alternate because they share the melee places: place 0 goes to a
    // swordsman, place 1 to a knight, and so on in index order.
    auto* u = Train(i % 2 ? UnitType::Knight : UnitType::Swordsmen, UnitLocation::Wall);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->CurrentOrder(), Order::STAND_GUARD_ON_WALL);
    EXPECT_EQ(u->MyDefendPlace(), wall->wallMeleePositions[i]);
  }
  // One unit more than the wall has melee places. Its order falls back to rest, and the wall's
  // count stays at the number of places.
  auto* extra = Train(UnitType::Swordsmen, UnitLocation::Wall);
  ASSERT_NE(extra, nullptr) << "a full post does not stop the placement";
  EXPECT_EQ(extra->CurrentOrder(), Order::REST);
  EXPECT_EQ(Live(UnitLocation::Rest, UnitType::Swordsmen), 1);
  EXPECT_EQ(Live(UnitLocation::Wall, UnitType::Swordsmen) + Live(UnitLocation::Wall, UnitType::Knight), int(melee));

  // A swordsman for the wall while archer and rest are chosen: the choice is back.
  EXPECT_EQ(barracks->CurrentSoldierType(), defence::BarracksManager::SoldierTypes::ARCHER);
  EXPECT_EQ(barracks->CurrentToPosition(), defence::BarracksManager::Positions::REST);
  // The place numbers are results of the last computation, so they are refreshed before being
  // read.
  barracks->SetEmptyPlacesNumberText();
  EXPECT_EQ(barracks->AllPlaces(), 99) << "the next computation is for archers at rest";
  // The swordsman sent to rest uses up one of the 99 although archers are selected: the rest has
  // one limit for the types together, unlike the wall, which keeps melee and shooter places apart.
  EXPECT_EQ(barracks->EmptyPlaces(), 98);
  // The wall's shooter places are still all free for archers.
  barracks->ToWallButton();
  EXPECT_EQ(barracks->EmptyPlaces(), int(wall->wallShootPositions.size()));
}

TEST_F(BarracksScenario, FreePlacesFollowThePostAndTypeAndShowOnThePanel) {
  Peace();
  auto* label = W().CreateObject("FreePlacesLabel")->AddComponent<engine::Text3D>();
  // The barracks writes its count into whatever label this handle names, so a label made here lets
  // the test read the text.
  barracks->_PositionLimitNumberText = engine::Handle<engine::Text3D>(label);
  auto* wall = defence::WallManager::I(W());
  auto* line = defence::CastleDefenceLineManager::I(W());
  auto* guard = defence::GuardManager::I(W());
  ASSERT_NE(line, nullptr);
  ASSERT_NE(guard, nullptr);
  // Has to exist before the first unit is trained, or the recount that follows the unit's order
  // would find no window to tell.
  BarracksWindow window(W());
  Train(UnitType::Knight, UnitLocation::Castle);
  ASSERT_FALSE(window.filled.empty());
  EXPECT_EQ(window.filled.back(), 1) << "the recount after the unit's order marks its place taken";
  Train(UnitType::Archer, UnitLocation::Castle);
  using B = defence::BarracksManager;
  struct Case {
    B::SoldierTypes type;
    B::Positions post;
    int all;
    int empty;
  };
  const int lineMelee = int(line->castleDefLineMeleePositions.size());
  const int lineArchers = int(line->castleDefLineArchersPositions.size());
  const int wallMelee = int(wall->wallMeleePositions.size());
  const int wallShoot = int(wall->wallShootPositions.size());
  const int guards = int(guard->_soldiersPositions.size());
  // The two units trained above explain the castle rows: the knight holds a melee place, which a
  // soldier's count shows too, and the archer holds an archer place. An archer on guard has 0 of
  // 0, because that post offers archers nothing.
  const Case cases[] = {
      {B::SoldierTypes::SOLDIER, B::Positions::WALL, wallMelee, wallMelee},
      {B::SoldierTypes::ARCHER, B::Positions::WALL, wallShoot, wallShoot},
      {B::SoldierTypes::SOLDIER, B::Positions::CASTLE, lineMelee, lineMelee - 1},
      {B::SoldierTypes::ARCHER, B::Positions::CASTLE, lineArchers, lineArchers - 1},
      {B::SoldierTypes::KNIGHT, B::Positions::GUARD, guards, guards},
      {B::SoldierTypes::ARCHER, B::Positions::GUARD, 0, 0},
      {B::SoldierTypes::KNIGHT, B::Positions::PATROL, 2, 2},
      {B::SoldierTypes::ARCHER, B::Positions::REST, 99, 99},
  };
  for (const auto& c : cases) {
    // Both choices go through the buttons, as in the window. The last press, the post, leaves the
    // numbers computed for the pair; between the two presses the new type is still paired with the
    // previous case's post.
    switch (c.type) {
      case B::SoldierTypes::SOLDIER: barracks->SelectSoldier(); break;
      case B::SoldierTypes::ARCHER: barracks->SelectArcher(); break;
      case B::SoldierTypes::KNIGHT: barracks->SelectKnight(); break;
    }
    switch (c.post) {
      case B::Positions::WALL: barracks->ToWallButton(); break;
      case B::Positions::CASTLE: barracks->ToCastleButton(); break;
      case B::Positions::GUARD: barracks->ToGuardButton(); break;
      case B::Positions::PATROL: barracks->ToPatrolButton(); break;
      case B::Positions::REST: barracks->ToRestButton(); break;
    }
    EXPECT_EQ(barracks->AllPlaces(), c.all);
    EXPECT_EQ(barracks->EmptyPlaces(), c.empty);
    // For a knight on patrol this reads "2 / 2 empty", with the free places first.
    EXPECT_EQ(label->Text(), std::to_string(c.empty) + " / " + std::to_string(c.all) + " empty");
    ASSERT_FALSE(window.filled.empty());
    EXPECT_EQ(window.filled.back(), c.all - c.empty) << "the window's markers show the taken places";
  }
  // With no places on the line, the castle rows above could not show one as taken.
  EXPECT_GT(lineMelee, 0);
  EXPECT_GT(lineArchers, 0);
}

TEST_F(BarracksScenario, BuyingWithoutEnoughCoinsChangesNothingAndLogsTheErrorAndItsTrace) {
  Peace();
  Player().AddCoins(50, true);
  const int before = Coins();
  // 50 coins are 25 short of the price, so the order must fail as a whole: no coins taken, no
  // queue entry.
  Bus().DispatchCommand(defence::CreateUnitRequestCommand(UnitType::Knight, UnitLocation::Guard));  // 75 coins
  Run(1);
  EXPECT_EQ(Coins(), before);
  EXPECT_TRUE(Roster().Data().UnitsInProgress().empty());
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Not enough funds to buy unit");
  EXPECT_NE(errors[1].find("at "), std::string::npos) << "the stack trace";
  // An hour is past the training time, so a knight queued in spite of the refusal would turn up
  // now.
  SkipDeviceTime(3600);
  Run(1);
  EXPECT_TRUE(UnitsOfType(UnitType::Knight).empty()) << "nothing was queued";
}

class ArmyManagement : public armytest::TownArmy {
 protected:
  // A failed assertion here keeps the test body from running, so the tests use gm without checking
  // it again.
  void SetUp() override {
    Peace();
    gm = defence::GeneralManagment::I(W());
    ASSERT_NE(gm, nullptr);
  }
  defence::GeneralManagment* gm = nullptr;
};

TEST_F(ArmyManagement, MovesOnlyTheAskedTypeAndThePlusButtonStopsAtTheSmallerLimit) {
  // The order of training matters below: the knights are moved starting from the first one
  // trained.
  std::vector<SoldierBase*> swords = {Train(UnitType::Swordsmen, UnitLocation::Wall), Train(UnitType::Swordsmen, UnitLocation::Wall)};
  std::vector<SoldierBase*> knights = {Train(UnitType::Knight, UnitLocation::Wall), Train(UnitType::Knight, UnitLocation::Wall),
                                       Train(UnitType::Knight, UnitLocation::Wall)};
  EXPECT_EQ(gm->WallPeople(), 5);

  // Source, type and destination together decide the limits, so the three are chosen before the
  // text or the plus button is used.
  gm->FromWallButton();
  gm->SelectKnight();
  gm->ToPatrolButton();
  EXPECT_EQ(gm->EmptyPlacenText, "2 / 2");
  // Five presses against a limit of min(3 knights, 2 free patrol places) = 2; the last three
  // change nothing.
  for (int i = 0; i < 5; ++i) gm->PlusButton();
  EXPECT_EQ(gm->_numberOfSelctdSoldiers, 2) << "3 knights on the wall, but the patrol takes 2";
  gm->SendButton();
  EXPECT_EQ(gm->_numberOfSelctdSoldiers, 0);
  for (auto* s : swords) EXPECT_EQ(s->CurrentOrder(), Order::STAND_GUARD_ON_WALL) << "a swordsman is never moved for a knight";
  // The first two knights go and the third stays, which leaves the wall with 5 - 2 = 3 people.
  EXPECT_EQ(knights[0]->CurrentOrder(), Order::PATROL_CITY);
  EXPECT_EQ(knights[1]->CurrentOrder(), Order::PATROL_CITY);
  EXPECT_EQ(knights[2]->CurrentOrder(), Order::STAND_GUARD_ON_WALL);
  EXPECT_EQ(Live(UnitLocation::Patrol, UnitType::Knight), 2);
  EXPECT_EQ(gm->PartolPeople(), 2);
  EXPECT_EQ(gm->WallPeople(), 3);

  // No archers on the wall: the selection stays at 0.
  gm->SelectArcher();
  gm->ToRestButton();
  gm->PlusButton();
  EXPECT_EQ(gm->_numberOfSelctdSoldiers, 0);
  // At 0 the minus button has to hold too, or the selection would become -1.
  gm->MinusButton();
  EXPECT_EQ(gm->_numberOfSelctdSoldiers, 0);
}

TEST_F(ArmyManagement, SendingMoreThanThereAreSendsWhatItFindsAndStopsQuietly) {
  Train(UnitType::Swordsmen, UnitLocation::Guard);
  Train(UnitType::Swordsmen, UnitLocation::Guard);
  auto* knight = Train(UnitType::Knight, UnitLocation::Guard);
  gm->FromGuardButton();
  gm->SelectSoldier();
  gm->ToRestButton();
  // Written directly, because the plus button would stop at the two swordsmen present. It leaves
  // SendButton with three more to send than it can find.
  gm->_numberOfSelctdSoldiers = 5;
  gm->SendButton();
  EXPECT_EQ(Live(UnitLocation::Guard, UnitType::Swordsmen), 0);
  EXPECT_EQ(Live(UnitLocation::Rest, UnitType::Swordsmen), 2);
  EXPECT_EQ(knight->CurrentOrder(), Order::GUARD_PLACES);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(gm->GuardingGatePeople(), 1);
  EXPECT_EQ(gm->RestPeople(), 2);
}

TEST_F(BarracksScenario, ARestartRebuildsTheSavedArmyPostByPostOneSecondApartAtTheirPosts) {
  // The first run: a new game's start army, then a purchase each for the
  // guard and the patrol, all in peace.
  saves->LoadGame(0);
  // Long enough for the start army to be placed; posts are filled a second apart.
  Run(6);
  Player().AddCoins(200, true);
  Bus().DispatchCommand(defence::CreateUnitRequestCommand(UnitType::Knight, UnitLocation::Guard));
  Bus().DispatchCommand(defence::CreateUnitRequestCommand(UnitType::Swordsmen, UnitLocation::Patrol));
  Run(1);
  SkipDeviceTime(3600);
  Run(1);
  // Three archers, two swordsmen and the two bought units.
  EXPECT_EQ(Units().size(), 7u);
  EXPECT_EQ(Saved(UnitLocation::Wall, UnitType::Archer), 3);
  EXPECT_EQ(Saved(UnitLocation::Castle, UnitType::Swordsmen), 2);
  EXPECT_EQ(Saved(UnitLocation::Guard, UnitType::Knight), 1);
  EXPECT_EQ(Saved(UnitLocation::Patrol, UnitType::Swordsmen), 1);
  // Written out so that the next run starts from this state.
  W().Prefs().Save();
  ASSERT_EQ(Roster().Data().Units().size(), 2u) << "the two bought units; the start army was never bought";
  // The type can serve as the key because the two bought units are of different types.
  std::map<UnitType, std::string> rosterIds;
  for (std::size_t i = 0; i < 2; ++i) rosterIds[Roster().Data().Units()[i].UnitType()] = Roster().Data().Units()[i].Id();

  StartGame();
  std::map<const SoldierBase*, double> born;
  std::vector<std::pair<double, UnitType>> order;
  // Notes the first time a unit is seen. Units that appear in the same step share a time and keep
  // the order in which Units() lists them.
  auto watch = [&] {
    for (auto* u : Units())
      if (!born.count(u)) {
        born[u] = W().Clock().time;
        order.emplace_back(W().Clock().time, TypeOf(*u));
      }
  };
  const double t0 = W().Clock().time;
  saves->LoadGame(0);
  // Looks once before any step, since the first post is expected at time 0 and may be filled
  // within LoadGame itself.
  watch();
  // 360 steps of 1/60 s make 6 s. Looking after every step keeps the error of a birth time within
  // one frame.
  for (int i = 0; i < 6 * 60; ++i) {
    W().Step();
    watch();
  }
  ASSERT_EQ(order.size(), 7u);
  // One post per second: the wall's three archers at 0, the castle's two swordsmen at 1, the
  // guard's knight at 2 and the patrol's swordsman at 3.
  const std::vector<std::pair<double, UnitType>> want = {{0, UnitType::Archer},    {0, UnitType::Archer},
                                                         {0, UnitType::Archer},    {1, UnitType::Swordsmen},
                                                         {1, UnitType::Swordsmen}, {2, UnitType::Knight},
                                                         {3, UnitType::Swordsmen}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(order[i].first - t0, want[i].first, 1.0 / 60 + 1e-6) << "unit " << i;
    EXPECT_EQ(order[i].second, want[i].second) << "unit " << i;
  }
  EXPECT_EQ(Saved(UnitLocation::Wall, UnitType::Archer), 3) << "back at their numbers once ordered";
  EXPECT_EQ(Saved(UnitLocation::Guard, UnitType::Knight), 1);
  EXPECT_EQ(Live(UnitLocation::Castle, UnitType::Swordsmen), 2);
  // Each roster entry is carried again by one rebuilt unit of its type.
  for (const auto& [type, id] : rosterIds) {
    int carriers = 0;
    for (auto* u : Units()) carriers += u->rosterId == id ? 1 : 0;
    EXPECT_EQ(carriers, 1);
    // A saved post holds numbers, not ids, so the id goes to whichever unit of the type comes
    // first. The swordsman was bought for the patrol, yet after the restart a castle swordsman
    // carries its id, as the castle is filled earlier.
    EXPECT_EQ(UnitsOfType(type).front()->rosterId, id) << "the first of its type placed";
  }

  // They go and stand at their posts.
  auto* wall = defence::WallManager::I(W());
  auto* line = defence::CastleDefenceLineManager::I(W());
  ASSERT_TRUE(RunUntil([&] {
    for (auto* u : Units()) {
      const auto& p = u->MyDefendPlace();
      // A patrolling unit keeps moving and has no place to reach. A unit of another order that
      // still lacks a place keeps the wait going.
      if (u->CurrentOrder() == Order::PATROL_CITY) continue;
      if (!p || !AtPlace(*u, p->position)) return false;
    }
    return true;
  }, 90)) << "every unit with a place reaches it";
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(wall->wallShootPositions[i]->empty);
  EXPECT_FALSE(line->castleDefLineMeleePositions[0]->empty);
  EXPECT_FALSE(line->castleDefLineMeleePositions[1]->empty);
}

TEST_F(BarracksScenario, UnitsTrainedWhileTheGameWasClosedTakeTheirPostsAtTheStartAndAreSavedOnce) {
  // A knight for the guard, and a swordsman for the defence line, whose
  // start army the rebuild places again a second after play begins.
  saves->LoadGame(0);
  Run(6);
  Player().AddCoins(100, true);
  Bus().DispatchCommand(defence::CreateUnitRequestCommand(UnitType::Knight, UnitLocation::Guard));
  Bus().DispatchCommand(defence::CreateUnitRequestCommand(UnitType::Swordsmen, UnitLocation::Castle));
  Run(1);
  // Only a second has passed, so both are still in training when the game is closed.
  ASSERT_EQ(Roster().Data().UnitsInProgress().size(), 2u);
  W().Prefs().Save();

  // Closed for an hour; the loading and the start screen take a few seconds
  // before the player presses play.
  SkipDeviceTime(3600);
  StartGame();
  // The two units are already due while the start screen is up, before LoadGame begins the
  // rebuild. This is the order in which a unit could be placed once by its training and again from
  // the saved counts.
  Run(3);
  saves->LoadGame(0);
  Run(6);
  // Run after both starts with the same numbers. The castle must hold 2 + 1 = 3 swordsmen; one
  // counted twice would make 4 and lift the total to 8.
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Units().size(), 7u) << "the start army and the two, each once";
    const auto knights = UnitsOfType(UnitType::Knight);
    ASSERT_EQ(knights.size(), 1u);
    EXPECT_EQ(knights[0]->CurrentOrder(), Order::GUARD_PLACES);
    EXPECT_EQ(UnitsOfType(UnitType::Swordsmen).size(), 3u);
    EXPECT_EQ(Live(UnitLocation::Guard, UnitType::Knight), 1);
    EXPECT_EQ(Saved(UnitLocation::Guard, UnitType::Knight), 1) << "saved by its post, in peace";
    EXPECT_EQ(Live(UnitLocation::Castle, UnitType::Swordsmen), 3);
    EXPECT_EQ(Saved(UnitLocation::Castle, UnitType::Swordsmen), 3);
  };
  check("the start the units were due at");
  EXPECT_TRUE(Roster().Data().UnitsInProgress().empty());
  EXPECT_EQ(Roster().Data().Units().size(), 2u);
  // The second start has only what is written here to work from, so it shows whether the new units
  // were saved once.
  W().Prefs().Save();

  // The start after that rebuilds them from the saves.
  StartGame();
  saves->LoadGame(0);
  Run(6);
  check("the next start");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(BarracksScenario, TrainingNeverMakesMoreUnitsThanTheRestCanHoldAndTheRestWaitForAPlace) {
  // The barracks sells no more than there are places, but an edited queue
  // can hold any number: those beyond the rest's limit wait, paid for.
  saves->LoadGame(0);
  Run(6);
  // The 4 is the number the queue entries below carry as their UnitLocation, and the limit it
  // gives is the one the rest must not exceed.
  const int rest = population->GetLimit(4, 0);
  // The file has to be on disk before it is read, edited and written back. Only the queue is
  // replaced; the other entries stay as the game saved them.
  W().Prefs().Save();
  auto army = nlohmann::json::parse(dir.Read("data/ArmyData.json"));
  army["UnitsInProgress"] = nlohmann::json::array();
  // The ids differ and a SpawnTime of 0 is long past, so the whole queue is due at once. With a
  // limit of 99 that is 119 entries, of which 99 find room and 20 are left.
  for (int i = 0; i < rest + 20; ++i)
    army["UnitsInProgress"].push_back({{"Id", "due-" + std::to_string(i)}, {"UnitType", 0}, {"SpawnTime", 0}, {"UnitLocation", 4}});
  dir.Write("data/ArmyData.json", army.dump());

  StartGame();
  saves->LoadGame(0);
  Run(6);
  // Sums the three types, because together they fill the one limit of the rest.
  const auto resting = [&] {
    int n = 0;
    for (auto type : {UnitType::Swordsmen, UnitType::Archer, UnitType::Knight}) n += Live(UnitLocation::Rest, type);
    return n;
  };
  EXPECT_EQ(resting(), rest);
  EXPECT_EQ(Roster().Data().UnitsInProgress().size(), 20u) << "still queued";
  const auto warnings = W().GetLog().LinesAt(engine::LogLevel::Warning);
  // Exactly one line: the units go on waiting through the 6 s, but the warning must not be
  // repeated for it.
  EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                          [](const std::string& l) { return l.find("units due wait for a place") != std::string::npos; }),
            1)
      << testing::PrintToString(warnings);

  // A resting unit sent to the wall: one waiting trainee takes its place.
  defence::SoldierBase* moved = nullptr;
  // Runs on without a break, so the last resting unit found is the one moved. Which one it is does
  // not matter.
  for (auto* unit : W().FindObjectsOfType<defence::SoldierBase>())
    if (unit->CurrentOrder() == Order::REST) moved = unit;
  ASSERT_NE(moved, nullptr);
  moved->SetOrderState(int(Order::STAND_GUARD_ON_WALL));
  // The count drops with the order itself, before any step and so before a trainee can fill the
  // gap.
  ASSERT_EQ(resting(), rest - 1);
  // Gives the training time to notice the free place. One unit moves up, 20 - 1 = 19 stay queued,
  // and the rest is full again.
  Run(3);
  EXPECT_EQ(resting(), rest);
  EXPECT_EQ(Roster().Data().UnitsInProgress().size(), 19u);
}

}  // namespace

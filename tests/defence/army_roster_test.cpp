// The army roster and the training queue: purchase, the queue on the device
// clock, creation when due, removals, the save file across runs.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "army_fixtures.h"
#include "core/config/game_data.h"
#include "core/state/player_state_controller.h"
#include "defence/army/army_state_controller.h"
#include "state_test_support.h"

namespace {

using armytest::ArmyRun;
using armytest::kMorning;
using core::UnitLocation;
using core::UnitType;
using defence::ArmyStateController;
using defence::CreateUnitRequestCommand;

constexpr engine::WallTicks kSecond = engine::kTicksPerSecond;

// Tests move the device clock by writing to now, whose address each run receives; running frames
// does not change it. The run is declared last and so is destroyed first, while the folder and the
// clock it uses still exist. A test can start several runs on the same folder to check what
// survives in the files.
class ArmyRosterTest : public ::testing::Test {
 protected:
  /// Starts a run as the game does: the roster at load, then the scene's barracks.
  ArmyRun& Start(bool withBarracks = true) {
    // The purse is prepared before the run exists, so that the run loads it. A later start on the
    // same folder must leave the coins of the earlier run alone, which the test of training while
    // the game is closed depends on.
    statetest::StartWithEmptyPurse(dir / "data");  // the prices count from zero coins
    // The assignment builds the new run before it destroys the old one. A test that restarts
    // therefore calls Quit first, or two runs would be open on the same files for a moment.
    run = std::make_unique<ArmyRun>(dir, &now);
    ArmyStateController::Init(run->world);
    // The recorder is registered after the roster has loaded, so its lists hold what is told from
    // here on and nothing from the load itself.
    run->Bus().RegisterHandler(run->events);
    if (withBarracks) run->BarracksComesUp();
    return *run;
  }
  // This destroys the world, so references taken from Start or Roster before it must not be used
  // afterwards.
  void Quit() { run.reset(); }
  ArmyStateController& Roster() { return ArmyStateController::I(run->world); }
  core::PlayerStateController& Player() { return core::PlayerStateController::I(run->world); }
  int Coins() { return Player().State().Bank().Coins(); }
  // The row is dereferenced without a check, so it may be asked only for types that the game data
  // lists.
  const core::UnitData& Row(UnitType t) { return *core::GameData::Data(run->world).UnitRow(t); }
  // Parsing throws when the file is absent or is not valid JSON, so a missing save fails the test
  // at this point.
  nlohmann::json SavedFile(const std::string& name) { return nlohmann::json::parse(dir.Read("data/" + name + ".json")); }

  testing_support::TempDir dir;
  engine::WallTicks now = kMorning;
  std::unique_ptr<ArmyRun> run;
};

TEST_F(ArmyRosterTest, BoughtUnitIsChargedQueuedAndCreatedWhenDue) {
  auto& r = Start();
  Player().AddCoins(100, true);
  const auto& row = Row(UnitType::Archer);
  r.Bus().DispatchCommand(CreateUnitRequestCommand(UnitType::Archer, UnitLocation::Wall));
  r.Run(0.1);

  EXPECT_EQ(Coins(), 100 - row.Price);
  ASSERT_EQ(Roster().Data().UnitsInProgress().size(), 1u);
  const auto& entry = Roster().Data().UnitsInProgress()[0];
  // The due time can be compared exactly because the clock stands still at kMorning while frames
  // run. The table gives seconds and the queue stores ticks, hence the multiplication.
  const engine::WallTicks due = kMorning + row.SpawnTimeSeconds * kSecond;
  EXPECT_EQ(entry.SpawnTime(), due);
  EXPECT_EQ(entry.UnitLocation(), UnitLocation::Wall);
  EXPECT_EQ(entry.Id().size(), 36u);
  ASSERT_EQ(r.events.requests.size(), 1u);
  EXPECT_EQ(r.events.requests[0].RequestId, entry.Id());
  EXPECT_EQ(r.events.requests[0].SpawnTime, due);
  EXPECT_EQ(r.events.requests[0].UnitType, UnitType::Archer);
  EXPECT_EQ(SavedFile("ArmyData")["UnitsInProgress"][0]["Id"], entry.Id());

  // One tick short of due, a whole second of frames must still create nothing: training follows
  // the device clock, not the time played.
  now = due - 1;
  r.Run(1);
  EXPECT_TRUE(r.barracks.created.empty());
  now = due;  // exactly due counts
  r.Run(0.4);
  ASSERT_EQ(r.barracks.created.size(), 1u);
  EXPECT_EQ(r.barracks.created[0], std::make_pair(UnitType::Archer, UnitLocation::Wall));
  EXPECT_TRUE(Roster().Data().UnitsInProgress().empty());
  ASSERT_EQ(Roster().Data().Units().size(), 1u);
  const auto& unit = Roster().Data().Units()[0];
  EXPECT_EQ(unit.UnitType(), UnitType::Archer);
  EXPECT_EQ(unit.UnitLocation(), UnitLocation::Wall);
  // The finished unit gets an id of its own. The id of the request ends with the queue entry, so
  // the two cannot be matched by it.
  EXPECT_NE(unit.Id(), r.events.requests[0].RequestId);
  ASSERT_EQ(r.events.created.size(), 1u);
  EXPECT_EQ(r.events.created[0].UnitData.Id, unit.Id());
  // The message carries the enums as numbers, here 1 for the archer and 0 for the wall.
  // Renumbering the enums would change this text and the meaning of existing save files.
  EXPECT_EQ(nlohmann::json::parse(core::MessageToJsonText(r.events.created[0]))["UnitData"],
            (nlohmann::json{{"Id", unit.Id()}, {"UnitType", 1}, {"UnitLocation", 0}}));
  const auto saved = SavedFile("ArmyData");
  EXPECT_TRUE(saved["UnitsInProgress"].empty());
  EXPECT_EQ(saved["Units"][0]["Id"], unit.Id());
  EXPECT_EQ(saved["Units"][0]["UnitType"], 1);
}

// The purse and the queue are separate files, and both must be written by the purchase in this
// mode too. If only one were, quitting now would either lose the paid unit or give its price back.
TEST_F(ArmyRosterTest, CoinsOfAUnitBoughtOutsidePeaceAreSavedWithIt) {
  auto& r = Start();
  Player().AddCoins(100, true);
  r.mode.mode = core::WorldModes::PREPARE;
  r.Bus().DispatchCommand(CreateUnitRequestCommand(UnitType::Swordsmen, UnitLocation::Castle));
  r.Run(0.1);
  EXPECT_EQ(SavedFile("State")["Bank"]["Coins"], 100 - Row(UnitType::Swordsmen).Price);
  EXPECT_EQ(SavedFile("ArmyData")["UnitsInProgress"].size(), 1u);
}

TEST_F(ArmyRosterTest, NotEnoughCoinsChangesNothingAndTheBusLogsTwoLines) {
  auto& r = Start();
  // One coin short of the price is the closest miss, so a check that is off by one would sell the
  // unit.
  Player().AddCoins(Row(UnitType::Knight).Price - 1, true);
  // Both files are read after the coins are added, so any later difference could come only from
  // the refused request.
  const std::string army = dir.Read("data/ArmyData.json"), state = dir.Read("data/State.json");
  r.Bus().DispatchCommand(CreateUnitRequestCommand(UnitType::Knight, UnitLocation::Guard));
  r.Run(1);
  EXPECT_EQ(Coins(), Row(UnitType::Knight).Price - 1);
  EXPECT_TRUE(Roster().Data().UnitsInProgress().empty());
  EXPECT_TRUE(r.events.requests.empty());
  EXPECT_EQ(dir.Read("data/ArmyData.json"), army);
  EXPECT_EQ(dir.Read("data/State.json"), state);
  const auto errors = r.Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Not enough funds to buy unit");
  EXPECT_FALSE(errors[1].empty());  // the stack trace
}

// The type is checked in one request and the post in the other, each with the other value valid.
// Both must be refused before the charge, so all 500 coins remain. Each refusal logs two lines,
// which makes four.
TEST_F(ArmyRosterTest, RequestForAnUnknownTypeOrPostChargesNothing) {
  auto& r = Start();
  Player().AddCoins(500, true);
  r.Bus().DispatchCommand(CreateUnitRequestCommand(static_cast<UnitType>(5), UnitLocation::Wall));
  r.Bus().DispatchCommand(CreateUnitRequestCommand(UnitType::Knight, static_cast<UnitLocation>(-1)));
  r.Run(0.1);
  EXPECT_EQ(Coins(), 500);
  EXPECT_TRUE(Roster().Data().UnitsInProgress().empty());
  EXPECT_EQ(r.Errors().size(), 4u);
}

TEST_F(ArmyRosterTest, PriceOfZeroTakesNothingAndTrainingOfZeroIsDueInTheNextPass) {
  auto& r = Start();
  // The table is copied, changed and then put in use for this run's world, so the edit does not
  // touch the table the world was using.
  core::GameData data = core::GameData::Data(r.world);
  for (auto& row : data.UnitData)
    if (row.UnitType == UnitType::Swordsmen) row.Price = 0, row.SpawnTimeSeconds = 0;
  core::GameData::Use(r.world, data);
  // The purse is empty, so this passes only if a price of 0 is affordable with 0 coins. With no
  // training time the entry is due at the very tick it is bought, and exactly due counts.
  r.Bus().DispatchCommand(CreateUnitRequestCommand(UnitType::Swordsmen, UnitLocation::Patrol));
  r.Run(0.35);
  EXPECT_EQ(Coins(), 0);
  ASSERT_EQ(r.barracks.created.size(), 1u);
  EXPECT_EQ(r.barracks.created[0].second, UnitLocation::Patrol);
}

// Entries store an absolute due time. Setting the clock back makes them wait longer but neither
// drops nor changes them. Once all are past due they leave in the order they were bought, whatever
// their type or training time.
TEST_F(ArmyRosterTest, EntriesDueTogetherAreSentInQueueOrderAndWaitWhenTheClockGoesBack) {
  auto& r = Start();
  Player().AddCoins(1000, true);
  r.Bus().DispatchCommand(CreateUnitRequestCommand(UnitType::Knight, UnitLocation::Guard));
  r.Bus().DispatchCommand(CreateUnitRequestCommand(UnitType::Swordsmen, UnitLocation::Rest));
  r.Bus().DispatchCommand(CreateUnitRequestCommand(UnitType::Archer, UnitLocation::Castle));
  r.Run(0.1);
  now = kMorning - 3600 * kSecond;  // set back an hour
  r.Run(2);
  EXPECT_TRUE(r.barracks.created.empty());
  now = kMorning + 3600 * kSecond;  // forward past every entry
  // The short run shows that the three entries do not each need a long wait of their own once they
  // are due.
  r.Run(0.35);
  using P = std::pair<UnitType, UnitLocation>;
  EXPECT_EQ(r.barracks.created, (std::vector<P>{{UnitType::Knight, UnitLocation::Guard},
                                                {UnitType::Swordsmen, UnitLocation::Rest},
                                                {UnitType::Archer, UnitLocation::Castle}}));
  EXPECT_EQ(Roster().Data().Units().size(), 3u);
}

TEST_F(ArmyRosterTest, TrainingGoesOnWhileTheGameIsClosed) {
  Start();
  Player().AddCoins(100, true);
  run->Bus().DispatchCommand(CreateUnitRequestCommand(UnitType::Swordsmen, UnitLocation::Wall));
  run->Run(0.1);
  Quit();

  // An hour passes between the runs, so the entry is already due when the file is loaded again.
  now = kMorning + 3600 * kSecond;
  auto& r = Start(false);  // the loading screen: no barracks yet
  ASSERT_EQ(Roster().Data().UnitsInProgress().size(), 1u);
  EXPECT_EQ(Coins(), 100 - Row(UnitType::Swordsmen).Price);
  // The entry is due but no barracks can place the unit. It must stay in the queue, since removing
  // it first would lose a unit that was paid for.
  r.Run(2);
  EXPECT_EQ(Roster().Data().UnitsInProgress().size(), 1u);  // held until someone can place it
  EXPECT_TRUE(Roster().Data().Units().empty());
  r.BarracksComesUp();
  r.Run(0.35);
  ASSERT_EQ(r.barracks.created.size(), 1u);
  EXPECT_EQ(Roster().Data().Units().size(), 1u);

  // A third run reads the file once more, to show that the move from queue to roster was saved and
  // the unit is not trained again after a restart.
  Quit();
  Start();
  EXPECT_EQ(Roster().Data().Units().size(), 1u);
  EXPECT_TRUE(Roster().Data().UnitsInProgress().empty());
}

// The entry is due throughout, and the two conditions that hold it back are tried one at a time:
// first the mode with no rebuild running, then the rebuild in a mode that allows play. Creation
// has to follow once neither applies.
TEST_F(ArmyRosterTest, DueEntriesWaitForPlayAndForTheRebuildOfTheSavedArmy) {
  struct Rebuild final : core::IArmyStartSpawner {
    bool running = false;
    void SpawnArmy() override {}
    bool Rebuilding() const override { return running; }
  } rebuild;
  auto& r = Start();
  // The stub replaces the start spawner in the world and lives on the stack of this test.
  r.world.SetInstance<core::IArmyStartSpawner>(&rebuild);
  Player().AddCoins(100, true);
  r.Bus().DispatchCommand(CreateUnitRequestCommand(UnitType::Swordsmen, UnitLocation::Castle));
  r.Run(0.1);
  now = kMorning + 3600 * kSecond;
  r.mode.mode = core::WorldModes::NONE;  // the start screen: play not pressed
  r.Run(2);
  EXPECT_TRUE(r.barracks.created.empty());
  r.mode.mode = core::WorldModes::PIECE;
  rebuild.running = true;
  r.Run(2);
  EXPECT_TRUE(r.barracks.created.empty());
  EXPECT_EQ(Roster().Data().UnitsInProgress().size(), 1u);
  rebuild.running = false;
  r.Run(0.35);
  ASSERT_EQ(r.barracks.created.size(), 1u);
  EXPECT_TRUE(Roster().Data().UnitsInProgress().empty());
  // The world outlives this function, so the pointer to the local stub is taken out before the
  // stub goes away.
  r.world.ClearInstance<core::IArmyStartSpawner>(&rebuild);
}

// Two units share the id "a". One command removes both but sends a single event, which carries
// their type, 2, the knight.
TEST_F(ArmyRosterTest, DestroyRemovesEveryEntryWithTheIdAndAlwaysSavesAndTells) {
  dir.Write("data/ArmyData.json",
            R"({"Units":[{"Id":"a","UnitType":2,"UnitLocation":0},{"Id":"b","UnitType":0,"UnitLocation":1},)"
            R"({"Id":"a","UnitType":2,"UnitLocation":3}],"UnitsInProgress":[]})");
  auto& r = Start();
  r.Bus().DispatchCommand(defence::DestroyUnitCommand("a"));
  r.Run(0.05);
  ASSERT_EQ(Roster().Data().Units().size(), 1u);
  EXPECT_EQ(Roster().Data().Units()[0].Id(), "b");
  ASSERT_EQ(r.events.destroyed.size(), 1u);
  EXPECT_EQ(r.events.destroyed[0].UnitType, UnitType::Knight);

  // With the file deleted, the later read can succeed only if the command wrote it anew, even
  // though no unit has the id "nobody".
  std::filesystem::remove(dir / "data/ArmyData.json");
  r.Bus().DispatchCommand(defence::DestroyUnitCommand("nobody"));
  r.Run(0.05);
  EXPECT_EQ(Roster().Data().Units().size(), 1u);
  EXPECT_EQ(r.events.destroyed.size(), 2u);
  EXPECT_EQ(SavedFile("ArmyData")["Units"].size(), 1u);
}

// Each list holds one bad and one good entry: type 7 and post 9 are unknown, while post 4 is still
// valid. A bad entry costs only itself, and the lines follow the file, units before the queue.
TEST_F(ArmyRosterTest, SavedEntriesOfAnUnknownTypeOrPostAreDroppedWithAnErrorLine) {
  dir.Write("data/ArmyData.json",
            R"({"Units":[{"Id":"u1","UnitType":7,"UnitLocation":0},{"Id":"u2","UnitType":1,"UnitLocation":4}],)"
            R"("UnitsInProgress":[{"Id":"q1","UnitType":0,"SpawnTime":0,"UnitLocation":9},)"
            R"({"Id":"q2","UnitType":2,"SpawnTime":1,"UnitLocation":2}]})");
  auto& r = Start();
  ASSERT_EQ(Roster().Data().Units().size(), 1u);
  EXPECT_EQ(Roster().Data().Units()[0].Id(), "u2");
  ASSERT_EQ(Roster().Data().UnitsInProgress().size(), 1u);
  EXPECT_EQ(Roster().Data().UnitsInProgress()[0].Id(), "q2");
  const auto errors = r.Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("u1"), std::string::npos);
  EXPECT_NE(errors[1].find("q1"), std::string::npos);
  // The file is already rewritten without the bad entry when loading ends, so the same lines do
  // not return at the next start.
  EXPECT_EQ(SavedFile("ArmyData")["Units"].size(), 1u);
  // The surviving entry was due at tick 1, long before the clock of the test, so a short run is
  // enough to create it.
  r.Run(0.35);
  EXPECT_EQ(r.barracks.created, (std::vector<std::pair<UnitType, UnitLocation>>{{UnitType::Knight, UnitLocation::Guard}}));
}

// A null must not be read as an entry of zeros: a due time of 0 is long past, so it would turn
// into a unit at once.
TEST_F(ArmyRosterTest, AnEmptyEntryTrainsNothingAndTheFileAsSavedIsKeptAside) {
  const std::string saved = R"({"Units":[null,{"Id":"u2","UnitType":1,"UnitLocation":4}],"UnitsInProgress":[null]})";
  dir.Write("data/ArmyData.json", saved);
  auto& r = Start();
  r.Run(1);
  EXPECT_TRUE(r.barracks.created.empty()) << "an empty entry trained a unit nobody bought";
  ASSERT_EQ(Roster().Data().Units().size(), 1u);
  EXPECT_EQ(Roster().Data().Units()[0].Id(), "u2");
  const auto errors = r.Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("/Units/0 is empty"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("/UnitsInProgress/0 is empty"), std::string::npos) << errors[1];
  // Both lines name the one copy of the file as it was.
  const auto at = errors[0].find("kept as ");
  ASSERT_NE(at, std::string::npos);
  // The path runs from after the 8 characters of "kept as " to the end of the line, so text added
  // behind it in the message would break this.
  const std::string kept = errors[0].substr(at + 8);
  EXPECT_NE(errors[1].find(kept), std::string::npos);
  // The logged path is absolute while the folder helper reads relative ones, so the folder and its
  // separator are cut off.
  EXPECT_EQ(dir.Read(kept.substr(dir.Path().size() + 1)), saved);
  EXPECT_EQ(SavedFile("ArmyData")["UnitsInProgress"].size(), 0u);
  EXPECT_EQ(SavedFile("ArmyData")["Units"].size(), 1u);
}

TEST_F(ArmyRosterTest, ThousandsOfBadEntriesAreAFewLines) {
  std::string queue;
  // The comma goes before each entry except the first, which keeps the list valid JSON. The type
  // -5 is what makes every entry bad.
  for (int i = 0; i < 3000; ++i) queue += std::string(i ? "," : "") + R"({"Id":"q","UnitType":-5,"SpawnTime":0,"UnitLocation":0})";
  dir.Write("data/ArmyData.json", R"({"Units":[],"UnitsInProgress":[)" + queue + "]}");
  auto& r = Start();
  const auto errors = r.Errors();
  // The first five bad entries get a line each and the sixth line counts the rest: 3000 - 5 =
  // 2995. A badly damaged file thus cannot flood the log.
  ASSERT_EQ(errors.size(), 6u);
  EXPECT_NE(errors[5].find("2995 more"), std::string::npos) << errors[5];
  EXPECT_TRUE(Roster().Data().UnitsInProgress().empty());
}

}  // namespace

namespace {

// The repeat of an id in the queue is dropped and the first entry kept. The backup must still hold
// its old text after loading, because copying the refused file over it would destroy the last good
// state.
TEST_F(ArmyRosterTest, ATrainingEntryListedTwiceTrainsOnceAndTheRefusedFileNeverBecomesTheBackup) {
  const std::string backup = R"({"Units":[],"UnitsInProgress":[]})";
  dir.Write("data/ArmyData.json.bak", backup);
  dir.Write("data/ArmyData.json", R"({"Units":[],"UnitsInProgress":[)"
                                  R"({"Id":"q1","UnitType":2,"SpawnTime":0,"UnitLocation":2},)"
                                  R"({"Id":"q1","UnitType":2,"SpawnTime":0,"UnitLocation":2}]})");
  auto& r = Start();
  const auto errors = r.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("/UnitsInProgress/1 (q1) is there twice"), std::string::npos) << errors[0];
  EXPECT_EQ(dir.Read("data/ArmyData.json.bak"), backup) << "the refused file became the backup";
  // Both entries have due time 0, so a repeat that slipped through would show up here as a second
  // knight.
  r.Run(1);
  EXPECT_EQ(r.barracks.created, (std::vector<std::pair<UnitType, UnitLocation>>{{UnitType::Knight, UnitLocation::Guard}}))
      << "one unit for one price";
}

}  // namespace

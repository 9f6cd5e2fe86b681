// The player state controller on a real world: currencies and purchases,
// what is saved in which mode, the armoury spots, the quest commands, the
// checks that run after every load, and the coin and experience grants.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/state/player_state_controller.h"
#include "state_test_support.h"

namespace {

using core::ArmorySpotState;
using core::CurrencyTypes;
using core::PlayerStateController;
using core::QuestState;
using core::WorldModes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Drives the player state controller on a headless engine world and checks three things against
// each other: the state in memory, the change notifications and the text of State.json. The
// controller is made, and the saved file loaded, at a test's first call for it, so game data, a
// prepared save or an empty purse must be in place before that call. Direct calls act at once,
// while commands go through the message bus, need a frame to be handled and leave their failures
// in the error log. Small fakes stand in for the world mode, sounds, tutorial, upgrades, hero and
// level, and a second world over the same folder plays the part of a restart.
struct FakeHero final : engine::Component, core::IPlayerCharacter {
  int particles = 0;
  void GoldCollectParticle() override { ++particles; }
};

/// Records the events the controller sends.
class SlotEvents final : public core::Handles<core::WeaponSlotUnlockedEvent> {
 public:
  int count = 0;
  void Handle(const core::WeaponSlotUnlockedEvent&) override { ++count; }
};

class PlayerStateTest : public ::testing::Test, public statetest::StateWorld {
 protected:
  // Puts the fakes in place before any controller exists, because a load already asks for the
  // permanent upgrades. The controller is deliberately not made here: tests still have to write
  // State.json or empty the purse first.
  PlayerStateTest() {
    world.SetInstance<core::IWorldModeSource>(&mode);
    world.SetInstance<core::ISoundHub>(&sounds);
    world.SetInstance<core::ITutorialProgress>(&tutorial);
    world.SetInstance<core::IPermanentUpgrades>(&upgrades);
  }
  // The first call in a test makes the controller and loads the save; later calls reach the same
  // one, with its state kept.
  PlayerStateController& C() { return PlayerStateController::I(world); }
  // Gives the raw text rather than parsed JSON, so the checks also depend on key order and
  // spacing, and two equal results mean the content did not change.
  std::string Saved() { return ReadData("State.json"); }
  /// A second run over the same data folder.
  std::unique_ptr<engine::World> Restart() {
    // The new world gets none of the fixture's fakes. A test that needs one there registers it
    // itself, and the save is read only when the test asks this world for its controller.
    auto w = std::make_unique<engine::World>(testing_support::TestOptions(dir, true));
    core::MessageBusSettings s;
    s.log.folder = dir.Path();
    s.log.waitPeriod = std::chrono::hours(1);
    core::MessageBus::Init(*w, s);
    return w;
  }
  template <class T>
  void Send(T command) {
    // Dispatching only queues the command, and the frame after it delivers it. Without that frame
    // the checks following a Send would still see the old state. An error in the handler shows up
    // in Errors(), not as an exception here.
    core::MessageBus::Of(world).DispatchCommand(std::move(command));
    world.RunFrames(1);
  }
  const core::QuestData& FirstQuestOf(core::QuestSubType type) {
    // Quests are picked by kind instead of by a fixed id, so the tests follow the asset's content.
    // The result refers into the world's game data, and an asset without such a quest ends the
    // test with a clear message.
    for (const auto& giver : core::GameData::Data(world).QuestsData.CharacterQuests)
      for (const auto& q : giver.Quests)
        if (q.QuestType == type) return q;
    throw std::logic_error("no such quest in the asset");
  }

  statetest::FakeWorldMode mode;
  statetest::FakeSounds sounds;
  statetest::FakeTutorial tutorial;
  statetest::FakeUpgrades upgrades;
};

// --- Currencies ---

struct Currency {
  // One currency's operations behind a common shape. The controller has separate methods for each
  // currency, and these wrappers let a single case table run over all of them.
  const char* name;
  std::function<int(const core::ReadonlyBankData&)> balance;
  std::function<engine::Subscription(const core::ReadonlyBankData&, std::function<void(const int&)>)> subscribe;
  std::function<void(PlayerStateController&, int)> add;  // with save
  std::function<bool(PlayerStateController&, int)> buy;
  // The currency's key in the saved "Bank" record.
  const char* key;
};

std::vector<Currency> Currencies() {
  // Coins are paid through BuyWithCoinsAtPrepare because it writes the file outside peace too.
  // BuyWithCoins saves only in peace, so the check on the saved text would then hinge on the
  // current mode.
  return {
      {"coins", [](auto& b) { return b.Coins(); }, [](auto& b, auto f) { return b.OnCoinsChanged.Subscribe(f); },
       [](auto& c, int n) { c.AddCoins(n, true); }, [](auto& c, int n) { return c.BuyWithCoinsAtPrepare(n); }, "Coins"},
      {"beans", [](auto& b) { return b.Beans(); }, [](auto& b, auto f) { return b.OnBeansChanged.Subscribe(f); },
       [](auto& c, int n) { c.AddBeans(n, true); }, [](auto& c, int n) { return c.BuyWithBeans(n); }, "Beans"},
      {"gems", [](auto& b) { return b.Gems(); }, [](auto& b, auto f) { return b.OnGemsChanged.Subscribe(f); },
       [](auto& c, int n) { c.AddGems(n, true); }, [](auto& c, int n) { return c.BuyWithGems(n); }, "Gems"},
      {"miracle stones", [](auto& b) { return b.MiracleStones(); },
       [](auto& b, auto f) { return b.OnMiracleStonesChanged.Subscribe(f); }, [](auto& c, int n) { c.AddMiracleStones(n, true); },
       [](auto& c, int n) { return c.BuyWithMiracleStones(n); }, "MiracleStones"},
  };
}

TEST_F(PlayerStateTest, CurrencyOperationsTable) {
  struct Case {
    const char* what;
    int balance;
    int amount;
    // Expects the amount to be refused by an exception, from adding as well as from buying.
    bool throws;
    // Expects buying to return true, and with it one notification and a written file.
    bool paid;
    int after;
  };
  // Paying nothing from an empty purse counts as paid: it notifies with 0 although the balance did
  // not move.
  const Case cases[] = {
      {"negative amount", 10, -1, true, false, 10},
      {"too little", 4, 5, false, false, 4},
      {"exact amount", 5, 5, false, true, 0},
      {"zero at zero", 0, 0, false, true, 0},
      {"more than enough", 9, 2, false, true, 7},
  };
  for (const Currency& cur : Currencies()) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(cur.name) + ": " + k.what);
      auto& c = C();
      // The controller lives on through all cases, so each one first moves the balance from
      // wherever the last left it. Coins start at 150 and the first case wants 10, so delta is
      // -140 and 140 are spent; the next wants 4 and spends 6.
      const int delta = k.balance - cur.balance(c.State().Bank());
      if (delta >= 0) cur.add(c, delta);
      else ASSERT_TRUE(cur.buy(c, -delta));
      // Taken after the balance is set up, as that step saves too. Any later difference in the
      // text comes from the operation under test.
      const std::string before = Saved();
      std::vector<int> notified;
      // Subscribed after the setup, so its changes are not recorded. Subscribing must not report
      // the current value either, as a paid case expects exactly one entry.
      auto sub = cur.subscribe(c.State().Bank(), [&](const int& v) { notified.push_back(v); });
      if (k.throws) {
        EXPECT_THAT([&] { cur.buy(c, k.amount); }, ::testing::ThrowsMessage<std::invalid_argument>(::testing::StrEq("Amount must be > 0")));
        EXPECT_THAT([&] { cur.add(c, k.amount); }, ::testing::Throws<std::invalid_argument>());
      } else {
        EXPECT_EQ(cur.buy(c, k.amount), k.paid);
      }
      EXPECT_EQ(cur.balance(c.State().Bank()), k.after);
      if (k.paid) {
        EXPECT_THAT(notified, ElementsAre(k.after));
        EXPECT_THAT(Saved(), HasSubstr("\"" + std::string(cur.key) + "\":" + std::to_string(k.after)));
      } else {
        // A refused or throwing operation must be invisible outside: no listener is called and the
        // file keeps its text.
        EXPECT_THAT(notified, IsEmpty());
        EXPECT_EQ(Saved(), before);
      }
    }
  }
}

TEST_F(PlayerStateTest, PurchaseLogLines) {
  // Has to come before C(), since the purse is read when the controller is made. The expected
  // lines rely on starting from zero.
  statetest::StartWithEmptyPurse(dir / "data");
  auto& c = C();
  c.AddBeans(3, false);
  c.AddGems(8, false);
  EXPECT_FALSE(c.BuyWithBeans(4));
  EXPECT_TRUE(c.BuyWithGems(5));
  EXPECT_FALSE(c.BuyWithMiracleStones(1));
  // The gems are logged with the balance before and after paying: 8, then 3 once 5 are spent. The
  // matcher ignores order and lets other Info lines through.
  EXPECT_THAT(world.GetLog().LinesAt(engine::LogLevel::Info),
              ::testing::IsSupersetOf({"Current: 3, required: 4", "Current Gems Num: 8", "Current Gems Num: 3", "Current: 0, required: 1"}));
}

TEST_F(PlayerStateTest, CoinPurchasesAndGrantsAreSavedOnlyInPeace) {
  statetest::StartWithEmptyPurse(dir / "data");
  mode.mode = WorldModes::WAR;
  auto& c = C();
  // Asking for a save explicitly writes the file even in war, which gives the test a known 100 on
  // disk.
  c.AddCoins(100, true);
  std::vector<int> hud;
  // Subscribed after the 100 arrived, so the list starts with the purchase: 100 - 30 = 70, then 70
  // + 5 = 75.
  auto sub = c.State().Bank().OnCoinsChanged.Subscribe([&](int v) { hud.push_back(v); });
  EXPECT_TRUE(c.BuyWithCoins(30));
  Send(core::GivePlayerCoinsCommand(world, 5, "FarmBuilding"));
  c.AddArrows(4);
  EXPECT_THAT(hud, ElementsAre(70, 75));
  // Memory holds 75 coins and 4 arrows by now, while the file still has the state of the explicit
  // save.
  EXPECT_THAT(Saved(), HasSubstr(R"("Coins":100)"));
  EXPECT_THAT(Saved(), HasSubstr(R"("Arrows":0)"));
  {
    // A restart before the next peace save brings the old coins back.
    auto again = Restart();
    EXPECT_EQ(PlayerStateController::I(*again).State().Bank().Coins(), 100);
  }
  // Any later save writes the lowered coins too; so does a purchase at preparation.
  EXPECT_TRUE(c.BuyWithCoinsAtPrepare(0));
  // The purchase cost 0 and the mode is still war, yet the whole state was written, including the
  // arrows that had been waiting.
  EXPECT_THAT(Saved(), HasSubstr(R"("Coins":75)"));
  EXPECT_THAT(Saved(), HasSubstr(R"("Arrows":4)"));

  mode.mode = WorldModes::PIECE;
  // In this mode the same call saves by itself: 75 - 5 = 70 is on disk without a further purchase.
  EXPECT_TRUE(c.BuyWithCoins(5));
  EXPECT_THAT(Saved(), HasSubstr(R"("Coins":70)"));
  Send(core::GivePlayerCoinsCommand(world, -20, "CoinRewardView"));  // grants take any sign
  EXPECT_THAT(Saved(), HasSubstr(R"("Coins":50)"));
  c.AddArrows(-1);
  EXPECT_THAT(Saved(), HasSubstr(R"("Arrows":3)"));
}

TEST_F(PlayerStateTest, PickedUpCoinsWaitForPeaceAndTheOtherCurrenciesAreSavedAtOnce) {
  statetest::StartWithEmptyPurse(dir / "data");
  struct Case {
    CurrencyTypes type;
    WorldModes mode;
    const char* key;
    // Whether the pick-up alone changes the file. Only gold depends on the mode.
    bool savedAtOnce;
  } cases[] = {
      {CurrencyTypes::GOLD, WorldModes::PIECE, "Coins", true},
      {CurrencyTypes::GOLD, WorldModes::PREPARE, "Coins", false},
      {CurrencyTypes::GOLD, WorldModes::WAR, "Coins", false},
      {CurrencyTypes::GOLD, WorldModes::NONE, "Coins", false},
      {CurrencyTypes::GEMS, WorldModes::WAR, "Gems", true},
      {CurrencyTypes::MIRACLE_STONE, WorldModes::PREPARE, "MiracleStones", true},
      {CurrencyTypes::BEANS, WorldModes::WAR, "Beans", true},
  };
  auto& c = C();
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.key) + " in mode " + std::to_string(int(k.mode)));
    mode.mode = k.mode;
    // Each pick-up adds 7, never 0, so a save is bound to change the text and comparing it is
    // enough to detect one.
    const std::string before = Saved();
    c.AddPickedUp(k.type, 7);
    EXPECT_EQ(Saved() != before, k.savedAtOnce);
    // Costs nothing but saves in any mode, so each case begins with the file equal to memory.
    c.BuyWithCoinsAtPrepare(0);  // writes what waited, for the next case
  }
  const auto& bank = c.State().Bank();
  // Four gold cases of 7 each: coins that were not saved at once were still credited at once.
  EXPECT_EQ(bank.Coins(), 28);
  EXPECT_EQ(bank.Gems(), 7);
  EXPECT_EQ(bank.MiracleStones(), 7);
  EXPECT_EQ(bank.Beans(), 7);
  // Pick-ups refuse negative amounts, unlike the grant commands, which take either sign.
  EXPECT_THROW(c.AddPickedUp(CurrencyTypes::GEMS, -1), std::invalid_argument);
}

TEST_F(PlayerStateTest, BuyGrantsNothingWhenPaymentFails) {
  statetest::StartWithEmptyPurse(dir / "data");
  auto& c = C();
  c.AddGems(3, true);
  EXPECT_FALSE(c.Buy(CurrencyTypes::GEMS, 4));
  EXPECT_EQ(c.State().Bank().Gems(), 3);
  EXPECT_TRUE(c.Buy(CurrencyTypes::GEMS, 3));
  EXPECT_EQ(c.State().Bank().Gems(), 0);
  // A currency value the controller does not know is refused even at price 0, where a known
  // currency would count as paid.
  EXPECT_FALSE(c.Buy(static_cast<CurrencyTypes>(7), 0));

  c.AddMiracleStones(5, false);
  EXPECT_TRUE(c.HaveEnoughCurrency(CurrencyTypes::MIRACLE_STONE, 5));
  EXPECT_FALSE(c.HaveEnoughCurrency(CurrencyTypes::MIRACLE_STONE, 6));
  EXPECT_FALSE(c.HaveEnoughCurrency(static_cast<CurrencyTypes>(7), 0));
}

TEST_F(PlayerStateTest, BalancesStopAtTheEndsOfInt) {
  auto& c = C();
  // The new game's 150 coins push this sum past the largest int already, so the balance stops at
  // 2147483647 here and the next 100 must leave it there instead of wrapping round.
  c.AddCoins(2147483600, false);
  c.AddCoins(100, false);
  EXPECT_EQ(c.State().Bank().Coins(), 2147483647);
  // Grants may take a balance below zero: 5 - 2147483647 = -2147483642. The next -100 would pass
  // the lower end and stops at it.
  Send(core::GivePlayerGemsCommand(-2147483647, "x"));
  Send(core::GivePlayerGemsCommand(-100, "x"));
  // Written as a subtraction because 2147483648 does not fit an int, so the smallest int cannot be
  // written as one negated int literal.
  EXPECT_EQ(c.State().Bank().Gems(), -2147483647 - 1);
}

TEST_F(PlayerStateTest, ArrowsSoundOnlyWhenAddedAndAlwaysNotify) {
  auto& c = C();
  std::vector<int> seen;
  auto sub = c.State().Inventory().OnArrowsChanged.Subscribe([&](int v) { seen.push_back(v); });
  c.AddArrows(3);
  c.AddArrows(0);
  c.AddArrows(-1);
  // Adding 0 still notifies with the unchanged 3. The sound is stricter and plays for the 3 added
  // arrows alone, not for 0 or -1.
  EXPECT_THAT(seen, ElementsAre(3, 3, 2));
  EXPECT_THAT(sounds.played, ElementsAre("ArrowCollected"));
  EXPECT_TRUE(c.HasArrows());
  EXPECT_EQ(c.GetArrows(), 2);
}

// --- Armoury ---

TEST_F(PlayerStateTest, FreshSpotsAndBuyingEveryNextSpot) {
  auto& c = C();
  auto spotStates = [&] {
    std::vector<ArmorySpotState> s;
    for (const auto& spot : c.State().ArsenalData().WeaponSpots()) s.push_back(spot.State());
    return s;
  };
  using S = ArmorySpotState;
  // Two spots are open from the start, exactly one is on offer, and the rest wait. Buying the
  // offered spot opens it and puts the next one on offer.
  EXPECT_THAT(spotStates(), ElementsAre(S::Unlocked, S::Unlocked, S::CanBeBought, S::Locked, S::Locked, S::Locked));
  SlotEvents events;
  core::MessageBus::Of(world).RegisterHandler(events);

  // Not enough gems (the new game's few spent first): an error the bus logs, and nothing changes.
  ASSERT_TRUE(c.BuyWithGems(c.State().Bank().Gems() - 1));
  // One gem is left at this point and the first spot costs 5, so the purchase fails.
  Send(core::BuyNextWeaponSlotCommand());
  ASSERT_THAT(Errors(), ::testing::Not(IsEmpty()));
  EXPECT_THAT(Errors().front(), HasSubstr("Not enough funds to purchase next weapon slot"));
  EXPECT_EQ(spotStates()[2], S::CanBeBought);

  c.AddGems(99, true);
  Send(core::BuyNextWeaponSlotCommand());
  // The one gem left plus 99 makes 100, and the first spot takes 5 of them.
  EXPECT_EQ(c.State().Bank().Gems(), 95);
  EXPECT_THAT(spotStates(), ElementsAre(S::Unlocked, S::Unlocked, S::Unlocked, S::CanBeBought, S::Locked, S::Locked));
  EXPECT_THAT(Saved(), HasSubstr(R"("Gems":95)"));
  // The remaining three spots cost 10, 20 and 40.
  for (int i = 0; i < 3; ++i) Send(core::BuyNextWeaponSlotCommand());
  EXPECT_EQ(c.State().Bank().Gems(), 100 - 5 - 10 - 20 - 40);
  EXPECT_THAT(spotStates(), ::testing::Each(S::Unlocked));
  // One more frame, so that the event sent while handling the last purchase is delivered before
  // the events are counted.
  world.RunFrames(1);
  EXPECT_EQ(events.count, 4);

  // Drops the earlier error about missing funds, which would otherwise still be the first in the
  // list.
  world.GetLog().ClearCaptured();
  Send(core::BuyNextWeaponSlotCommand());
  EXPECT_THAT(Errors().front(), HasSubstr("Already purchased all available slots"));
  EXPECT_EQ(c.State().Bank().Gems(), 25);
}

TEST_F(PlayerStateTest, ItemsGoOnEmptySpotsOnly) {
  auto& c = C();
  c.SetItemToSpot(1, "IronSword");
  // The item is saved at once, and State 2 is the number of an unlocked spot.
  EXPECT_THAT(Saved(), HasSubstr(R"({"SpotIndex":1,"ItemId":"IronSword","State":2})"));
  EXPECT_THAT([&] { c.SetItemToSpot(1, "SteelSword"); }, ::testing::ThrowsMessage<std::logic_error>(::testing::StrEq("Spot already has an item")));
  EXPECT_EQ(c.State().ArsenalData().WeaponSpots()[1].ItemId(), "IronSword");
  // An index outside the armoury is reported as a bad argument, while a spot already in use is a
  // logic error that keeps its first item.
  EXPECT_THROW(c.SetItemToSpot(17, "x"), std::invalid_argument);
  Send(core::EquipSwordCommand("IronSword"));
  EXPECT_THAT(Saved(), HasSubstr(R"("Equipment":{"WeaponId":"IronSword"})"));
}

/// The spots as "U:IronSword U C L": Unlocked, CanBeBought, Locked, and the weapon on it.
std::string SpotLayout(const PlayerStateController& c) {
  std::string out;
  for (const auto& spot : c.State().ArsenalData().WeaponSpots()) {
    if (!out.empty()) out += ' ';
    // Any state other than the first two is written as L.
    out += spot.State() == ArmorySpotState::Unlocked ? 'U' : spot.State() == ArmorySpotState::CanBeBought ? 'C' : 'L';
    if (!spot.ItemId().empty()) out += ":" + spot.ItemId();
  }
  return out;
}

// One change of the armoury's size: a save made under one configuration and loaded under another.
struct SpotCase {
  const char* name;
  const char* saved;  ///< The saved spots, as SpotLayout writes them.
  int total, initial;  ///< The game data's spots.
  // The layout expected right after the load.
  const char* loaded;
  const char* afterNextPurchase;  ///< Or the purchase's error.
};

/// A saved armoury as the game writes it, from a layout.
std::string SavedArmoury(const std::string& layout) {
  std::string spots;
  std::istringstream in(layout);
  int index = 0;
  for (std::string s; in >> s; ++index) {
    // The numbers stored in the save for the three states: 2 unlocked, 1 on offer, 0 locked.
    const int state = s[0] == 'U' ? 2 : s[0] == 'C' ? 1 : 0;
    // A bare letter has no weapon and gives null. "U:Axe" is longer than two characters, so
    // everything after the colon, "Axe", becomes the item.
    const std::string item = s.size() > 2 ? "\"" + s.substr(2) + "\"" : "null";
    if (!spots.empty()) spots += ',';
    spots += R"({"SpotIndex":)" + std::to_string(index) + R"(,"ItemId":)" + item + R"(,"State":)" + std::to_string(state) + "}";
  }
  // The 100 gems let the purchase at the end of each case fail on the spots and not on the price.
  // The record leaves out most of a full state, so a save by the controller would change the text.
  return R"({"Bank":{"Gems":100},"ArsenalData":{"WeaponSpots":[)" + spots + "]}}";
}

// The game data's number of spots may change between versions: what the player
// bought and placed stays, and only the spots not bought yet come and go.
TEST(PlayerStateSpots, AChangedNumberOfSpotsKeepsWhatWasBoughtAndPlaced) {
  // In "more", four saved spots grow to six by adding two locked ones behind the one on offer.
  // With a total of 2, the three bought spots stay anyway and only the unbought one goes. With
  // three initial spots, the one on offer opens and the locked one behind it is offered instead.
  const SpotCase cases[] = {
      {"more", "U:IronSword U U:SteelSword C", 6, 2, "U:IronSword U U:SteelSword C L L",
       "U:IronSword U U:SteelSword U C L"},
      {"one more", "U:IronSword U U:SteelSword C", 5, 2, "U:IronSword U U:SteelSword C L", "U:IronSword U U:SteelSword U C"},
      {"equal", "U:IronSword U U:SteelSword C", 4, 2, "U:IronSword U U:SteelSword C", "U:IronSword U U:SteelSword U"},
      {"fewer, down to the bought ones", "U:IronSword U U:SteelSword C", 3, 2, "U:IronSword U U:SteelSword",
       "Already purchased all available slots"},
      {"fewer than were bought", "U:IronSword U U:SteelSword C", 2, 2, "U:IronSword U U:SteelSword",
       "Already purchased all available slots"},
      {"more, only the first spots open", "U U:Axe C L", 6, 2, "U U:Axe C L L L", "U U:Axe U C L L"},
      {"more, a weapon on an unbought spot", "U U C:Axe L", 6, 2, "U U C:Axe L L L", "U U U:Axe C L L"},
      {"more open from the start", "U:Axe U C L", 6, 3, "U:Axe U U C L L", "U:Axe U U U C L"},
  };
  for (const SpotCase& c : cases) {
    SCOPED_TRACE(c.name);
    statetest::StateWorld w;
    // Changes a copy of the game data and installs it in the given world. It must run before that
    // world's controller is made, because the spots are matched to the game data during the load.
    auto configure = [&c](engine::World& world) {
      core::GameData data = core::GameData::Data(world);
      data.ArsenalData.TotalWeaponSpots = c.total;
      data.ArsenalData.InitialWeaponSpots = c.initial;
      core::GameData::Use(world, data);
    };
    configure(w.world);
    const std::string saved = SavedArmoury(c.saved);
    w.WriteData("State.json", saved);
    auto& state = PlayerStateController::I(w.world);
    EXPECT_EQ(SpotLayout(state), c.loaded);
    // After growing or shrinking, each spot's stored index must still equal its position.
    for (std::size_t i = 0; i < state.State().ArsenalData().WeaponSpots().size(); ++i)
      EXPECT_EQ(state.State().ArsenalData().WeaponSpots()[i].SpotIndex(), int(i));
    const std::string written = w.ReadData("State.json");
    // True for the "equal" case alone, where the load has nothing to adjust and must not touch the
    // file.
    if (std::string(c.loaded) == c.saved) {
      EXPECT_EQ(written, saved) << "an armoury as configured is left as saved";
    }

    // A second load finds the armoury as the first left it, and writes nothing.
    {
      engine::World again(testing_support::TestOptions(w.dir, true));
      core::MessageBusSettings settings;
      settings.log.folder = w.dir.Path();
      settings.log.waitPeriod = std::chrono::hours(1);
      core::MessageBus::Init(again, settings);
      // Game data belongs to a world, so the second one needs the same settings, or its load would
      // adjust the spots again.
      configure(again);
      EXPECT_EQ(SpotLayout(PlayerStateController::I(again)), c.loaded);
      EXPECT_EQ(w.ReadData("State.json"), written);
    }

    // Goes to the first world, whose controller is the one "state" refers to. The second world is
    // gone by now.
    core::MessageBus::Of(w.world).DispatchCommand(core::BuyNextWeaponSlotCommand());
    w.world.RunFrames(1);
    // Without an error the expectation is read as a layout, otherwise as part of the error's text.
    // A purchase that fails unexpectedly is caught too, since its error does not contain a layout.
    if (const auto errors = w.Errors(); errors.empty()) EXPECT_EQ(SpotLayout(state), c.afterNextPurchase);
    else EXPECT_THAT(errors.front(), HasSubstr(c.afterNextPurchase));
  }
}

// --- Checks after every load ---

TEST_F(PlayerStateTest, ALevelOrHealthOfTheLargestIntIsRefusedWithItsPath) {
  WriteData("State.json", R"({"Bank":{"Coins":5},"CharStats":{"Level":2147483647,"MaxHealth":2147483647,"MaxEnergy":150}})");
  auto& c = C();
  // Each refused number falls back to its default on its own, and each gets its own error naming
  // the field.
  EXPECT_EQ(c.State().CharStats().Level(), 1);
  EXPECT_EQ(c.State().CharStats().MaxHealth(), 100);
  const auto errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_THAT(errors[0], HasSubstr("/CharStats/Level is 2147483647"));
  EXPECT_THAT(errors[1], HasSubstr("/CharStats/MaxHealth is 2147483647"));
  EXPECT_THAT(Saved(), HasSubstr(R"("Level":1,"MaxHealth":100)"));
}

TEST_F(PlayerStateTest, ValidateValuesRunsInItsOrderAndSavesOnlyForTheSpots) {
  // The zeros are values the checks have to raise, and the single spot differs from the configured
  // number, which forces the rebuild and its save.
  const std::string fixture =
      R"({"Bank":{"Coins":999,"Gems":99},"CharStats":{"Level":0,"MaxHealth":0,"MaxEnergy":0},)"
      R"("ArsenalData":{"WeaponSpots":[{"SpotIndex":0,"State":2}]}})";
  WriteData("State.json", fixture);
  std::vector<std::string> asked;
  upgrades.energyMonument = 1;
  // Compares the file at the moment the upgrades are asked, which shows that no earlier check has
  // written it.
  upgrades.onAsk = [&] { asked.push_back("monument, file " + std::string(Saved() == fixture ? "untouched" : "written")); };
  tutorial.completed = false;
  tutorial.onAsk = [&] { asked.push_back("tutorial"); };
  auto& c = C();
  EXPECT_THAT(asked, ElementsAre("monument, file untouched")) << "the tutorial is asked at the start of play, not at load";
  const auto& s = c.State();
  EXPECT_EQ(s.CharStats().Level(), 1);
  EXPECT_EQ(s.CharStats().MaxHealth(), 100);
  // The default of 100 raised by half, because the energy monument is set to 1.
  EXPECT_EQ(s.CharStats().MaxEnergy(), 150);
  EXPECT_EQ(s.Bank().Coins(), 999);
  // The spot rebuild's save holds every earlier step.
  EXPECT_THAT(Saved(), HasSubstr(R"("Coins":999)"));
  EXPECT_THAT(Saved(), HasSubstr(R"("CharStats":{"Level":1,"MaxHealth":100,"MaxEnergy":150})"));

  // The purse of the tutorial's start changes memory only.
  const std::string rebuilt = Saved();
  // The balances change but the file does not, so a restart before the next save still finds the
  // 999 coins.
  c.ResetPurseInTutorial();
  EXPECT_THAT(asked, ElementsAre("monument, file untouched", "tutorial"));
  EXPECT_EQ(s.Bank().Coins(), 150);
  EXPECT_EQ(s.Bank().Gems(), 5);
  EXPECT_EQ(s.Bank().Beans(), 20);
  EXPECT_EQ(Saved(), rebuilt);

  // With the spots as configured the checks change memory only.
  tutorial.onAsk = nullptr;
  upgrades.onAsk = nullptr;
  auto again = Restart();
  again->SetInstance<core::ITutorialProgress>(&tutorial);
  auto& c2 = PlayerStateController::I(*again);
  // The 999 comes from the file, although the first world's purse was reset to 150 in memory.
  EXPECT_EQ(c2.State().Bank().Coins(), 999);
  EXPECT_EQ(Saved(), rebuilt);
}

TEST_F(PlayerStateTest, EarnedCurrenciesSurviveOnlyOnceTheTutorialIsDone) {
  WriteData("State.json", R"({"Bank":{"Coins":999,"MiracleStones":4}})");
  tutorial.completed = true;
  // With the tutorial completed the call leaves the purse alone.
  C().ResetPurseInTutorial();
  EXPECT_EQ(C().State().Bank().Coins(), 999);
  EXPECT_EQ(C().State().Bank().MiracleStones(), 4);

  // The state made before the tutorial's saves, as the town makes them: the start of play still resets.
  auto again = Restart();
  auto& c2 = PlayerStateController::I(*again);
  EXPECT_EQ(c2.State().Bank().Coins(), 999) << "nothing is decided at load";
  statetest::FakeTutorial running;
  running.completed = false;
  // Registered only after the controller was made: the reset looks up the tutorial when it is
  // called, not at load.
  again->SetInstance<core::ITutorialProgress>(&running);
  c2.ResetPurseInTutorial();
  EXPECT_EQ(c2.State().Bank().Coins(), 150);
  EXPECT_EQ(c2.State().Bank().MiracleStones(), 0);
  // "running" was declared after the world and is destroyed before it, so the world must give up
  // its pointer first.
  again->ClearInstance<core::ITutorialProgress>(&running);
}

TEST_F(PlayerStateTest, ANewStateStartsWithTheGameDatasPurse) {
  tutorial.completed = true;
  const auto& bank = C().State().Bank();
  EXPECT_EQ(bank.Coins(), 150);
  EXPECT_EQ(bank.Gems(), 5);
  EXPECT_EQ(bank.Beans(), 20);
  EXPECT_EQ(bank.MiracleStones(), 0);
  // With no save to load, making the state is enough to write it.
  EXPECT_THAT(Saved(), HasSubstr(R"("Bank":{"Gems":5,"Beans":20,"Coins":150,"MiracleStones":0})"));
}

TEST_F(PlayerStateTest, MonumentEnergyRoundsHalvesToEven) {
  // A half goes to the even neighbour: 25 gives 37.5 and then 38, but 15 gives 22.5 and then 22,
  // and 3 gives 4.5 and then 4. Rounding halves up would give 23 and 5.
  for (auto [initial, expected] : {std::pair{25, 38}, {15, 22}, {100, 150}, {1, 2}, {3, 4}, {0, 0}}) {
    SCOPED_TRACE(initial);
    statetest::StateWorld w;
    core::GameData data = core::GameData::Data(w.world);
    data.DefaultCharStats.InitialMaxEnergy = initial;
    core::GameData::Use(w.world, data);
    auto& c = PlayerStateController::I(w.world);
    c.SetIncreasedByMonumentMaxEnergy();
    EXPECT_EQ(c.State().CharStats().MaxEnergy(), expected);
    // Goes back to the game data's value instead of dividing the raised one, which could not undo
    // the rounding: 38 / 1.5 is not 25.
    c.SetBasicEnergyLevel();
    EXPECT_EQ(c.State().CharStats().MaxEnergy(), initial);
  }
}

// --- Quests ---

TEST_F(PlayerStateTest, QuestFlowFromStartToHandIn) {
  const auto& talk = FirstQuestOf(core::QuestSubType::TalkTo);
  auto& c = C();
  std::vector<std::string> hud;
  auto sub = c.State().Quests().OnQuestIdChanged.Subscribe([&](const std::string& id) { hud.push_back(id); });

  Send(core::StartQuestCommand(talk.Id));
  EXPECT_TRUE(c.HasActiveQuest());
  // The command carries just the quest's id; the giver is looked up in the game data.
  EXPECT_EQ(c.State().Quests().NpcId(), core::GameData::Data(world).GiverOf(talk.Id)->Character);
  EXPECT_EQ(c.State().Quests().QuestState(), QuestState::Active);
  EXPECT_THAT(Saved(), HasSubstr(R"("QuestState":1)"));

  Send(core::CompleteQuestCommand());
  Send(core::TalkToNpcCommand("Nobody"));
  // Uses the right person's id but the wrong kind of command, so a talk quest must not accept it.
  Send(core::VisitQuestPlaceCommand(talk.PersonId));
  EXPECT_THAT(Errors(), ElementsAre("Trying to complete not finished quest", "Npc [Nobody] is not part of your current quest",
                                    "Quest place [" + talk.PersonId + "] is not part of your current quest"));
  EXPECT_EQ(c.State().Quests().QuestState(), QuestState::Active);

  Send(core::TalkToNpcCommand(talk.PersonId));
  EXPECT_EQ(c.State().Quests().QuestState(), QuestState::Completed);
  EXPECT_THAT(Saved(), HasSubstr(R"("QuestState":2)"));

  // Accepted now that the quest is completed. Handing it in clears the current quest and moves its
  // id to the finished ones.
  Send(core::CompleteQuestCommand());
  EXPECT_FALSE(c.HasActiveQuest());
  EXPECT_THAT(c.State().Quests().CompletedQuets(), ElementsAre(talk.Id));
  EXPECT_THAT(Saved(), HasSubstr(R"("Quests":{"NpcId":"","QuestId":"","CompletedQuets":[")" + talk.Id + R"("],"QuestState":0})"));
  // Listeners hear of the quest's id, not of its state, so reaching Completed added no entry
  // between the start and the hand-in.
  EXPECT_THAT(hud, ElementsAre(talk.Id, ""));
}

TEST_F(PlayerStateTest, VisitQuestAndCancel) {
  const auto& visit = FirstQuestOf(core::QuestSubType::Visit);
  auto& c = C();
  Send(core::StartQuestCommand(visit.Id));
  Send(core::VisitQuestPlaceCommand(visit.PlaceId));
  EXPECT_EQ(c.State().Quests().QuestState(), QuestState::Completed);
  // Cancelling drops even a completed quest, and its id does not join the finished ones.
  Send(core::CancelCurrentQuestCommand());
  EXPECT_THAT(Saved(), HasSubstr(R"("Quests":{"NpcId":"","QuestId":"","CompletedQuets":[],"QuestState":0})"));
}

TEST_F(PlayerStateTest, QuestCommandsWithoutAQuestChangeNothing) {
  auto& c = C();
  const std::string before = Saved();
  Send(core::StartQuestCommand("no-such-quest"));
  Send(core::TalkToNpcCommand("Baker"));
  Send(core::CompleteQuestCommand());
  EXPECT_EQ(Saved(), before);
  EXPECT_FALSE(c.HasActiveQuest());
  const auto errors = Errors();
  EXPECT_THAT(errors, ::testing::Contains(HasSubstr("No quest giver has the quest [no-such-quest]")));
  EXPECT_THAT(errors, ::testing::Contains(HasSubstr("There is no current quest")));
}

// Loads saves with outdated quest records. The fixture's own controller is never made here, so
// just the restarted world's controller can rewrite the file.
TEST_F(PlayerStateTest, SavedQuestIdsTheTableNoLongerHoldsAreDroppedWithOneWarningAndTheRestKept) {
  const auto& talk = FirstQuestOf(core::QuestSubType::TalkTo);
  const auto& visit = FirstQuestOf(core::QuestSubType::Visit);
  const std::string giver = core::GameData::Data(world).GiverOf(visit.Id)->Character;
  struct Case {
    const char* name;
    std::string quests;  ///< The saved "Quests" record.
    std::string npc, current;
    QuestState state;
    std::vector<std::string> completed;
    std::vector<std::string> dropped;  ///< Named in the one warning.
  };
  // A vanished current quest takes its giver and state with it. Vanished finished ids are removed
  // one by one, with the order of the others kept. A wrong giver is replaced by the one the game
  // data names.
  const std::vector<Case> cases = {
      {"a current quest gone from the table frees the player, the completed stay",
       R"({"NpcId":"Baker","QuestId":"gone-quest","CompletedQuets":[")" + talk.Id + R"("],"QuestState":1})", "", "", QuestState::None,
       {talk.Id}, {"gone-quest"}},
      {"completed ids gone from the table go, the current quest and the others stay",
       R"({"NpcId":")" + giver + R"(","QuestId":")" + visit.Id + R"(","CompletedQuets":["old-1",")" + talk.Id +
           R"(","old-2"],"QuestState":2})",
       giver, visit.Id, QuestState::Completed, {talk.Id}, {"old-1", "old-2"}},
      {"a wrong giver of a known quest is mended without a warning (its reward would never come)",
       R"({"NpcId":"Nobody","QuestId":")" + visit.Id + R"(","CompletedQuets":[],"QuestState":1})", giver, visit.Id,
       QuestState::Active, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteData("State.json", R"({"Bank":{"Coins":7},"Quests":)" + c.quests + "}");
    auto again = Restart();
    auto& state = PlayerStateController::I(*again);
    const auto& quests = state.State().Quests();
    EXPECT_EQ(quests.NpcId(), c.npc);
    EXPECT_EQ(quests.QuestId(), c.current);
    EXPECT_EQ(quests.QuestState(), c.state);
    EXPECT_EQ(quests.CompletedQuets(), c.completed);
    EXPECT_EQ(state.State().Bank().Coins(), 7);
    const auto warnings = again->GetLog().LinesAt(engine::LogLevel::Warning);
    EXPECT_THAT(again->GetLog().LinesAt(engine::LogLevel::Error), IsEmpty()) << "a changed table is no damage";
    if (c.dropped.empty()) {
      EXPECT_THAT(warnings, IsEmpty());
      continue;
    }
    // Two dropped ids still share a single warning, which has to name both.
    ASSERT_EQ(warnings.size(), 1u);
    for (const auto& id : c.dropped) EXPECT_THAT(warnings[0], HasSubstr("[" + id + "]"));
    // Dropped for good: the next start reads them no more.
    EXPECT_THAT(Saved(), ::testing::Not(HasSubstr(c.dropped.front())));
  }
}

// --- Grants ---

TEST_F(PlayerStateTest, ExperienceGoesToTheHerosLevelWhenThereIsOne) {
  // Makes the controller, so that it is there to receive the command.
  C();
  Send(core::GivePlayerXpCommand(40, "XpRewardView"));  // no level yet: nothing, no error
  statetest::FakeLevel level;
  world.SetInstance<core::IExperienceReceiver>(&level);
  Send(core::GivePlayerXpCommand(60, "XpRewardView"));
  // The first 40 are lost, not kept until a receiver appears.
  EXPECT_THAT(level.grants, ElementsAre(60.f));
  EXPECT_THAT(Errors(), IsEmpty());
}

TEST_F(PlayerStateTest, BuildingACoinGrantPlaysItsEffectsWithOrWithoutAHero) {
  { core::GivePlayerCoinsCommand nobody(world, 5, "FarmBuilding"); }
  EXPECT_THAT(sounds.played, ElementsAre("CoinCollectd"));
  // Added after the first grant was built, so the particle count covers the next two only.
  auto* hero = world.CreateObject("Hero")->AddComponent<FakeHero>();
  world.SetInstance<core::IPlayerCharacter>(hero);
  core::GivePlayerCoinsCommand built(world, 5, "FortressBuilding");  // not sent
  core::GivePlayerCoinsCommand empty(world, 0, "FortressBuilding");
  // The grant of 5 gave one burst and one sound, the grant of 0 neither. The effects come from
  // constructing the command, so building one just to inspect it is not silent.
  EXPECT_EQ(hero->particles, 1);
  EXPECT_THAT(sounds.played, ElementsAre("CoinCollectd", "CoinCollectd"));
  EXPECT_EQ(C().State().Bank().Coins(), core::GameData::Data(world).DefaultCharStats.InitialCoins) << "built, not sent";
  EXPECT_EQ(core::MessageToJsonText(built).find(R"("Coins":5,"From":"FortressBuilding")") != std::string::npos, true);
}

}  // namespace

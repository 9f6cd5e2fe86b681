// The chests of the default town: the daily random chests rolled at free
// places with ground under them, the hero opening a chest and receiving its
// table's loot (the chests' rolls scripted), the COMMON table, the states
// that hold through a restart of the same day and clear on a new one, and
// the loot that a war or a closed game cuts short, credited once.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/play_session.h"
#include "core/flow/mode_changer.h"
#include "core/saves/saves_manager.h"
#include "core/state/player_state_controller.h"
#include "economy/beans/bean_controller.h"
#include "economy/build_places/build_upgrade_system.h"
#include "economy/chests/chest_new.h"
#include "economy/chests/chests_manager.h"
#include "economy/pickups/pickups.h"
#include "engine/world.h"
#include "hero/character_controller.h"
#include "hero/item_rules.h"
#include "hero/level_manager.h"
#include "hero/wearing_item.h"
#include "screens/game_controller.h"
#include "scripted_draws.h"
#include "temp_dir.h"

namespace {

using economy::ChestNew;
using economy::ChestPiece;
using economy::ChestsManager;
using Kind = ChestPiece::Kind;
using engine::Vec3;

// Restarts are played by building a second world over the same temporary directory: the stored
// keys live on, everything in memory is made anew. A test therefore calls Start first and may call
// it again as often as it needs.
class TownChests : public ::testing::Test {
 protected:
  /// Starts (or starts again) the town; `before` edits the stored keys first.
  void Start(const std::function<void(engine::Preferences&)>& before = {}) {
    if (world) world->Step();  // the frame's end stores what it changed
    // A fresh world has no script, so its chests roll by their usual source until Script is
    // called. Until then draws is null and must not be read.
    draws.reset();
    world.reset();
    world = std::make_unique<engine::World>(testing_support::TestOptions(dir, true));
    // The tutorial mark is stored before the caller's edits run, and both come before the town
    // loads. The caller has the last word: a DeleteAll in it removes the mark too, and the town
    // then loads from empty keys.
    core::SavesManager::StoreTutorialCompleted(world->Prefs());
    if (before) before(world->Prefs());
    app::LoadTown(*world);
    // The start of play: peace, or the saved preparation or war (which starts as preparation).
    core::SavesManager::I(*world)->LoadGame();
    // Half a second of play lets the mode change settle and the day's random chests be made before
    // a test looks at them.
    world->RunSeconds(0.5);
    manager = world->FindObjectOfType<ChestsManager>();
    ASSERT_NE(manager, nullptr);
    hero = hero::CharacterController::Ref(*world);
    ASSERT_NE(hero, nullptr);
  }
  /// The chests' next rolls, in order.
  void Script(std::vector<int> values) {
    // The script must hold exactly the rolls the next step asks for, in the order asked; tests
    // check Left() for 0 to prove that none was skipped.
    draws = std::make_unique<wartest::ScriptedDraws>(std::move(values));
    // The hook sits in the current world, so Script has to follow Start; a script set earlier is
    // gone with the old world.
    world->System<economy::ChestDraws>().scripted = draws->Fn();
  }
  // Only the hook is cleared. The draws object stays, so its Asked() and Left() can still be read
  // afterwards.
  void Unscript() { world->System<economy::ChestDraws>().scripted = nullptr; }
  // The numbers are 0 for peace, 1 for preparation and 2 for war. The step afterwards lets the
  // chests react to the change before the caller checks anything.
  void Mode(int m) {
    core::ModeChanger::I(*world)->SetMode(m);
    world->Step();
  }
  // A day turns when peace follows a war, so the war has to come first. That peace closes the
  // permanent chests again and rolls new random ones.
  void NewDay() {
    Mode(2);
    Mode(0);
  }
  core::PlayerStateController& State() { return core::PlayerStateController::I(*world); }
  int Beans() { return State().State().Bank().Beans(); }
  int Coins() { return State().State().Bank().Coins(); }
  int Gems() { return State().State().Bank().Gems(); }
  int Stones() { return State().State().Bank().MiracleStones(); }
  engine::Preferences& Prefs() { return world->Prefs(); }
  /// The hero steps into the chest and back out.
  void Open(ChestNew* chest) {
    ASSERT_NE(chest, nullptr);
    // Being moved onto the chest is enough to open it. The loot's clock starts here, so about 0.2
    // s of it has already run when Open returns; the waits in the tests count on that.
    hero->transform().SetPosition(chest->transform().Position());
    world->RunSeconds(0.2);
    hero->transform().SetPosition({6, 0, 45});
    world->Step();
  }
  std::vector<int> RandomPlaces() {
    std::vector<int> out;
    for (auto* c : manager->Random()) out.push_back(c->placeNum);
    // Sorted, so that two lists compare whatever order the chests were made in, and a place used
    // twice shows up as two equal neighbours.
    std::sort(out.begin(), out.end());
    return out;
  }
  template <class T>
  int Count() {
    return int(world->FindObjectsOfType<T>().size());
  }
  /// Beans a chest threw that lie on the ground (a row's beans carry their row's key).
  int ThrownBeans() {
    int n = 0;
    for (auto* b : world->FindObjectsOfType<economy::BeanController>()) n += b->_saveName.empty() ? 1 : 0;
    return n;
  }

  // Members are destroyed in reverse order: the world goes first, then the draws its hook calls,
  // and last the directory that holds its stored keys. Keep this order when adding fields.
  testing_support::TempDir dir;
  std::unique_ptr<wartest::ScriptedDraws> draws;
  std::unique_ptr<engine::World> world;
  // Both pointers are borrowed from the current world and fetched again by each Start. Any chest
  // pointer a test took before a restart is dead after it and must be fetched anew from the
  // manager.
  ChestsManager* manager = nullptr;
  hero::CharacterController* hero = nullptr;
};

TEST_F(TownChests, TheTownHasItsChestsAndANewPeaceRollsThreeRandomOnesAtDistinctPlacesOnTheGround) {
  Start();
  // The tomb's chest is the last of the four, at index 3; it counts here although it stays hidden
  // until the tomb is built.
  EXPECT_EQ(manager->Permanent().size(), 4u) << "three chests and the tomb";
  EXPECT_EQ(manager->OneTime().size(), 2u);
  for (auto* c : manager->OneTime()) EXPECT_TRUE(c->oneTimeChest);
  const auto places = RandomPlaces();
  ASSERT_EQ(places.size(), 3u);
  EXPECT_TRUE(std::adjacent_find(places.begin(), places.end()) == places.end()) << "each place once";
  EXPECT_EQ(Prefs().GetInt(ChestsManager::kRandomChestsSpawned), 1);
  for (auto* c : manager->Random()) {
    // placeNum does double duty: it is the index into the list of places and the number in the
    // stored keys of state and rarity.
    const Vec3 at = manager->_chestsRandomPlaces[std::size_t(c->placeNum)]->transform.Position();
    // Only x and z are compared, because the chest's height comes from the ground found under the
    // place and not from the place itself.
    EXPECT_NEAR(c->transform().Position().x, at.x, 1e-4f);
    EXPECT_NEAR(c->transform().Position().z, at.z, 1e-4f);
    // For a random place 1 means that a chest stands there, still closed. This differs from a
    // permanent chest's key, where 1 means opened.
    EXPECT_EQ(Prefs().GetInt(ChestsManager::RandomKey(c->placeNum)), 1);
    // The default of -1 makes a missing rarity key fail the check below, where a default of 0
    // would pass as COMMON.
    const int k = Prefs().GetInt(ChestsManager::RarityKey(c->placeNum), -1);
    ASSERT_TRUE(k == 0 || k == 1);
    EXPECT_EQ(c->_rarity, k == 0 ? ChestNew::Rarity::COMMON : ChestNew::Rarity::RARE);
    EXPECT_FALSE(c->empty);
  }
}

// Each row marks some of the seven places as taken or groundless between the war and the peace,
// then looks at which places the peace's roll used.
TEST_F(TownChests, ANewPeaceDrawsAmongFreePlacesOnlyAndMakesFewerWhenTooFewAreFree) {
  struct Row {
    const char* what;
    std::vector<int> taken;    // places whose state is not 0 on a new day
    std::vector<int> noGround;  // places lifted out of the ground ray's reach
    std::vector<int> expected;
  };
  // An empty expected list means that the outcome is not one fixed set: either any three of the
  // free places, or no chest when none is free. With 0, 2 and 4 taken, the free ones are 1, 3, 5
  // and 6, and any three of them will do.
  const Row rows[] = {
      {"four free places", {0, 2, 4}, {}, {}},
      {"two free places", {0, 1, 2, 3, 4}, {}, {5, 6}},
      {"none free", {0, 1, 2, 3, 4, 5, 6}, {}, {}},
      {"rays that miss", {}, {0, 1, 2, 3, 4}, {5, 6}},
      {"taken and missing", {0, 1, 2}, {3, 4, 5}, {6}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Start([](engine::Preferences& p) { p.DeleteAll(); });
    // The war comes before the edits so that the coming peace is a new day and its roll reads the
    // keys and positions set here.
    Mode(2);
    for (int p : r.taken) Prefs().SetInt(ChestsManager::RandomKey(p), 1);
    // At a height of 50 the ray down from the place no longer reaches the ground, so the place
    // counts as unusable although its key says free.
    for (int p : r.noGround) manager->_chestsRandomPlaces[std::size_t(p)]->transform.SetPosition({0, 50, 40});
    Mode(0);
    const auto places = RandomPlaces();
    if (r.expected.empty()) {
      // Three of the free ones.
      std::vector<int> free;
      for (int p = 0; p < 7; ++p)
        if (std::find(r.taken.begin(), r.taken.end(), p) == r.taken.end() &&
            std::find(r.noGround.begin(), r.noGround.end(), p) == r.noGround.end())
          free.push_back(p);
      if (free.empty()) {
        EXPECT_TRUE(places.empty());
        continue;
      }
      // With four places free the count is exact but the choice is random, so each place is only
      // checked for being among the free ones.
      ASSERT_EQ(places.size(), 3u);
      for (int p : places) EXPECT_NE(std::find(free.begin(), free.end(), p), free.end()) << p;
    } else {
      EXPECT_EQ(places, r.expected);
    }
    // A chest made in spite of a missed ray would be left at the default position, the origin;
    // this catches it even when the place numbers look right.
    for (auto* c : manager->Random()) EXPECT_GT(glm::length(c->transform().Position()), 1.0f) << "never at the origin";
  }
}

// The script fixes the amounts, and Asked() records the range of each draw, so both the table and
// the order of its draws are pinned. Ranges leave out their upper end: coins of [5, 25) give at
// most 24.
TEST_F(TownChests, TheCommonTableIsFixedAndItsAmountsAreDrawnWhenTheChestIsMade) {
  Start();
  struct Row {
    std::vector<int> draws;  // beans [1, 7), coins [5, 25), bricks [1, 2), gem of 2 [0, 100)
    int beans, coins, gems;
  };
  // The last draw decides the gems: below 10 gives two, otherwise one. The rows take both sides of
  // that edge, 10 for one gem and 9 for two.
  const Row rows[] = {{{1, 5, 1, 10}, 1, 5, 1}, {{6, 24, 1, 9}, 6, 24, 2}, {{3, 12, 1, 0}, 3, 12, 2}};
  for (const Row& r : rows) {
    Script(r.draws);
    auto* c = world->Instantiate("ChestCommon", {0, 0, 40})->GetComponent<ChestNew>();
    // Nothing has stepped since Instantiate, so the amounts are drawn while the chest is being
    // made and not when it is opened.
    EXPECT_EQ(draws->Left(), 0u);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 7}, {5, 25}, {1, 2}, {0, 100}}), draws->Asked());
    EXPECT_EQ(c->_beansNum, r.beans);
    EXPECT_EQ(c->_goldNum, r.coins);
    EXPECT_EQ(c->_gemsNum, r.gems);
    EXPECT_EQ(c->_miracleStonesNum, 1);
    EXPECT_EQ(c->_buildBricksNum, 1);
    // A brick amount of 1 goes with a brick chance of 0, so this table draws the amount but does
    // not pay it out.
    EXPECT_EQ((std::vector<int>{c->_beansChance, c->_goldChance, c->_gemsChance, c->_cardChance, c->_itemChance,
                                c->_miracleStoneChance, c->_buildBrickChance}),
              (std::vector<int>{100, 15, 2, 3, 5, 10, 0}));
  }
  // A rarer template keeps its own table and draws nothing.
  Script({});
  auto* rare = world->Instantiate("ChestRare", {0, 0, 40})->GetComponent<ChestNew>();
  EXPECT_TRUE(draws->Asked().empty());
  EXPECT_EQ(rare->_goldChance, 60);
  EXPECT_EQ(rare->_goldNum, 40);
}

// A group pays when its roll is below its chance. The scripted 14, 1, 9, 2 and 4 are the highest
// rolls that still pay against chances of 15, 2, 10, 3 and 5, while the bricks' 0 is not below 0
// and pays nothing.
TEST_F(TownChests, TheHeroOpeningAChestGetsItsExperienceAndItsRolledLootInOrder) {
  Start();
  ChestNew* chest = manager->Permanent()[0];
  ASSERT_FALSE(chest->empty);
  const int beans = Beans(), beansNum = chest->_beansNum;
  const float xp = hero::LevelManager::I(*world)->CurrentXP();
  // Beans, coins, gems, miracle stones, bricks (chance 0), card, item; then
  // better (10 < 75) and the type (60: a weapon).
  Script({0, 14, 1, 9, 0, 2, 4, 10, 60});
  Open(chest);
  // All rolls are used up before a single piece has left the chest: the loot is settled at the
  // opening, and the routine only hands it out.
  EXPECT_EQ(draws->Left(), 0u);
  EXPECT_TRUE(chest->empty);
  EXPECT_EQ(Prefs().GetInt(ChestsManager::PermanentKey(0)), 1);
  EXPECT_NEAR(hero::LevelManager::I(*world)->CurrentXP(), xp + 30, 1e-3);
  std::vector<Kind> kinds;
  for (const auto& p : chest->LootLeft()) kinds.push_back(p.kind);
  // Each bean is a piece of its own, whereas coins are one piece carrying an amount. Three beans
  // with the five other groups make eight pieces.
  std::vector<Kind> expected(std::size_t(beansNum), Kind::BEAN);
  for (Kind k : {Kind::COINS, Kind::GEMS, Kind::MIRACLE_STONE, Kind::CARD, Kind::ITEM}) expected.push_back(k);
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(chest->LootLeft().back().templ, "Weapon2") << "the first weapon above the best found (none: 1)";
  // Nothing leaves before 1.2 s, then a piece every 0.3 s; beans pop out
  // and wait on the ground for the hero.
  world->RunSeconds(0.8);
  EXPECT_EQ(ThrownBeans(), 0);
  // With the 0.2 s spent in Open, about 1.4 s have passed: later than the first piece at 1.2 s and
  // earlier than the second at 1.5 s.
  world->RunSeconds(0.4);
  EXPECT_EQ(ThrownBeans(), 1);
  // Long enough for any bean count: with eight pieces the last one leaves at 1.2 + 7 * 0.3 = 3.3
  // s, and this wait ends at about 4.3 s.
  world->RunSeconds(0.3 * double(expected.size()) + 0.5);
  EXPECT_FALSE(chest->LootRunning());
  EXPECT_EQ(ThrownBeans(), beansNum);
  EXPECT_EQ(Beans(), beans) << "not taken yet";
  const auto coins = world->FindObjectsOfType<economy::CoinController>();
  ASSERT_EQ(coins.size(), 1u);
  EXPECT_EQ(coins[0]->GetQuantity(), chest->_goldNum);
  // Miracle stones are thrown as objects with the same controller as gems, so this count takes in
  // both.
  EXPECT_EQ(Count<economy::GemController>(), 2) << "the gem and the miracle stone";
  bool weapon = false;
  for (auto* item : world->FindObjectsOfType<hero::WearingItem>()) weapon |= item->gameObject().Name().find("Weapon2") == 0;
  EXPECT_TRUE(weapon);
  EXPECT_EQ(Prefs().GetInt(hero::HighestNumberKey(hero::ItemTypes::WEAPON)), 2);
  // The pickups and the card lying there untaken are all the chest still owes.
  const auto owed = economy::pending_loot::Read(*world);
  ASSERT_EQ(owed.size(), 1u);
  std::vector<Kind> lying;
  for (const auto& p : owed[0].pieces) lying.push_back(p.kind);
  // The weapon is not on this list: once thrown it is no longer owed, and its number is already
  // stored as the best found.
  std::vector<Kind> untaken(std::size_t(beansNum), Kind::BEAN);
  for (Kind k : {Kind::COINS, Kind::GEMS, Kind::MIRACLE_STONE, Kind::CARD}) untaken.push_back(k);
  EXPECT_EQ(lying, untaken);
  // An open chest gives nothing more.
  Script({});
  Open(chest);
  world->RunSeconds(2);
  EXPECT_EQ(ThrownBeans(), beansNum);
}

TEST_F(TownChests, OpenedChestsStayOpenThroughARestartOfTheSameDayAndCloseOnANewDay) {
  Start([](engine::Preferences& p) { p.DeleteAll(); });
  ChestNew* permanent = manager->Permanent()[0];
  ChestNew* oneTime = manager->OneTime()[0];
  ChestNew* random = manager->Random()[0];
  // The number is copied because the chest itself dies with the world at the first restart, while
  // the checks after it still need to know which place was opened.
  const int openedPlace = random->placeNum;
  const auto places = RandomPlaces();
  const auto rarities = [&] {
    std::vector<std::pair<int, ChestNew::Rarity>> out;
    // Pairs of place and rarity, sorted, show that each place got its own template back and not
    // merely that the same set of rarities came again.
    for (auto* c : manager->Random()) out.emplace_back(c->placeNum, c->_rarity);
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto made = rarities();
  for (auto* c : {permanent, oneTime, random}) Open(c);
  world->RunSeconds(8);
  const auto states = [&] {
    std::vector<bool> out;
    // Each entry says whether a chest is in its expected state, open at the opened place and
    // closed elsewhere, so a correct town gives three times true.
    for (auto* c : manager->Random()) out.push_back(c->placeNum == openedPlace ? c->empty : !c->empty);
    return out;
  };
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode == 0 ? "peace" : "preparation");
    // The stored mode is changed before the restart, because Start's LoadGame reads it to decide
    // where play resumes. The chests must come back the same in either mode.
    if (mode == 1) core::SavesManager::I(*world)->SaveCurrentMode(1);
    Start();
    EXPECT_TRUE(manager->Permanent()[0]->empty);
    EXPECT_FALSE(manager->Permanent()[1]->empty);
    EXPECT_TRUE(manager->OneTime()[0]->empty);
    EXPECT_FALSE(manager->OneTime()[1]->empty);
    EXPECT_EQ(RandomPlaces(), places) << "the day's places again";
    EXPECT_EQ(rarities(), made) << "and the same templates";
    EXPECT_EQ(states(), std::vector<bool>(3, true)) << "the opened one open, the others closed";
  }
  // The three kinds part here: permanent chests close, random ones are replaced by new closed
  // ones, and a one-time chest stays open.
  NewDay();
  EXPECT_FALSE(manager->Permanent()[0]->empty);
  EXPECT_TRUE(manager->OneTime()[0]->empty) << "once, for the whole game";
  ASSERT_EQ(manager->Random().size(), 3u);
  for (auto* c : manager->Random()) EXPECT_FALSE(c->empty);
  // And after further wars and restarts.
  NewDay();
  Start();
  EXPECT_TRUE(manager->OneTime()[0]->empty);
  EXPECT_FALSE(manager->Permanent()[0]->empty);
}

// Loot is in one of three states when it is cut short: taken, lying on the ground, or still inside
// the chest. The tests follow each piece from the last two states to a single payment through the
// stored list of what is owed.
class CutShort : public TownChests {
 protected:
  /// Opens the first permanent chest with beans, coins, gems and one
  /// miracle stone rolled, and lets the first bean out.
  void OpenAndCut() {
    Start([](engine::Preferences& p) { p.DeleteAll(); });
    chest = manager->Permanent()[0];
    // The balances are read before the opening, so each later check is the starting balance plus
    // the chest's own amounts.
    beans = Beans(), coins = Coins(), gems = Gems(), stones = Stones();
    // The first four groups pay. The bricks' 0 is not below their chance of 0, and 99 is too high
    // for the card and the item, so beans, coins, gems and one stone are all there is.
    Script({0, 0, 0, 0, 0, 99, 99});
    Open(chest);
    // The script is used up. Later steps make new chests when a day turns, and these must roll by
    // the usual source.
    Unscript();
    // About 1.4 s after the opening one bean is out and the next, due at 1.5 s, is not. A longer
    // wait would put more beans on the ground and break the count of one that the checks rely on.
    world->RunSeconds(1.2);
    ASSERT_EQ(ThrownBeans(), 1) << "the first bean out, on the ground";
    ASSERT_TRUE(chest->LootRunning());
    beansNum = chest->_beansNum, goldNum = chest->_goldNum, gemsNum = chest->_gemsNum;
  }
  /// Everything once; the bean thrown before the cut lies on the ground,
  /// owed until taken or until the next start pays it.
  void ExpectAllOnce(bool lyingBeanPaid) {
    // With 10 beans at first and 4 in the chest, this is 13 while the thrown bean lies there and
    // 14 once it is paid.
    EXPECT_EQ(Beans(), beans + beansNum - (lyingBeanPaid ? 0 : 1));
    EXPECT_EQ(Coins(), coins + goldNum);
    EXPECT_EQ(Gems(), gems + gemsNum);
    EXPECT_EQ(Stones(), stones + 1);
    EXPECT_EQ(OwedBeans(), lyingBeanPaid ? 0 : 1);
    // When nothing is owed the key itself is gone, not stored as an empty list.
    EXPECT_EQ(Prefs().HasKey(economy::pending_loot::kKey), !lyingBeanPaid);
  }
  /// The beans on the owed list; fails on anything else there.
  int OwedBeans() {
    int n = 0;
    for (const auto& e : economy::pending_loot::Read(*world))
      for (const auto& p : e.pieces) {
        // A piece of another kind fails the test but is still added, so the sum is only meaningful
        // when this check holds.
        EXPECT_EQ(p.kind, economy::ChestPiece::Kind::BEAN) << "only beans are left owed";
        n += p.amount;
      }
    return n;
  }
  ChestNew* chest = nullptr;
  int beans = 0, coins = 0, gems = 0, stones = 0;
  int beansNum = 0, goldNum = 0, gemsNum = 0;
};

TEST_F(CutShort, AWarDuringTheRoutineCreditsWhatIsStillInsideOnce) {
  OpenAndCut();
  // The town spends coins of its own meanwhile: the coins count from the cut.
  coins = Coins();
  // The war ends the routine at once and pays what is still inside straight to the balance. The
  // bean already thrown is not touched and stays owed.
  Mode(2);
  EXPECT_FALSE(chest->LootRunning());
  ExpectAllOnce(false);
  EXPECT_EQ(Count<economy::CoinController>(), 0) << "credited, not thrown";
  // The base is set anew from the present balance, so the coin checks after this point fail if the
  // chest's coins are paid a second time.
  coins = Coins() - goldNum;
  world->RunSeconds(5);
  Mode(0);
  // This start pays the bean left lying; the next one repeats the check to show that the payment
  // also removed it from the list.
  Start();
  ExpectAllOnce(true);
  Start();
  ExpectAllOnce(true);
}

TEST_F(CutShort, AGameClosedDuringTheRoutineIsPaidAtTheNextStartOnce) {
  OpenAndCut();
  world->Step();
  // Read after the last step, so that coins the town spent meanwhile do not disturb the difference
  // measured across the restart.
  coins = Coins();
  Start();
  // The old chest belonged to the closed world; the same index gives its counterpart in the new
  // one.
  chest = manager->Permanent()[0];
  EXPECT_TRUE(chest->empty) << "opened today";
  EXPECT_EQ(Beans(), beans + beansNum) << "the bean thrown before the close as well";
  EXPECT_EQ(Coins(), coins + goldNum);
  EXPECT_EQ(Gems(), gems + gemsNum);
  EXPECT_EQ(Stones(), stones + 1);
  EXPECT_FALSE(Prefs().HasKey(economy::pending_loot::kKey));
  Start();
  EXPECT_EQ(Beans(), beans + beansNum) << "paid once";
  EXPECT_EQ(Coins(), coins + goldNum);
}

TEST_F(CutShort, PickupsLeftToVanishAreOwedUntilThenAndNotPaidAfter) {
  OpenAndCut();
  // The largest loot here is six beans and three other pieces, the last of which leaves at 1.2 + 8
  // * 0.3 = 3.6 s, so the routine is over well before this wait ends.
  world->RunSeconds(8);
  ASSERT_FALSE(chest->LootRunning());
  EXPECT_EQ(Coins(), coins) << "a coin pile pays when taken";
  EXPECT_TRUE(Prefs().HasKey(economy::pending_loot::kKey)) << "owed while it lies there";
  world->RunSeconds(65);
  EXPECT_EQ(Count<economy::CoinController>(), 0) << "vanished untaken";
  EXPECT_EQ(Beans(), beans);
  EXPECT_EQ(OwedBeans(), beansNum) << "beans do not vanish: all still owed as they lie";
  // Taken after the pickups have vanished, so any coin or gem that the restart still paid for them
  // would show as a difference.
  coins = Coins(), gems = Gems();
  Start();
  EXPECT_EQ(Coins(), coins) << "what vanished is not paid at the next start";
  EXPECT_EQ(Gems(), gems);
  EXPECT_EQ(Beans(), beans + beansNum) << "the beans lying untaken are paid at the next start, once";
  EXPECT_FALSE(Prefs().HasKey(economy::pending_loot::kKey));
  Start();
  EXPECT_EQ(Beans(), beans + beansNum);
}

TEST_F(CutShort, DamagedOwedLootIsReportedOnceAndDropped) {
  Start([](engine::Preferences& p) { p.DeleteAll(); });
  // Each case begins with all keys deleted, so the balances of this first fresh start are the base
  // for every one of them.
  const int newBeans = Beans(), newCoins = Coins();
  // Wraps the pieces in a sound entry, so that in the cases built with it only the pieces
  // themselves can be at fault.
  const auto entry = [](const std::string& pieces) {
    return "[{\"chest\": \"StateOfPermanentChest0\", \"at\": [0, 0, 0], \"pieces\": [" + pieces + "]}]";
  };
  const std::string coins7 = R"({"kind": 1, "amount": 7, "record": false, "template": "CoinPile"})";
  // The last case mixes good and bad: the pile pays 7 coins, the bean of -1 is dropped, and the 2
  // beans are paid although their template is a number. That makes 2 beans and 7 coins, with one
  // error line for the whole stored text.
  struct Case {
    std::string stored;
    int beans, coins;  // what is still paid
  };
  // Every damaged value costs one line and only its damaged part; none stops the start.
  const std::vector<Case> cases = {
      {"not json", 0, 0},
      {"{\"chest\": 1}", 0, 0},
      {"[{\"chest\": 1, \"at\": [0, 0, 0], \"pieces\": []}]", 0, 0},
      {"[{\"chest\": \"x\", \"pieces\": [{\"kind\": 9}]}]", 0, 0},
      {entry(R"({"kind": 1, "amount": -5, "template": "CoinPile"})"), 0, 0},
      {entry(R"({"kind": 0, "amount": 0})"), 0, 0},
      {entry(R"({"kind": 1, "amount": "12", "template": "CoinPile"})"), 0, 0},
      {entry(R"({"kind": 1, "amount": 1e12, "template": "CoinPile"})"), 0, 0},
      {entry(R"({"kind": "1", "amount": 3, "template": "CoinPile"})"), 0, 0},
      {entry(R"({"kind": 5, "amount": 1, "template": "NoSuchTemplate"})"), 0, 0},
      {entry(R"({"kind": 5, "amount": 1, "template": "Armour1"})"), 0, 0},
      {entry(R"({"kind": 6, "amount": 1, "template": "CoinPile"})"), 0, 0},
      {entry(R"({"kind": 4, "amount": 1, "template": "CoinPile"})"), 0, 0},
      {entry(coins7 + R"(, {"kind": 0, "amount": -1}, {"kind": 0, "amount": 2, "template": 4})"), 2, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Start([&](engine::Preferences& p) {
      p.DeleteAll();
      // Stored before the town loads, since owed loot is read and paid while the game starts.
      p.SetString(economy::pending_loot::kKey, c.stored);
    });
    EXPECT_EQ(Beans(), newBeans + c.beans);
    EXPECT_EQ(Coins(), newCoins + c.coins);
    // The key goes even when nothing in it could be paid; otherwise the same damage would be
    // reported again at each start.
    EXPECT_FALSE(Prefs().HasKey(economy::pending_loot::kKey));
    const auto errors = world->GetLog().LinesAt(engine::LogLevel::Error);
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& l) { return l.find(economy::pending_loot::kKey) != std::string::npos; }),
              1);
  }
  // Sound pieces of every kind pass, and are paid once.
  Start([&](engine::Preferences& p) {
    p.DeleteAll();
    p.SetString(economy::pending_loot::kKey,
                entry(coins7 + R"(, {"kind": 6, "amount": 1, "record": false, "template": "Armour1"},
                                   {"kind": 5, "amount": 1, "template": "LootCard"},
                                   {"kind": 4, "amount": 1, "template": "BuildBrick"})"));
  });
  EXPECT_EQ(Coins(), newCoins + 7);
  auto* statue = world->FindObjectOfType<economy::BuildUpgradeSystem>();
  ASSERT_NE(statue, nullptr);
  EXPECT_EQ(statue->_curBuildBricks, 1) << "an owed brick is counted at the statue";
  EXPECT_TRUE(world->GetLog().LinesAt(engine::LogLevel::Error).empty());
  // A chest cut short still round-trips through the stored text.
  OpenAndCut();
  EXPECT_EQ(economy::pending_loot::Read(*world).size(), 1u);
}

TEST_F(TownChests, AChestsRollsAndPicksLeaveTheWorldsStreamWhereItWas) {
  Start([](engine::Preferences& p) { p.DeleteAll(); });
  // With 5 as the best weapon found, a roll for a lower one has weapons 1 to 4 to pick from, so a
  // real choice takes place.
  Prefs().SetInt(hero::HighestNumberKey(hero::ItemTypes::WEAPON), 5);
  ChestNew* chest = manager->Permanent()[0];
  // Every group pays; the item is a lower weapon than the best, a pick among four.
  Script({0, 0, 0, 0, 0, 0, 0, 99, 99});
  // A copy of the generator, not a reference. Both are advanced once below, and their next values
  // agree only if rolling the loot took nothing from the world's own stream.
  engine::Random before = world->Rng();
  // Called directly, without the hero, so no time passes and nothing else in the town can draw
  // from the stream in between.
  const auto loot = chest->RollLoot();
  ASSERT_FALSE(loot.empty());
  EXPECT_EQ(loot.back().kind, Kind::ITEM);
  EXPECT_EQ(world->Rng().NextU64(), before.NextU64());
  EXPECT_EQ(draws->Left(), 0u);
}

TEST_F(TownChests, TheTombChestShowsOnlyOnceTheTombIsBuilt) {
  Start([](engine::Preferences& p) { p.DeleteAll(); });
  ChestNew* tomb = manager->Permanent()[3];
  ASSERT_TRUE(tomb->gameObject().CompareTag("Tomb"));
  EXPECT_FALSE(tomb->gameObject().ActiveInHierarchy());
  NewDay();
  EXPECT_FALSE(tomb->gameObject().ActiveInHierarchy());
  // The purchase is written as a key only; the chest is looked at after the next day has turned
  // and the manager has gone through its chests again.
  Prefs().SetInt(ChestsManager::kTombPurchased, 1);
  NewDay();
  EXPECT_TRUE(tomb->gameObject().ActiveInHierarchy());
  EXPECT_FALSE(tomb->empty);
  // Counted over the log of the whole world, so the two earlier peaces, with the tomb not yet
  // built, must not have written the line either.
  int told = 0;
  for (const auto& l : world->GetLog().Lines()) told += l.text == "Spawn Tomb Active";
  EXPECT_EQ(told, 1);
}

}  // namespace

namespace {

TEST_F(TownChests, AChestOfAHundredThousandBeansThrowsABoundedNumberWithALine) {
  Start();
  ChestNew* chest = manager->Permanent()[0];
  // Marks the amounts as set by hand; without it the common table would draw its own numbers over
  // the ones below.
  chest->_custom = true;
  chest->_beansNum = 100000;
  chest->_miracleStonesNum = 5000;
  // Run again by hand because the chest already set its chances when it was made, before these
  // amounts were put in.
  chest->SetLootChances();
  EXPECT_EQ(chest->_beansNum, 100);
  EXPECT_EQ(chest->_miracleStonesNum, 100);
  int lines = 0;
  for (const auto& l : world->GetLog().LinesAt(engine::LogLevel::Error))
    if (l.find("is more than 100 pieces") != std::string::npos) ++lines;
  // One line for each amount cut down, the beans and the stones, and not one for each piece left
  // out.
  EXPECT_EQ(lines, 2);
}

}  // namespace

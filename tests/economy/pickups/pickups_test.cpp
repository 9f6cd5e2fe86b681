// Pickups in the default town: coin piles, gems, miracle stones and black
// arrows made from their templates, flying out of a chest and landing,
// taken by the hero walking over them and credited once, vanishing when
// nobody takes them; and the reward zones that send the bank's grants.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "core/flow/mode_changer.h"
#include "core/state/player_state_controller.h"
#include "core/saves/game_starter.h"
#include "economy/all_items_needed.h"
#include "economy/pickups/pickups.h"
#include "economy/pickups/reward_views.h"
#include "engine/physics/collider.h"
#include "engine/presentation/particles.h"
#include "hero/level_manager.h"
#include "hero_town.h"
#include "screens/game_controller.h"
#include "war/waves/loot_spawner.h"

namespace {

using economy::CoinController;
using economy::FlyingPickup;
using economy::GemController;

// Puts pickups and reward zones into the running town, walks the hero through them by joystick and
// compares the bank, the save file, the particles and the level before and after. Balances carry
// over within a test, so gains are measured as differences from a baseline taken just before the
// walk. Handles tell whether an object still exists, since a raw pointer could not be asked once
// its pickup is gone. The usual order is to park the hero, place something on the line ahead of
// him, note the baseline and walk.
class TownPickups : public herotest::HeroTown {
 protected:
  core::PlayerStateController& State() { return core::PlayerStateController::I(world); }
  int Coins() { return State().State().Bank().Coins(); }
  int Gems() { return State().State().Bank().Gems(); }
  int Stones() { return State().State().Bank().MiracleStones(); }
  // Reads the whole file anew on each call, so two results can be compared to see whether a save
  // happened between them. A file that cannot be opened gives an empty string.
  std::string Saved() {
    std::ifstream in(dir / "data/State.json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  /// The hero stands still at (6, 0, 30), facing the way he walks.
  void Park() {
    // The short run afterwards lets the move settle before anything is placed in front of him.
    hero->transform().SetPosition({6, 0, 30});
    world.RunSeconds(0.3);
  }
  /// He walks two metres and more forward and stops.
  void WalkOver() {
    Joystick({0, 1});
    world.RunSeconds(1);
    Joystick({0, 0});
    world.RunSeconds(0.2);
    // A failed assert leaves only this helper, not the test that called it; the test goes on and
    // its own checks then fail as well.
    ASSERT_GT(Position().z, 33.0f) << "he walked over the spot";
  }
  // Reports a missing template as a failure and returns null. Null also comes back when the object
  // lacks the component, so callers check the result before using it.
  template <class T>
  T* Make(const char* name, engine::Vec3 at) {
    auto* o = world.Instantiate(name, at);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->template GetComponent<T>() : nullptr;
  }
};

TEST_F(TownPickups, APileIsDrawnSmallerBelowFiftyCoins) {
  // Below 50 the share is 0.66 + coins * 0.33 / 50: 24 coins give 0.8184 and 49 give 0.9834. From
  // 50 on it is exactly 1, however many coins there are.
  struct Case {
    int coins;
    float share;
  } cases[] = {{0, 0.66f}, {24, 0.66f + 24 * 0.33f / 50}, {49, 0.66f + 49 * 0.33f / 50}, {50, 1}, {60, 1}};
  for (const auto& c : cases) {
    auto* pile = Make<CoinController>("CoinPile", {0, 0, 40});
    ASSERT_NE(pile, nullptr);
    // Taken before any amount is set, because setting one changes the scale it is measured
    // against.
    const engine::Vec3 full = pile->transform().LocalScale();
    pile->SetQuantity(c.coins, false);
    EXPECT_FLOAT_EQ(pile->transform().LocalScale().x, full.x * c.share) << c.coins << " coins";
    EXPECT_EQ(pile->GetQuantity(), c.coins);
    // The size is taken from the pile as it stands, so the older buildings can grow it between amounts.
    pile->SetQuantity(c.coins);
    // With 24 coins the second call shrinks the pile again, to 0.8184 * 0.8184, about 0.67 of its
    // full size. Code that sets an amount twice must expect this.
    EXPECT_FLOAT_EQ(pile->transform().LocalScale().y, full.y * c.share * c.share) << c.coins << " coins, set twice";
    world.Destroy(&pile->gameObject());
  }
}

TEST_F(TownPickups, TheHeroTakesEachPickupOnceAndItIsCreditedAndSavedByItsKind) {
  struct Case {
    const char* pickup;
    core::WorldModes mode;
    int amount;
    int coins, gems, stones;  // gained
    bool savedAtOnce;
  } cases[] = {
      {"CoinPile", core::WorldModes::PIECE, 24, 24, 0, 0, true},
      {"CoinPile", core::WorldModes::PREPARE, 31, 31, 0, 0, false},  // written with the next save
      {"Gem", core::WorldModes::PREPARE, 2, 0, 2, 0, true},
      {"MiracleStone", core::WorldModes::PREPARE, 3, 0, 0, 3, true},
  };
  auto* modes = core::ModeChanger::I(world);
  ASSERT_NE(modes, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pickup) + " in mode " + std::to_string(int(c.mode)));
    // The mode comes first, as it decides whether a coin pickup is written to the file at once.
    modes->SetMode(int(c.mode));
    world.Step();
    Park();
    auto* p = Make<FlyingPickup>(c.pickup, {6, 0, 32});
    ASSERT_NE(p, nullptr);
    p->SetQuantity(c.amount, true);
    // The handle turns false once the object is destroyed, which is how the test sees that the
    // pickup was taken.
    const engine::Handle<engine::GameObject> left(&p->gameObject());
    const int coins = Coins(), gems = Gems(), stones = Stones();
    const int gold = hero->_goldCollectParticle->PlayCount(), gem = hero->_gemCollectParticle->PlayCount();
    // Read after the mode switch and the parking, so a save made by either does not count as the
    // pickup's own.
    const std::string before = Saved();
    WalkOver();
    EXPECT_FALSE(left) << "taken";
    EXPECT_EQ(Coins() - coins, c.coins);
    EXPECT_EQ(Gems() - gems, c.gems);
    EXPECT_EQ(Stones() - stones, c.stones);
    EXPECT_EQ(hero->_goldCollectParticle->PlayCount() - gold, c.coins > 0 ? 1 : 0);
    // Gems and miracle stones share one effect; only coins play the gold one.
    EXPECT_EQ(hero->_gemCollectParticle->PlayCount() - gem, c.coins > 0 ? 0 : 1);
    // The second row is credited to the bank like the first, yet the file must still read the same
    // after the walk.
    EXPECT_EQ(Saved() != before, c.savedAtOnce) << Saved();
  }
  // Puts the town back into peace after the preparation cases.
  modes->SetMode(0);
}

TEST_F(TownPickups, APickupLeftLyingVanishesAfterAMinuteInPeaceAndLongerInWar) {
  auto* coin = Make<CoinController>("CoinPile", {0, 0, 40});
  auto* kept = Make<CoinController>("CoinPile", {2, 0, 40});
  ASSERT_TRUE(coin && kept);
  // The second argument decides whether the pile vanishes by itself: true here, false for the pile
  // beside it.
  coin->SetQuantity(10, true);
  kept->SetQuantity(10, false);  // the older buildings' piles stay until taken
  const engine::Handle<engine::GameObject> a(&coin->gameObject()), b(&kept->gameObject());
  EXPECT_FLOAT_EQ(coin->VanishAfter(), 60);
  // Checked half a second before the minute is up and half a second after it.
  world.RunSeconds(59.5);
  EXPECT_TRUE(a) << "not yet";
  world.RunSeconds(1);
  EXPECT_FALSE(a) << "gone after its minute";
  EXPECT_TRUE(b) << "one made without vanishing stays";

  auto* modes = core::ModeChanger::I(world);
  // War is reached by way of preparation, and the assert confirms it before the longer time is
  // measured.
  modes->SetMode(1);
  modes->SetMode(2);
  world.Step();
  ASSERT_EQ(core::ModeChanger::CurrentMode(world), core::ModeChanger::Modes::WAR);
  auto* gem = Make<GemController>("Gem", {0, 0, 40});
  ASSERT_NE(gem, nullptr);
  gem->SetQuantity(1, true);
  EXPECT_FLOAT_EQ(gem->VanishAfter(), 150);
  const engine::Handle<engine::GameObject> g(&gem->gameObject());
  // 140 seconds is well past the peace time of 60 but short of 150; the next 11 bring it to 151.
  world.RunSeconds(140);
  EXPECT_TRUE(g) << "still there after the peace's minute";
  world.RunSeconds(11);
  EXPECT_FALSE(g);
}

TEST_F(TownPickups, PilesThrownFromAChestFlyUpAndForwardLandAndCanOnlyBeTakenOnceDown) {
  Park();
  // The chest's spawn point: a metre up, facing the hero's way.
  auto* spot = world.CreateObject("ChestSpawnPoint");
  // One metre ahead of the parked hero, so whatever flies forward moves away from him.
  spot->transform.SetPosition({6, 1, 31});
  std::vector<engine::Handle<FlyingPickup>> thrown;
  for (const char* name : {"CoinPile", "Gem", "MiracleStone", "CoinPile"}) {
    auto* p = Make<FlyingPickup>(name, spot->transform.Position());
    ASSERT_NE(p, nullptr);
    p->SetQuantity(5, true);
    p->SpawnFromChest(spot->transform);
    // Each throw gets its own speed, so the landing spots differ and only the range can be
    // checked.
    EXPECT_GE(p->_spawnChestMoveSpeed, 1.3f);
    EXPECT_LE(p->_spawnChestMoveSpeed, 2.8f);
    thrown.emplace_back(p);
  }
  const int coins = Coins();
  float highest = 0;
  // The condition is evaluated again as the world runs, so it doubles as a probe: it records the
  // highest point and checks the colliders during the flight, not just at its end.
  const bool landed = RunUntil([&] {
    bool all = true;
    for (auto& p : thrown) {
      highest = std::max(highest, p->transform().Position().y);
      if (p->_spawningFromChest) {
        all = false;
        EXPECT_FALSE(p->GetComponent<engine::Collider>()->Enabled()) << "not to be taken in flight";
      }
    }
    return all;
  }, 10);
  ASSERT_TRUE(landed);
  // The throw starts at a height of 1, so passing 1.3 shows a real rise and not just a fall from
  // the chest.
  EXPECT_GT(highest, 1.3f) << "they rose first";
  for (auto& p : thrown) {
    // The sideways limit grows with the distance flown: a pickup landing 1 metre ahead may lie up
    // to tan 30, about 0.577 metres, to either side, plus 0.01 for rounding.
    const engine::Vec3 at = p->transform().Position();
    EXPECT_TRUE(p->GetComponent<engine::Collider>()->Enabled()) << "takeable once down";
    EXPECT_LT(at.y, 1.0f) << "down near the ground";
    EXPECT_GT(at.z, 31.0f) << "and ahead of the chest";
    // Within thirty degrees either side of the spot's forward.
    EXPECT_LE(std::abs(at.x - 6), (at.z - 31) * std::tan(30.0f * 3.14159265f / 180) + 0.01f);
  }
  EXPECT_EQ(Coins(), coins) << "nothing credited before the hero comes";
  // He walks over each where it landed, then back over the first: each pays once.
  for (auto& p : thrown) {
    // Two pickups can land close together, so one walk may take both. The handle is then already
    // false, and reading its position would have no object to read.
    if (!p) continue;  // taken on the way to an earlier one
    const engine::Vec3 at = p->transform().Position();
    // Starts two metres short of this landing spot, in line with it, so the forward walk crosses
    // it.
    hero->transform().SetPosition({at.x, 0, at.z - 2});
    world.RunSeconds(0.3);
    Joystick({0, 1});
    world.RunSeconds(1);
    Joystick({0, 0});
    world.RunSeconds(0.2);
    EXPECT_FALSE(p) << "taken where it lay";
  }
  hero->transform().SetPosition({6, 0, 29});
  world.RunSeconds(0.3);
  Joystick({0, 1});
  world.RunSeconds(1.5);
  Joystick({0, 0});
  world.Step();
  // Two piles of 5 make 10. The gem and the stone go to other balances, and a pile paid twice
  // would show as 15 or more.
  EXPECT_EQ(Coins() - coins, 10) << "the two piles, once each";
}

TEST_F(TownPickups, TheWarsLootCanDropTheRealPiles) {
  auto* registry = world.FindObjectOfType<economy::AllItemsNeeded>();
  ASSERT_NE(registry, nullptr);
  // With a single template in the list, whichever entry the loot picks is the coin pile.
  registry->_allCoinsBig = {{"CoinPile"}};
  auto* o = world.CreateObject("Dying");
  auto* loot = o->AddComponent<war::LootSpawner>();
  // Gold is certain and the other kinds are ruled out, so one call is enough and no repeated draws
  // are needed.
  loot->_goldChance = 100;
  loot->_gemsChance = loot->_itemChance = loot->_cardChance = 0;
  auto* made = loot->Spawn1Loot({6, 0, 40});
  ASSERT_NE(made, nullptr);
  auto* pile = made->GetComponent<CoinController>();
  ASSERT_NE(pile, nullptr);
  // The amount on the pile has to match what the spawner itself reports, which ties the dropped
  // object to the roll that made it.
  EXPECT_EQ(pile->GetQuantity(), loot->GoldNum());
  EXPECT_GT(pile->VanishAfter(), 0) << "enemy loot vanishes";
}

TEST_F(TownPickups, SpawnedBlackArrowsLieOnTheGroundAndGoToTheOlderStore) {
  auto* store = world.FindObjectOfType<screens::GameController>();
  ASSERT_NE(store, nullptr);
  auto* o = world.CreateObject("Spawner");
  o->SetActive(false);
  auto* spawner = o->AddComponent<economy::CoinsSpawner>();
  spawner->_coin = {"CoinPile"};
  spawner->_blackArrow = {"BlackArrowBundle"};
  // The spawner is given the town's own store, the same one whose arrows are counted at the end.
  spawner->_gameController = engine::Handle<screens::GameController>(store);
  o->SetActive(true);
  Park();
  // Asked for separately so the height can be compared: the arrows lie at the ground's height plus
  // the spawner's offset, not at the 0.5 passed in.
  const engine::Vec3 ground = spawner->FindPointOnTerrain({6, 0.5f, 32});
  auto* arrows = spawner->SpawnBlackArrow(4, {6, 0.5f, 32}, false);
  ASSERT_NE(arrows, nullptr);
  EXPECT_FLOAT_EQ(arrows->transform().Position().y, ground.y + spawner->_arrowSpawnHeight);
  EXPECT_EQ(arrows->GetQuantity(), 4);
  // Placed well off the hero's path at x 6, so the walk below meets only the arrows.
  auto* pile = spawner->SpawnCoins(30, {20, 0.5f, 40}, false);
  ASSERT_NE(pile, nullptr);
  EXPECT_EQ(pile->GetQuantity(), 30);
  // A point with no ground in reach keeps its place rather than going to the world's origin.
  EXPECT_EQ(spawner->FindPointOnTerrain({6, 500, 32}), engine::Vec3(6, 500, 32));

  const int held = store->GetCurrentArrows();
  const engine::Handle<engine::GameObject> left(&arrows->gameObject());
  WalkOver();
  EXPECT_FALSE(left);
  EXPECT_EQ(store->GetCurrentArrows() - held, 4);
}

TEST_F(TownPickups, RewardZonesPayOnceAndTheirExperienceReachesTheLevel) {
  auto* level = hero::LevelManager::I(world);
  ASSERT_NE(level, nullptr);
  Park();
  auto zone = [&](float z) {
    auto* o = world.CreateObject("Reward");
    o->transform.SetPosition({6, 0, z});
    // A box 2 wide, 2 high and 0.5 deep, with its centre raised by 1 so that it stands on the
    // ground instead of being half sunk in it.
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    box->size = engine::Vec3(2, 2, 0.5f);
    box->center = engine::Vec3(0, 1, 0);
    return o;
  };
  // The zones cover z 31.25 to 31.75 and 32.25 to 32.75. They do not overlap, and one walk from 30
  // to beyond 33 passes through both.
  auto* coinZone = zone(31.5f);
  auto* coins = coinZone->AddComponent<economy::CoinRewardView>();
  coins->Coins = 40;
  auto* xpZone = zone(32.5f);
  auto* xp = xpZone->AddComponent<economy::XpRewardView>();
  xp->Xp = 70;
  const engine::Handle<engine::GameObject> c(coinZone), x(xpZone);
  const int before = Coins();
  const float xpBefore = level->CurrentXP();
  const int gold = hero->_goldCollectParticle->PlayCount();
  WalkOver();
  EXPECT_FALSE(c);
  EXPECT_FALSE(x);
  EXPECT_EQ(Coins() - before, 40);
  // The gold effect plays once for the whole walk, so the experience zone does not set it off.
  EXPECT_EQ(hero->_goldCollectParticle->PlayCount() - gold, 1);
  EXPECT_FLOAT_EQ(level->CurrentXP() - xpBefore, 70) << "the grant is credited to the hero's level";

  // Entered twice before it goes at the frame's end: still one payment.
  auto* again = zone(40)->AddComponent<economy::XpRewardView>();
  again->Xp = 5;
  // Both calls land in the same frame, while the zone still exists, so the zone itself has to
  // remember that it has paid. The total is 70 + 5 = 75; a second payment would make it 80.
  again->ColliderObjectEntered(hero->gameObject());
  again->ColliderObjectEntered(hero->gameObject());
  world.Step();
  world.Step();
  EXPECT_FLOAT_EQ(level->CurrentXP() - xpBefore, 75);
}

TEST_F(TownPickups, TheDevelopersPurseGivesItsBundleOnlyInTheTestingMode) {
  auto* o = world.CreateObject("Purse");
  auto* purse = o->AddComponent<economy::CoinsHelper>();
  const int coins = Coins(), gems = Gems(), stones = Stones();
  // No testing component exists yet, so the call must leave the balance as it was.
  purse->AddCoins();
  EXPECT_EQ(Coins(), coins) << "not in the testing mode";
  auto* dev = world.CreateObject("Dev")->AddComponent<core::DeveloperTestingMode>();
  dev->DevTestingMode = true;
  // The same purse pays now, so the mode is looked up on each call and not fixed when the purse is
  // made.
  purse->AddCoins();
  EXPECT_EQ(Coins() - coins, 100);
  EXPECT_EQ(Gems() - gems, 20);
  EXPECT_EQ(Stones() - stones, 10);
  purse->AddGems();
  // Counted from the start of the test: 20 from the bundle and 20 more from the gems alone.
  EXPECT_EQ(Gems() - gems, 40);
}

}  // namespace

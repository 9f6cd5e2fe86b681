// The weapon spots and the sword in the default town: the saved sword is on
// the hero at start and a new one replaces it; the spots show their states
// and the buyable one switches between its buy and locked icons as the gems
// cross its price; a stored weapon's model is laid once, and taken it hangs
// the sword on the hero.

#include <gtest/gtest.h>

#include <string>

#include "core/config/game_data.h"
#include "core/state/player_state_controller.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "hero/weapon_spots.h"
#include "restartable_town.h"

namespace {

using core::ArmorySpotState;
using engine::Vec3;

class TownWeaponSpots : public testing_support::RestartableTown {
 protected:
  hero::PlayerEquipmentController& Hand() { return *hero::PlayerEquipmentController::I(*world); }
  hero::ArmoryWeaponController& Spots() { return *hero::ArmoryWeaponController::I(*world); }
  hero::ArmorySpotView& Spot(int k) { return *Spots().WeaponSpots[std::size_t(k)].Get(); }
  std::string SavedSword() { return State().State().Equipment().WeaponId(); }
  static bool On(const engine::Handle<engine::GameObject>& h) { return h && h->ActiveSelf(); }
  int Swords() {
    int n = 0;
    for (auto* c : Hand().WeaponAnchor->Children())
      if (!c->Destroyed()) ++n;
    return n;
  }
  void SetGems(int n) {
    const int have = Gems();
    if (have > n) {
      ASSERT_TRUE(State().BuyWithGems(have - n));
    }
    if (have < n) State().AddGems(n - have, true);
    world->Step();
  }
};

TEST_F(TownWeaponSpots, TheSavedSwordIsOnTheHeroAtStartAndANewOneReplacesIt) {
  StartNew();
  ASSERT_NE(hero::PlayerEquipmentController::I(*world), nullptr);
  EXPECT_EQ(Hand().Sword(), nullptr) << "a new game has no sword saved";

  Hand().EquipSword("IronSword");
  world->Step();
  EXPECT_EQ(SavedSword(), "IronSword") << "the bus carried it to the player state";
  ASSERT_NE(Hand().Sword(), nullptr);
  EXPECT_EQ(Hand().Sword()->Name(), "IronSwordInHand");

  Start();
  ASSERT_NE(Hand().Sword(), nullptr) << "on at start";
  EXPECT_EQ(Hand().Sword()->Name(), "IronSwordInHand");
  EXPECT_EQ(Hand().Sword()->Parent(), Hand().WeaponAnchor.Get());
  EXPECT_LT(glm::length(Hand().Sword()->transform.LocalPosition()), 1e-4f);

  Hand().EquipSword("SteelSword");
  world->Step();
  EXPECT_EQ(Swords(), 1) << "the old one is taken off";
  EXPECT_EQ(Hand().Sword()->Name(), "SteelSwordInHand");
  EXPECT_EQ(SavedSword(), "SteelSword");

  // An id the game data does not list changes nothing.
  Hand().EquipSword("NoSuchSword");
  world->Step();
  EXPECT_EQ(SavedSword(), "SteelSword");
  EXPECT_EQ(Hand().Sword()->Name(), "SteelSwordInHand");
}

TEST_F(TownWeaponSpots, TheSpotsShowTheirStatesAndTheBuyableOneFollowsTheGemsAtItsPrice) {
  StartNew();
  const auto& config = core::GameData::Data(*world).ArsenalData;
  ASSERT_EQ(Spots().WeaponSpots.size(), std::size_t(config.TotalWeaponSpots));
  const int buyable = config.InitialWeaponSpots;
  const int price = config.WeaponSpotsPrice.at(0);
  for (int k = 0; k < config.TotalWeaponSpots; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(On(Spot(k).ActiveIcon), k < buyable) << "open spots show their active icon";
  }
  struct Case {
    int gems;
    bool buy;
  };
  for (const Case& c : {Case{price - 1, false}, Case{price, true}, Case{price + 7, true}, Case{0, false}}) {
    SCOPED_TRACE(c.gems);
    SetGems(c.gems);
    EXPECT_EQ(On(Spot(buyable).BuyIcon), c.buy);
    EXPECT_EQ(On(Spot(buyable).LockedIcon), !c.buy);
    EXPECT_FALSE(On(Spot(buyable + 1).BuyIcon)) << "only the next spot is for sale";
  }
}

TEST_F(TownWeaponSpots, AStoredWeaponIsLaidOnceAndTakenItHangsTheSwordOnTheHero) {
  StartNew();
  ASSERT_TRUE(Spots().HasWeaponSlot());
  ASSERT_TRUE(Spots().SpawnWeapon("KnightSword"));
  EXPECT_EQ(State().State().ArsenalData().WeaponSpots()[0].ItemId(), "KnightSword");
  auto* model = Spot(0).SpawnedItem.Get();
  ASSERT_NE(model, nullptr);
  EXPECT_NEAR(model->transform.Position().y, Spot(0).transform().Position().y + 0.15f, 1e-4f);
  // Gem changes refresh the spots without laying a second model.
  SetGems(Gems() + 3);
  int models = 0;
  for (auto* v : world->FindObjectsOfType<hero::CollectWeaponView>())
    if (!v->Destroyed() && v->Id == "KnightSword") ++models;
  EXPECT_EQ(models, 1);

  // Until made interactive the hero walks through it; then it is his sword.
  auto* pickup = model->GetComponent<hero::CollectWeaponView>();
  ASSERT_NE(pickup, nullptr);
  EXPECT_FALSE(pickup->Collider->Enabled());
  Put(model->transform.Position(), 0.3);
  EXPECT_EQ(Hand().Sword(), nullptr);
  Put(model->transform.Position() + Vec3(4, 0, 0), 0.3);
  pickup->SetInteractive(true);
  Put(model->transform.Position(), 0.3);
  ASSERT_NE(Hand().Sword(), nullptr);
  EXPECT_EQ(Hand().Sword()->Name(), "KnightSwordInHand");
  EXPECT_EQ(SavedSword(), "KnightSword");
  EXPECT_EQ(Spot(0).SpawnedItem.Get(), nullptr) << "the model went";

  // A restart lays the stored weapon again, in a town of its own.
  Start();
  EXPECT_NE(Spot(0).SpawnedItem.Get(), nullptr);
}

}  // namespace

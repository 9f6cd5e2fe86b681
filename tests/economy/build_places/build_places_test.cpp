// Build places in the default town: the hero on a place sees its button,
// opens the build window and builds when he can pay (paid once, the objects
// on, the place gone, all of it still so after a restart), or is refused
// with the window's error (nothing paid); the permanent upgrades reach the
// army and the hero's energy; the room places are offered by turn; a mode
// switch ends a preview; the treasury's bars.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "core/health/player_health_controller.h"
#include "defence/partners.h"
#include "defence/soldier/soldier_base.h"
#include "battle/defender.h"
#include "economy/build_places/build_object_place.h"
#include "economy/build_places/build_upgrade_system.h"
#include "economy/build_places/build_script.h"
#include "economy/build_places/treasury_manager.h"
#include "engine/object.h"
#include "hero/level_manager.h"
#include "restartable_town.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/build_ui_context.h"

namespace {

using economy::BuildObjectPlace;
using economy::BuildUpgradeSystem;
using engine::Vec3;

// The tests play the whole town: the hero is put on a build place, the HUD's button opens the
// window, and the window's command buys. Results are then read from three sides, the stored
// preferences, the scene objects and the window and HUD state, so a purchase that reaches only one
// of them fails. The helpers look objects up on each call and keep no pointers, because Start()
// restarts the town and old pointers would not outlive it.
class TownBuilds : public testing_support::RestartableTown {
 protected:
  // Hidden places are searched too, so one that exists but is not on offer is still found. A place
  // already destroyed is skipped, which is why null after a purchase means the place has gone.
  BuildObjectPlace* Place(const std::string& name) {
    for (auto* p : world->FindObjectsOfType<BuildObjectPlace>(true))
      if (p->_name == name && !p->Destroyed()) return p;
    return nullptr;
  }
  engine::GameObject* Object(const std::string& path) { return world->Find(path); }
  // A missing object reads the same as one switched off, so false alone does not show that the
  // name exists.
  bool Built(const std::string& name) {
    auto* o = Object("BuildPlaces/Built/" + name);
    return o && o->ActiveSelf();
  }
  bool Previewed(const std::string& name) {
    auto* o = Object("BuildPlaces/Preview/" + name);
    return o && o->ActiveSelf();
  }
  screens::BuildUIContext& Window() { return *screens::BuildUIContext::I(*world); }
  screens::MainUIContext& Hud() { return *screens::MainUIContext::I(*world); }
  /// The hero walks onto the place and taps the HUD's build button.
  void OpenAt(const std::string& name) {
    auto* p = Place(name);
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's later
    // lines still run after the failure is reported.
    ASSERT_NE(p, nullptr) << name;
    Put(p->transform().Position() + Vec3(0, 0, 0.2f), 0.2);
    ASSERT_TRUE(Hud().IsBuildButton.Get());
    Hud().BuildButtonCommand();
    world->Step();
  }
  // The numbers are copied out of the unit's record, so a snapshot taken before the statues are
  // built keeps its old values.
  struct Figure {
    float damage, hp;
    bool melee;
  };
  // Keyed by the unit's address, so two snapshots can be matched unit by unit, but only within one
  // run of the town. Units without a record are left out.
  std::map<const defence::SoldierBase*, Figure> Figures() {
    std::map<const defence::SoldierBase*, Figure> out;
    for (auto* s : world->FindObjectsOfType<defence::SoldierBase>())
      if (auto* r = s->Record()) out[s] = {r->GetMaxDamage(), r->GetCurMaxHP(), r->_type == battle::Defender::Type::MELEE};
    return out;
  }
  // A place never bought has no stored key and reads as 0.
  int Purchased(const std::string& name) { return Prefs().GetInt(BuildObjectPlace::PurchasedKey(name), 0); }
  /// Spends the whole balance of that currency.
  void Empty(core::CurrencyTypes type) {
    const auto& bank = State().State().Bank();
    // Any type other than gold or gems is read as beans.
    const int have = type == core::CurrencyTypes::GOLD ? bank.Coins()
                     : type == core::CurrencyTypes::GEMS ? bank.Gems()
                                                         : bank.Beans();
    // With nothing in the bank there is nothing to spend, so no purchase of 0 is attempted.
    if (have > 0) {
      ASSERT_TRUE(State().Buy(type, have));
    }
  }
};

TEST_F(TownBuilds, TheHeroBuildsThePlaceHeCanPayForOnceAndItStaysBuiltAfterARestart) {
  StartNew();
  ASSERT_NE(screens::BuildUIContext::I(*world), nullptr);
  // The starting gold is cleared first so that the balance is exactly 500 and the sum after paying
  // can be checked as a plain number.
  Empty(core::CurrencyTypes::GOLD);
  State().AddCoins(500, true);
  OpenAt("Yard_Tomb");
  EXPECT_EQ(Hud().BuildButtonName.Get(), "Tomb");
  EXPECT_TRUE(Window().IsEnabled.Get());
  EXPECT_EQ(Window().TitleText.Get(), "Tomb");
  EXPECT_EQ(Window().Price.Get(), 200);
  EXPECT_EQ(Window().CurrencyIcon.Get(), "CoinIcon");
  EXPECT_TRUE(Window().IsEnoughCurrency.Get());
  EXPECT_FALSE(Window().NotEnoughCurrency.Get());
  EXPECT_TRUE(Previewed("Yard_Tomb"));
  EXPECT_FALSE(Hud().IsEnabled.Get()) << "the preview hides the HUD";

  Window().BuildButtonCommand();
  world->Step();
  // 500 less the price of 200; a second charge would have left 100.
  EXPECT_EQ(Coins(), 300) << "paid once";
  EXPECT_EQ(Purchased("Yard_Tomb"), 1);
  EXPECT_TRUE(Built("Yard_Tomb"));
  EXPECT_FALSE(Previewed("Yard_Tomb"));
  EXPECT_EQ(Place("Yard_Tomb"), nullptr) << "the place is gone";
  EXPECT_FALSE(Window().IsEnabled.Get());
  EXPECT_TRUE(Hud().IsEnabled.Get());
  EXPECT_FALSE(Hud().IsBuildButton.Get());
  EXPECT_EQ(world->System<economy::BuildUpgradeFlags>().TOMB_STATE, 1);
  // Tapping again (the window remembers the place that went) buys nothing.
  Window().BuildButtonCommand();
  EXPECT_EQ(Coins(), 300);

  // Nothing is wiped before this start, so the town has to rebuild the bought state from what was
  // stored.
  Start();
  EXPECT_EQ(Coins(), 300);
  EXPECT_TRUE(Built("Yard_Tomb"));
  EXPECT_EQ(Place("Yard_Tomb"), nullptr);
  EXPECT_EQ(world->System<economy::BuildUpgradeFlags>().TOMB_STATE, 1);
}

TEST_F(TownBuilds, EveryKindOfPurchaseIsRestoredAfterARestartAndCannotBeBoughtAgain) {
  struct Case {
    const char* place;
    core::CurrencyTypes currency;
    int price;
  } cases[] = {{"Statue_Defence", core::CurrencyTypes::GOLD, 400},
               {"Yard_EnergyMonument", core::CurrencyTypes::GEMS, 30}};
  StartNew();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    // Both currencies are topped up in each round, so either kind of price can be met whatever the
    // round before has spent.
    State().AddCoins(1000, true);
    State().AddGems(100, true);
    OpenAt(c.place);
    Window().BuildButtonCommand();
    world->Step();
    EXPECT_EQ(Purchased(c.place), 1);
  }
  // Taken after the purchases, so a restart that charged again or gave money back would show as a
  // difference.
  const int coins = Coins(), gems = Gems();
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    EXPECT_TRUE(Built(c.place));
    EXPECT_EQ(Place(c.place), nullptr) << "not offered again";
    EXPECT_EQ(economy::TapBuild(*world, c.place), std::string("build: ") + c.place + " already built");
  }
  EXPECT_EQ(Coins(), coins);
  EXPECT_EQ(Gems(), gems);
}

TEST_F(TownBuilds, AHeroWhoCannotPayIsShownTheErrorAndNothingIsPaid) {
  StartNew();
  Empty(core::CurrencyTypes::GEMS);
  State().AddGems(29, true);  // one short
  OpenAt("Yard_EnergyMonument");
  EXPECT_FALSE(Window().IsEnoughCurrency.Get());
  EXPECT_TRUE(Window().NotEnoughCurrency.Get());
  EXPECT_EQ(Window().CurrencyIcon.Get(), "GemIcon");
  Window().BuildButtonCommand();
  world->Step();
  EXPECT_EQ(Gems(), 29);
  EXPECT_EQ(Purchased("Yard_EnergyMonument"), 0);
  EXPECT_FALSE(Built("Yard_EnergyMonument"));
  EXPECT_NE(Place("Yard_EnergyMonument"), nullptr);
  EXPECT_TRUE(Window().IsEnabled.Get()) << "still open, showing the error";
  Window().CloseWindowCommand();
  EXPECT_FALSE(Window().IsEnabled.Get());
  EXPECT_FALSE(Previewed("Yard_EnergyMonument"));
  EXPECT_TRUE(Hud().IsEnabled.Get());
  // Exactly the price is enough, once the hero steps onto the place again.
  State().AddGems(1, true);
  // The hero has to leave first so that OpenAt brings him onto the place anew with 30 gems.
  Put({6, 0, 38}, 0.2);
  EXPECT_FALSE(Hud().IsBuildButton.Get()) << "leaving hides the button";
  OpenAt("Yard_EnergyMonument");
  EXPECT_TRUE(Window().IsEnoughCurrency.Get());
  Window().BuildButtonCommand();
  // The price is 30, so a balance equal to it is accepted and spent to nothing.
  EXPECT_EQ(Gems(), 0);
  // An unknown name gets its own answer, different from the one for a place already built.
  EXPECT_EQ(economy::TapBuild(*world, "Statue_Nothing"), "build: no build place Statue_Nothing");
}

TEST_F(TownBuilds, TheMonumentRaisesTheHerosMaximumEnergyAlsoAfterARestart) {
  StartNew();
  auto& vitals = core::PlayerHealthController::Of(*world);
  // Copied as a number before buying, since the figure is compared again after the restart, when
  // the controller is looked up afresh.
  const int before = vitals.MaxEnergy();
  EXPECT_EQ(core::EnergyMonumentState(*world), 0);
  State().AddGems(30, true);
  OpenAt("Yard_EnergyMonument");
  Window().BuildButtonCommand();
  world->Step();
  EXPECT_EQ(core::EnergyMonumentState(*world), 1);
  const int raised = core::PlayerHealthController::Of(*world).MaxEnergy();
  // nearbyint rounds a half to the even neighbour in the default rounding mode: a maximum of 5
  // would give 7.5 and then 8, while 3 would give 4.5 and then 4. A plain cast would cut both
  // down.
  EXPECT_EQ(raised, int(std::nearbyint(before * 1.5)));
  Start();
  EXPECT_EQ(core::PlayerHealthController::Of(*world).MaxEnergy(), raised);
}

TEST_F(TownBuilds, TheArmyStatuesRaiseTheArmysDamageAndHealthInWar) {
  StartNew();
  // Taken in peace with no statue bought, so these are the base figures for the factors below.
  const auto before = Figures();
  ASSERT_FALSE(before.empty()) << "the town's garrison";
  State().AddCoins(2000, true);
  // The start garrison's units in war are shooters: the bows' statue and the shields'.
  for (const char* name : {"Statue_RangeAttack", "Statue_Defence"}) {
    OpenAt(name);
    Window().BuildButtonCommand();
    world->Step();
  }
  const auto* statues = world->Instance<defence::IStatueStates>();
  ASSERT_NE(statues, nullptr);
  EXPECT_EQ(statues->RangeAttackStatueState(), 1);
  EXPECT_EQ(statues->DefenceStatueState(), 1);
  // The melee statue is not bought, which is why melee damage is expected unchanged further down.
  EXPECT_EQ(statues->MeleeAttackStatueState(), 0);
  // Preparation, then war: the figures are compared only for units that are in war mode.
  Mode(1);
  Mode(2);
  int shooters = 0;
  for (const auto& [unit, now] : Figures()) {
    const auto was = before.find(unit);
    if (was == before.end() || unit->CurMode() != core::WorldModes::WAR) continue;  // came in since, or resting
    // The captain and the princess are heroes, whom the statues leave alone.
    if (unit->gameObject().GetComponent<core::ICaptainAI>() || unit->gameObject().GetComponent<core::IPrincessAI>())
      continue;
    SCOPED_TRACE(unit->gameObject().Path());
    shooters += was->second.melee ? 0 : 1;
    // The bows' statue multiplies a shooter's damage by 1.5, so 10 would become 15, while a melee
    // unit's 10 stays 10. The shields' statue raises health by the same factor for both kinds.
    EXPECT_FLOAT_EQ(now.damage, was->second.damage * (was->second.melee ? 1.0f : 1.5f));
    EXPECT_FLOAT_EQ(now.hp, was->second.hp * 1.5f);
  }
  // Without this the loop could skip every shooter and the test would pass having checked no
  // raised damage.
  EXPECT_GT(shooters, 0);
}

TEST_F(TownBuilds, RoomPlacesAreOfferedByTurnAndABoughtOneFreesItsTurnForTheNext) {
  StartNew();
  ASSERT_NE(world->FindObjectOfType<BuildUpgradeSystem>(), nullptr);
  const auto rooms = [&] { return world->FindObjectOfType<BuildUpgradeSystem>(); };  // a restart makes a new one
  // Writes each offered place as its name, "@" and its turn, with a space after each, so one
  // string compares the places, their order and their turns together. Handles whose place has gone
  // are left out.
  const auto offered = [&] {
    std::string out;
    for (const auto& h : rooms()->_spawnedRoomUpgrades)
      if (auto* p = h.Get()) out += p->_name + "@" + std::to_string(p->PlaceNumber) + " ";
    return out;
  };
  EXPECT_EQ(offered(), "Room_Carpet@0 Room_Armchair@1 Room_Paintings@2 ");
  // There are three turns and four places, so the fourth waits switched off until a turn comes
  // free.
  EXPECT_EQ(Place("Room_Chandelier")->gameObject().ActiveSelf(), false);
  State().AddBeans(100, true);
  OpenAt("Room_Armchair");
  Window().BuildButtonCommand();
  world->Step();
  EXPECT_TRUE(Built("Room_Armchair"));
  // The purchase leaves a gap at turn 1: the paintings keep turn 2 and no new place moves in
  // during the same peace.
  EXPECT_EQ(offered(), "Room_Carpet@0 Room_Paintings@2 ");
  EXPECT_FALSE(rooms()->_roomUpgradePlacesFillStates[1]);
  Mode(2);
  EXPECT_FALSE(Place("Room_Carpet")->gameObject().ActiveSelf()) << "war hides them";
  Mode(0);
  // The turns are dealt again without the armchair: the paintings move from 2 to 1 and the
  // chandelier takes 2.
  EXPECT_EQ(offered(), "Room_Carpet@0 Room_Paintings@1 Room_Chandelier@2 ") << "the next peace offers the fourth";
  Start();
  EXPECT_TRUE(Built("Room_Armchair")) << "the decoration stays after a restart";
  EXPECT_EQ(offered(), "Room_Carpet@0 Room_Paintings@1 Room_Chandelier@2 ");
}

TEST_F(TownBuilds, AModeSwitchClosesTheWindowAndEndsThePreview) {
  StartNew();
  OpenAt("Statue_RangeAttack");
  ASSERT_TRUE(Previewed("Statue_RangeAttack"));
  // No close command is given here, so the switch to preparation alone has to shut the window, end
  // the preview and bring the HUD back.
  Mode(1);
  world->Step();
  EXPECT_FALSE(Window().IsEnabled.Get());
  EXPECT_FALSE(Previewed("Statue_RangeAttack"));
  EXPECT_TRUE(Hud().IsEnabled.Get());
}

TEST_F(TownBuilds, TheTreasuryLaysABarForEveryHundredCoinsAndOneMoreButNoneForNoCoins) {
  StartNew();
  auto* treasury = world->FindObjectOfType<economy::TreasuryManager>();
  ASSERT_NE(treasury, nullptr);
  struct Case {
    int coins, bars;
  } cases[] = {{0, 0}, {1, 1}, {99, 1}, {100, 2}, {250, 3}, {1000000, 120}};
  for (const auto& c : cases) {
    treasury->GenerateTreasure(c.coins);
    // The cases share one town, so each lays its bars over those of the case before; the frame
    // lets removed bars go before the live ones are counted.
    world->Step();
    EXPECT_EQ(int(treasury->_goldBars.size()), c.bars) << c.coins;
    // A handle to a destroyed bar tests false, so this catches a list of the right length that
    // still holds dead bars.
    int alive = 0;
    for (const auto& h : treasury->_goldBars) alive += h ? 1 : 0;
    EXPECT_EQ(alive, c.bars) << c.coins;
  }
  treasury->RemoveTreasure();
  world->Step();
  EXPECT_TRUE(treasury->_goldBars.empty());
}

}  // namespace

// The sharpening stone and the miracle-stone shop in the default town, as
// the hero walks up to them and taps their windows' buttons: a try pays one
// stone, follows the chance table with the world's draws, rests two seconds
// (a second tap then does nothing) and is impossible at the top sharpness;
// the stone glows only while he has stones; the shop's packs pay the listed
// stones for the listed price, or refuse with nothing changed; its counters
// follow the bank only while it is open.

#include <gtest/gtest.h>

#include <string>

#include "engine/object.h"
#include "engine/random.h"
#include "hero/char_armors_and_other.h"
#include "hero/sharpen_stone.h"
#include "restartable_town.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/miracle_stones_ui_context.h"
#include "screens/windows/sharpen_ui_context.h"

namespace {

using engine::Vec3;
using hero::ItemTypes;

class TownSharpening : public testing_support::RestartableTown {
 protected:
  // The worn items go into a wiped store before play starts, while the stones are set through the
  // running game's bank afterwards. A number of 0 means nothing is worn, so by default he has no
  // helmet.
  void StartWith(int weapon, int sharpness, int stones, int helmet = 0) {
    Start([=](engine::Preferences& p) {
      p.DeleteAll();
      p.SetInt("EquippedWeaponNum", weapon);
      p.SetInt("EquippedWeaponSharpness", sharpness);
      p.SetInt("EquippedHelmetNum", helmet);
    });
    SetStones(stones);
  }
  // The balance is reached by spending or adding the difference: with 5 stones and n = 2 he spends
  // 3, and an equal balance is left alone.
  void SetStones(int n) {
    const int have = Stones();
    if (have > n) {
      ASSERT_TRUE(State().BuyWithMiracleStones(have - n));
    }
    if (have < n) State().AddMiracleStones(n - have, true);
  }
  int Stones() { return State().State().Bank().MiracleStones(); }
  screens::SharpenUIContext& Window() { return *screens::SharpenUIContext::I(*world); }
  screens::MiracleStonesUIContext& Shop() { return *screens::MiracleStonesUIContext::I(*world); }
  screens::MainUIContext& Hud() { return *screens::MainUIContext::I(*world); }
  hero::SharpenStone& Stone() { return *world->FindObjectOfType<hero::SharpenStone>(); }
  hero::CharArmorsAndOther& Gear() { return *hero::CharArmorsAndOther::I(*world); }
  // One metre in front of the stone, close enough for its button to show.
  Vec3 StoneAt() { return Stone().transform().Position() + Vec3(0, 0, -1.0f); }
  /// The next whole number the world's source will give for 0..99, without taking it.
  int NextDraw() {
    // Drawing from a copy leaves the world's own sequence where it was. The forecast holds only
    // for the very next draw, so nothing may step the world between this call and the tap.
    engine::Random copy = world->Rng();
    return copy.Range(0, 100);
  }
  /// A seed whose first draw falls in [lo, hi).
  void SeedForDraw(int lo, int hi) {
    // Each seed is tried on a scratch generator, and the first that fits is given to the world.
    // Like the forecast above, it covers one draw only, so call it right before the tap.
    for (std::uint64_t seed = 1; seed < 10000; ++seed) {
      engine::Random r(seed);
      const int d = r.Range(0, 100);
      if (d >= lo && d < hi) {
        world->Rng().Seed(seed);
        return;
      }
    }
    FAIL() << "no seed draws in [" << lo << ", " << hi << ")";
  }
  // The button must show before the window is opened, so a failure here points to the hero's reach
  // and not to the window.
  void OpenAtTheStone() {
    Put(StoneAt(), 0.3);
    ASSERT_TRUE(Window().IsSharpenStoneButton.Get());
    Window().OpenWindowCommand();
  }
};

TEST_F(TownSharpening, EachTryPaysOneStoneAndFollowsTheChanceTableWithTheWorldsDraws) {
  // Forty stones outlast the thirty tries, so no try is refused for want of a stone.
  StartWith(3, 0, 40);
  OpenAtTheStone();
  ASSERT_TRUE(Window().IsEnabled.Get());
  EXPECT_FALSE(Hud().IsEnabled.Get()) << "the window hides the HUD";
  EXPECT_EQ(Window().SelectedType(), screens::SharpenUIContext::kWeapon);
  ASSERT_NE(Stone().PreviewItem(), nullptr) << "the worn weapon's copy stands before its camera";
  EXPECT_EQ(Stone().PreviewItem()->GetNumber(), 3);
  EXPECT_TRUE(Stone()._weaponCamera->ActiveSelf());
  EXPECT_FALSE(Stone()._helmetCamera->ActiveSelf());

  // Indexed by the sharpness before the try: table[7] = 30 is the chance of going from +7 to +8.
  // There is no entry for +10, which is why the loop asserts a sharpness below 10 before reading
  // it.
  const int table[10] = {100, 96, 93, 87, 80, 65, 45, 30, 12, 5};
  int successes = 0, failures = 0;
  for (int attempt = 0; attempt < 30; ++attempt) {
    SCOPED_TRACE(attempt);
    const int before = Gear().EquippedSharpness(ItemTypes::WEAPON);
    ASSERT_LT(before, 10);
    EXPECT_EQ(Window().ChanceOfSuccessNum.Get(), std::to_string(table[before]) + "%");
    ASSERT_TRUE(Window().IsSharpenButton.Get());
    const int stones = Stones();
    // Worked out before the tap, because the tap uses up the draw. The comparison is strict:
    // against a chance of 30 a draw of 29 succeeds and 30 fails.
    const bool expected = NextDraw() < table[before];
    Window().SharpenCommand();
    EXPECT_EQ(Stones(), stones - 1);
    // A failure loses all the sharpness, not one step.
    EXPECT_EQ(Gear().EquippedSharpness(ItemTypes::WEAPON), expected ? before + 1 : 0);
    EXPECT_EQ(Prefs().GetInt("EquippedWeaponSharpness", -1), expected ? before + 1 : 0) << "stored at once";
    (expected ? successes : failures)++;
    // A second tap while the window rests does nothing and costs nothing.
    EXPECT_FALSE(Window().IsSharpenButton.Get());
    Window().SharpenCommand();
    EXPECT_EQ(Stones(), stones - 1);
    // The two checks stand on either side of the two-second rest, at 1.9 s and 2.1 s. The rest
    // must be over before the next round taps again.
    world->RunSeconds(1.9);
    EXPECT_FALSE(Window().IsSharpenButton.Get());
    world->RunSeconds(0.2);
    EXPECT_EQ(Window().CurrentItemSharpness.Get(), "+" + std::to_string(Gear().EquippedSharpness(ItemTypes::WEAPON)));
  }
  // The first try is at +0 with a chance of 100, so it succeeds. Thirty tries without a failure
  // would pass +10 and stop at the assertion above, so a full run has seen both outcomes.
  EXPECT_GT(successes, 0);
  EXPECT_GT(failures, 0);
}

TEST_F(TownSharpening, AFailedTryOnAWornPlusSevenSwordSetsItsSharpnessToZeroAtOnce) {
  StartWith(5, 7, 3);
  OpenAtTheStone();
  EXPECT_EQ(Window().ChanceOfSuccessNum.Get(), "30%");
  EXPECT_EQ(Window().NextSharpnessText.Get(), "+8");
  // Every draw from 30 to 99 fails against a chance of 30.
  SeedForDraw(30, 100);
  Window().SharpenCommand();
  EXPECT_EQ(Prefs().GetInt("EquippedWeaponSharpness", -1), 0);
  EXPECT_EQ(Stones(), 2);
  EXPECT_TRUE(Window().IsFailureHighlight.Get());
  EXPECT_FALSE(Window().IsSuccessHighlight.Get());
  // And a draw just under the chance succeeds: +0 always does.
  world->RunSeconds(2.1);
  // Seeded after the rest, so that nothing drawn while the world ran can use up the chosen number.
  // The range holds only 99, the highest draw there is, and 99 < 100 still succeeds.
  SeedForDraw(99, 100);
  Window().SharpenCommand();
  EXPECT_EQ(Prefs().GetInt("EquippedWeaponSharpness", -1), 1);
}

TEST_F(TownSharpening, AtTheTopSharpnessThereIsNothingToTryAndATabWithoutAnItemSaysSo) {
  StartWith(5, 10, 5);
  OpenAtTheStone();
  EXPECT_FALSE(Window().CanBeSharpened.Get());
  EXPECT_FALSE(Window().IsSharpenButton.Get());
  // The command is called although its button is off: the refusal has to come from the command
  // itself.
  Window().SharpenCommand();
  EXPECT_EQ(Stones(), 5) << "nothing paid";
  EXPECT_EQ(Gear().EquippedSharpness(ItemTypes::WEAPON), 10);

  // No helmet was given to StartWith, so this tab is empty. Its own button goes off as the
  // selected tab while the weapon's comes back.
  Window().SelectHelmetCommand();
  EXPECT_TRUE(Window().IsNoItemText.Get());
  EXPECT_EQ(Window().YouDontHaveItemTMP.Get(), "You have no helmet.");
  EXPECT_FALSE(Window().IsStatsShown.Get());
  EXPECT_FALSE(Window().IsHelmetButton.Get());
  EXPECT_TRUE(Window().IsWeaponButton.Get());
  EXPECT_TRUE(Stone()._helmetCamera->ActiveSelf());
  Window().SharpenCommand();
  EXPECT_EQ(Stones(), 5);

  // Closing clears the preview and its camera, but the stone's button depends on where he stands
  // and so remains.
  Window().CloseWindowCommand();
  EXPECT_FALSE(Window().IsEnabled.Get());
  EXPECT_TRUE(Hud().IsEnabled.Get());
  EXPECT_TRUE(Window().IsSharpenStoneButton.Get()) << "he still stands at the stone";
  EXPECT_EQ(Stone().PreviewItem(), nullptr);
  EXPECT_FALSE(Stone()._helmetCamera->ActiveSelf());
}

TEST_F(TownSharpening, TheStoneGlowsOnlyWhileTheHeroHasStonesAndTheLastOneSpentPutsItOut) {
  StartWith(2, 0, 0);
  Put(StoneAt(), 0.3);
  EXPECT_TRUE(Window().IsSharpenStoneButton.Get());
  EXPECT_FALSE(Stone().HighlightOn()) << "no stones, no glow";
  // He goes out of reach and comes back, so the glow is judged on a new approach, this time with a
  // stone in the bank.
  Put(StoneAt() + Vec3(0, 0, -8), 0.3);
  EXPECT_FALSE(Window().IsSharpenStoneButton.Get());

  SetStones(1);
  OpenAtTheStone();
  EXPECT_TRUE(Stone().HighlightOn());
  EXPECT_TRUE(Window().IsMiracleStoneIcon.Get());
  Window().SharpenCommand();
  EXPECT_FALSE(Stone().HighlightOn()) << "the last stone spent";
  // With the rest over, the button can only be off for lack of stones, and the price has turned
  // red.
  world->RunSeconds(2.1);
  EXPECT_EQ(Window().SharpenPriceColor.Get().r, 1.0f);
  EXPECT_EQ(Window().SharpenPriceColor.Get().g, 0.0f);
  EXPECT_FALSE(Window().IsSharpenButton.Get());
  EXPECT_EQ(Window().MiracleStonesText.Get(), "(0)");
}

TEST_F(TownSharpening, TheEquippedItemsPreviewStandsCopiesOfTheWornItemsAtTheStone) {
  StartWith(4, 6, 0, 2);
  // Called without walking to the stone and with no stones in the bank; the preview needs neither.
  Gear().AllItemsPreview();
  const auto copies = Stone().AllPreviewItems();
  ASSERT_EQ(copies.size(), 2u) << "the weapon and the helmet, no armour worn";
  // The copies are for show, so none may count as an item within the hero's reach.
  for (auto* c : copies) EXPECT_FALSE(c->InReach());
  EXPECT_TRUE(Stone()._weaponCamera->ActiveSelf());
  Gear().AllItemsPreviewOff();
  world->Step();
  EXPECT_TRUE(Stone().AllPreviewItems().empty());
  EXPECT_FALSE(Stone()._weaponCamera->ActiveSelf());
}

class TownStoneShop : public TownSharpening {
 protected:
  // Whatever balance a wiped store starts with is spent first, so the amounts added are exactly
  // what he has. The checks for more than zero avoid a purchase of nothing.
  void Bank(int beans, int gems) {
    Start([](engine::Preferences& p) { p.DeleteAll(); });
    SetStones(0);
    if (Beans() > 0) {
      ASSERT_TRUE(State().BuyWithBeans(Beans()));
    }
    if (Gems() > 0) {
      ASSERT_TRUE(State().BuyWithGems(Gems()));
    }
    State().AddBeans(beans, true);
    State().AddGems(gems, true);
  }
  engine::GameObject& ShopAt() {
    auto* o = world->Find("MiracleStonesShop");
    EXPECT_NE(o, nullptr);
    return *o;
  }
};

TEST_F(TownStoneShop, WalkingInOpensTheShopAndEachPackPaysItsStonesForItsPriceOrRefuses) {
  // 49 beans are one short of the first pack's price, and 400 gems pay for the 350-gem pack once
  // but not twice.
  Bank(49, 400);
  engine::GameObject* model = world->Find("MiracleStonesShop/Stone");
  ASSERT_NE(model, nullptr);
  Put(ShopAt().transform.Position(), 0.3);
  ASSERT_TRUE(Shop().IsEnabled.Get());
  EXPECT_FALSE(model->ActiveSelf()) << "the stone model is hidden while he is in";
  // The window's fields count packs from 1 and the buy command from 0, so PackNum3 and PackPrice3
  // describe pack 2.
  EXPECT_EQ(Shop().PackNum3.Get(), 50);
  EXPECT_EQ(Shop().PackPrice3.Get(), 350);
  EXPECT_EQ(Shop().GemsNumber.Get(), 400);

  struct Case {
    int pack, beans, gems, stones;
    bool refused;
  };
  // The cases share one bank, so their order matters, and the numbers are balances after the tap.
  // Pack 2 takes 400 - 350 = 50 gems and gives 50 stones; the two taps after it are refused and
  // leave those balances alone.
  for (const Case& c : {Case{0, 49, 400, 0, true}, Case{2, 49, 50, 50, false}, Case{1, 49, 50, 50, true},
                        Case{2, 49, 50, 50, true}}) {
    SCOPED_TRACE(c.pack);
    Shop().BuyMiracleStonesCommand(c.pack);
    EXPECT_EQ(Beans(), c.beans);
    EXPECT_EQ(Gems(), c.gems);
    EXPECT_EQ(Stones(), c.stones);
    EXPECT_EQ(Shop().IsNotEnoughGemsText.Get(), c.refused);
    EXPECT_EQ(Shop().IsDefaultInfoText.Get(), !c.refused);
    if (c.refused) {
      // Pack 0 is paid in beans and the others in gems, so the refusal names the currency that is
      // short.
      EXPECT_EQ(Shop().NotEnoughtCurrencyText.Get(),
                c.pack == 0 ? "You don't have enough Beans" : "You don't have enough Gems");
    }
    // Brings back the default text, so the next case does not read this one's refusal.
    Shop().RestartDefaultTextCommand();
  }
  // The one missing bean makes 50, the exact price: the purchase leaves 0 beans and adds one stone
  // to the 50.
  State().AddBeans(1, true);
  Shop().BuyMiracleStonesCommand(0);
  EXPECT_EQ(Beans(), 0);
  EXPECT_EQ(Stones(), 51);
  EXPECT_TRUE(Shop().IsHighlight1.Get());

  Put(ShopAt().transform.Position() + Vec3(0, 0, -6), 0.3);
  EXPECT_TRUE(model->ActiveSelf());
  EXPECT_TRUE(Shop().IsEnabled.Get()) << "it stays open until its close button";
}

TEST_F(TownStoneShop, TheCountersRunToTheBankWhileOpenAndStopFollowingItOnceClosedHoweverOftenOpened) {
  Bank(0, 400);
  Shop().OpenWindowCommand();
  // Opened twice on purpose: if each opening followed the bank separately, the single close below
  // would leave one still following.
  Shop().OpenWindowCommand();
  Shop().BuyMiracleStonesCommand(2);
  world->RunSeconds(0.5);
  // Half a second into the run from 400 to 50 the counter must be strictly between the two, which
  // rules out both a jump and a standstill.
  EXPECT_LT(Shop().GemsNumber.Get(), 400);
  EXPECT_GT(Shop().GemsNumber.Get(), 50) << "running down over a second";
  EXPECT_GT(Shop().MiracleStonesNumber.Get(), 0);
  EXPECT_LT(Shop().MiracleStonesNumber.Get(), 50);
  world->RunSeconds(0.6);
  EXPECT_EQ(Shop().GemsNumber.Get(), 50);
  EXPECT_EQ(Shop().MiracleStonesNumber.Get(), 50);
  State().AddGems(3, true);
  world->RunSeconds(0.2);
  EXPECT_GT(Shop().GemsNumber.Get(), 50);
  // A small change runs for less than a second: still under way at 0.2 s, finished at 0.4 s.
  EXPECT_LT(Shop().GemsNumber.Get(), 53) << "three gems run over 0.3 s";
  world->RunSeconds(0.2);
  EXPECT_EQ(Shop().GemsNumber.Get(), 53);

  Shop().CloseWindowCommand();
  EXPECT_FALSE(Shop().FollowsBank()) << "one close ends the following, however often it was opened";
  State().AddGems(10, true);
  // Longer than a full one-second run, so a counter still at 53 while the bank holds 63 has
  // stopped following and is not merely behind.
  world->RunSeconds(1.5);
  EXPECT_EQ(Shop().GemsNumber.Get(), 53);
}

}  // namespace

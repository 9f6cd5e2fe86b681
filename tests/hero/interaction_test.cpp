// The hero's interaction volume in the default town: walking up to the
// manned ballista on the wall walk and to a shrine's buy sign shows their
// HUD buttons and makes them the buttons' owners, a press reaches the owner,
// and walking away hands the button back; of two signs in reach the last
// entered drives the button and the other takes over when it goes.

#include <gtest/gtest.h>

#include "core/state/player_state_controller.h"
#include "core/zones/hud_buttons.h"
#include "defence/ballista/dragon_ballista_new.h"
#include "defence/shrines/heroes_controller.h"
#include "engine/binding/context.h"
#include "engine/presentation/particles.h"
#include "hero_town.h"
#include "screens/hud/main_ui_context.h"
#include "war/waves/loot_spawner.h"

namespace {

using engine::Vec3;

class HeroInteraction : public herotest::HeroTown {
 protected:
  core::HudButtonOwners& Buttons() { return core::HudButtonOwners::Of(world); }
  /// The town's HUD, shown as in play.
  screens::MainUIContext& Hud() {
    auto* hud = screens::MainUIContext::I(world);
    EXPECT_NE(hud, nullptr);
    return *hud;
  }
  /// A shrine's buy sign shown, as when its hero has fallen.
  defence::HeroesBuyInteract* BuySign(int shrine) {
    engine::GameObject* s = world.Find("HeroShrines/Shrine" + std::to_string(shrine));
    engine::GameObject* sign = s ? s->FindChild("BuyPlus") : nullptr;
    if (!sign) return nullptr;
    sign->SetActive(true);
    return sign->GetComponentInChildren<defence::HeroesBuyInteract>();
  }
};

TEST_F(HeroInteraction, WalkingUpToTheMannedBallistaLetsTheButtonTakeControl) {
  auto& hud = Hud();
  hud.IsEnabled = true;
  auto* ballista = world.FindObjectOfType<defence::DragonBallistaNew>();
  ASSERT_NE(ballista, nullptr);
  const Vec3 at = ballista->transform().Position();
  // On the walk, beside it, then along the walk into its zone.
  hero->transform().SetPosition({at.x - 4, at.y, 0.4f});
  world.RunSeconds(0.5);
  EXPECT_FALSE(hud.IsBallistaBtn.Get());
  EXPECT_EQ(Buttons().OwnerOf(core::kBallistaButton), nullptr);

  Joystick({1, 0});
  world.RunSeconds(0.8);
  Joystick({0, 0});
  world.RunSeconds(0.3);
  ASSERT_NEAR(Position().x, at.x, 1.5f) << "he stopped at the ballista";
  EXPECT_NEAR(Position().y, at.y, 0.1f) << "still on the walk";
  EXPECT_TRUE(hud.IsBallistaBtn.Get());
  EXPECT_EQ(Buttons().OwnerOf(core::kBallistaButton), ballista);

  hud.Invoke("TakeControlOfBallista");
  EXPECT_FALSE(hud.IsEnabled.Get()) << "the ballista took over the screen";

  Joystick({1, 0});
  world.RunSeconds(1.5);
  EXPECT_GT(Position().x, at.x + 2.5f);
  EXPECT_FALSE(hud.IsBallistaBtn.Get());
  EXPECT_EQ(Buttons().OwnerOf(core::kBallistaButton), nullptr);
  EXPECT_FALSE(Buttons().Press(core::kBallistaButton)) << "nobody answers once he left";
}

TEST_F(HeroInteraction, AtAShrinesBuySignTheBuyButtonBuysTheFallenHeroBack) {
  auto& hud = Hud();
  engine::GameObject* shrine = world.Find("HeroShrines/Shrine0");
  ASSERT_NE(shrine, nullptr);
  engine::GameObject* sign = shrine->FindChild("BuyPlus");
  ASSERT_NE(sign, nullptr);
  sign->SetActive(true);  // as when its hero has fallen
  auto* buy = sign->GetComponentInChildren<defence::HeroesBuyInteract>();
  ASSERT_NE(buy, nullptr);
  const Vec3 trigger = buy->transform().Position();
  // Three metres short of it on the square, walking towards it.
  hero->transform().SetPosition({trigger.x, 0, trigger.z - 3});
  world.RunSeconds(0.3);
  ASSERT_EQ(Buttons().OwnerOf(core::kBuyButton), nullptr);
  Joystick({0, 1});
  world.RunSeconds(0.6);
  Joystick({0, 0});
  world.RunSeconds(0.3);
  EXPECT_TRUE(hud.IsBuyButton.Get());
  EXPECT_EQ(Buttons().OwnerOf(core::kBuyButton), buy);

  // Before the start of play the town's captain has not been made: the press buys him.
  auto* shrines = world.FindObjectOfType<defence::HeroesController>();
  ASSERT_NE(shrines, nullptr);
  ASSERT_FALSE(defence::HeroesController::CaptainAlive(world));
  auto& state = core::PlayerStateController::I(world);
  const int price = shrines->GetHeroPrice(0);
  state.AddCoins(price - state.State().Bank().Coins(), false);
  EXPECT_EQ(hud.BuyButtonNumber.Get(), price);
  EXPECT_TRUE(hud.IsBuyButtonInteractable.Get()) << "the price can be paid";
  hud.Invoke("BuyButtonCommand");
  EXPECT_TRUE(defence::HeroesController::CaptainAlive(world));
  EXPECT_EQ(state.State().Bank().Coins(), 0);
  EXPECT_FALSE(hud.IsBuyButton.Get());
  world.Step();
  EXPECT_FALSE(sign->ActiveSelf()) << "the sign went with his return";
  EXPECT_EQ(Buttons().OwnerOf(core::kBuyButton), nullptr) << "a hidden sign owns no button";
  EXPECT_FALSE(Buttons().Press(core::kBuyButton));
}

TEST_F(HeroInteraction, OfTwoBuySignsInReachTheLastEnteredDrivesAndTheOtherTakesOver) {
  auto& hud = Hud();
  auto* a = BuySign(0);
  auto* b = BuySign(1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  auto* shrines = world.FindObjectOfType<defence::HeroesController>();
  ASSERT_NE(shrines, nullptr);
  ASSERT_NE(shrines->GetHeroPrice(0), shrines->GetHeroPrice(1)) << "the two signs show different prices";
  // The second sign's zone overlaps the first one's by a metre.
  const Vec3 at = a->transform().Position();
  b->transform().SetPosition(at + Vec3(2, 0, 0));
  const Vec3 onlyA(at.x - 1, 0, at.z), both(at.x + 1, 0, at.z), away(at.x, 0, at.z - 8);
  auto goTo = [&](const Vec3& p) {
    hero->transform().SetPosition(p);
    world.RunSeconds(0.3);
  };
  goTo(away);
  ASSERT_FALSE(hud.IsBuyButton.Get());

  goTo(onlyA);
  EXPECT_EQ(Buttons().OwnerOf(core::kBuyButton), a);
  EXPECT_EQ(hud.BuyButtonNumber.Get(), shrines->GetHeroPrice(0));
  goTo(both);
  EXPECT_EQ(Buttons().OwnerOf(core::kBuyButton), b) << "the last entered drives";
  EXPECT_EQ(hud.BuyButtonNumber.Get(), shrines->GetHeroPrice(1));
  EXPECT_EQ(hud.PurchasableItem(), &b->gameObject());
  goTo(onlyA);
  EXPECT_TRUE(hud.IsBuyButton.Get()) << "the first is still in reach";
  EXPECT_EQ(Buttons().OwnerOf(core::kBuyButton), a);
  EXPECT_EQ(hud.BuyButtonNumber.Get(), shrines->GetHeroPrice(0)) << "and shows its own price again";
  EXPECT_EQ(hud.PurchasableItem(), &a->gameObject());
  goTo(away);
  EXPECT_FALSE(hud.IsBuyButton.Get());
  EXPECT_EQ(Buttons().OwnerOf(core::kBuyButton), nullptr);

  // A driver that goes while the hero stands in it hands the button on.
  goTo(onlyA);
  goTo(both);
  ASSERT_EQ(Buttons().OwnerOf(core::kBuyButton), b);
  world.Destroy(&b->gameObject());
  world.Step();
  EXPECT_TRUE(hud.IsBuyButton.Get());
  EXPECT_EQ(Buttons().OwnerOf(core::kBuyButton), a);
  EXPECT_EQ(hud.BuyButtonNumber.Get(), shrines->GetHeroPrice(0));
  world.Destroy(&a->gameObject());
  world.Step();
  EXPECT_FALSE(hud.IsBuyButton.Get()) << "the last one went: the button hides";
  EXPECT_FALSE(Buttons().Press(core::kBuyButton));
}

TEST_F(HeroInteraction, HePicksUpTheCoinsAndGemsHeWalksOverAndLeavesItemsAndCards) {
  struct Case {
    const char* pickup;
    int coins, gems;  // gained
    bool taken;
  } cases[] = {{"LootBigCoin", 7, 0, true}, {"LootGem", 0, 2, true}, {"Weapon1", 0, 0, false}, {"LootCard", 0, 0, false}};
  auto coinsHeld = [&] { return core::PlayerStateController::I(world).State().Bank().Coins(); };
  auto gemsHeld = [&] { return core::PlayerStateController::I(world).State().Bank().Gems(); };
  for (const auto& c : cases) {
    hero->transform().SetPosition({6, 0, 30});
    world.RunSeconds(0.3);
    engine::GameObject* drop = world.Instantiate(c.pickup, {6, 0, 32});
    ASSERT_NE(drop, nullptr) << c.pickup;
    // Equipment is a wearable item: it offers its buttons rather than being taken.
    if (auto* loot = drop->GetComponent<war::LootPickup>()) loot->SetQuantity(c.coins + c.gems, true);
    const engine::Handle<engine::GameObject> left(drop);
    const int coins = coinsHeld(), gems = gemsHeld();
    const int gold = hero->_goldCollectParticle->PlayCount(), gem = hero->_gemCollectParticle->PlayCount();
    world.RunSeconds(0.3);
    EXPECT_TRUE(left) << c.pickup << ": not reached yet";

    Joystick({0, 1});
    world.RunSeconds(1);
    Joystick({0, 0});
    world.RunSeconds(0.2);
    ASSERT_GT(Position().z, 33.0f) << "he walked over it";
    EXPECT_EQ(!left, c.taken) << c.pickup;
    EXPECT_EQ(coinsHeld() - coins, c.coins) << c.pickup;
    EXPECT_EQ(gemsHeld() - gems, c.gems) << c.pickup;
    EXPECT_EQ(hero->_goldCollectParticle->PlayCount() - gold, c.coins > 0 ? 1 : 0) << c.pickup;
    EXPECT_EQ(hero->_gemCollectParticle->PlayCount() - gem, c.gems > 0 ? 1 : 0) << c.pickup;
    if (left) world.Destroy(left.Get());
  }
}

}  // namespace

// The HUD on a bare world: its values and commands by name, its defaults,
// the counter tween's duration, the small notification's timer, the buy
// button, and the order in which its commands reach their partners
// (recording stand-ins), including partners that are absent or gone.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/partners.h"
#include "engine/binding/registry.h"
#include "hud_test_support.h"
#include "screens/hud/main_ui_context.h"
#include "temp_dir.h"

namespace {

using screens::MainUIContext;

/// A colour given in bytes, as the artists give them.
::testing::AssertionResult IsBytes(const engine::Colour& c, float r, float g, float b, float a) {
  // Bytes become the 0..1 floats a colour holds, so 73 is wanted as about 0.286. The tolerance of
  // 1e-5 is far below one byte step (1/255, about 0.0039), so a channel wrong by a single byte
  // fails; the message multiplies by 255 to read in bytes again.
  const engine::Colour want = engine::Colour(r, g, b, a) / 255.0f;
  for (int i = 0; i < 4; ++i)
    if (std::abs(c[i] - want[i]) > 1e-5f) return ::testing::AssertionFailure() << "channel " << i << " is " << c[i] * 255;
  return ::testing::AssertionSuccess();
}

class Hud : public ::testing::Test {
 protected:
  Hud() : world(testing_support::TestOptions(dir, true)) {}
  // The journal belongs to the world, so calls to different partners land in one list and their
  // order can be compared. It is returned by reference: a test clears it to look at the next
  // command alone.
  std::vector<std::string>& Calls() { return world.System<hudtest::Journal>().calls; }
  template <class T>
  T* Make(const std::string& name) {
    return world.CreateObject(name)->AddComponent<T>();
  }
  // Takes an absolute clock time and steps whole frames, so it stops on the first frame at or past
  // t. Checks around a deadline therefore keep a margin instead of asking for the exact moment.
  void RunTo(double t) {
    while (world.Clock().time < t) world.Step();
  }

  // The order of these three members matters: the world is built from the directory and the HUD
  // from the world, and they are destroyed in reverse, so the HUD goes while its world still
  // stands.
  testing_support::TempDir dir;
  engine::World world;
  MainUIContext hud{world};
};

TEST_F(Hud, HasItsValuesAndCommandsByTheirNames) {
  EXPECT_EQ(hud.Values().size(), 87u);
  // The list below also has 27 names, so count and list together pin the whole set: a new command
  // has to be added to both.
  EXPECT_EQ(hud.CommandNames().size(), 27u);
  for (const char* command :
       {"RunButtonCommand", "EquipItemCommand", "SwitchItemCommand", "CollectItemCommand", "SellButtonCommand",
        "WaterOnOffCommand", "OpenCurrentItemsWindowCommand", "HideAllItems", "RemoveHelmetCommand",
        "RemoveWeaponCommand", "RemoveArmourCommand", "BuyButtonCommand", "BuildButtonCommand", "OpenInfoWindowCommand",
        "TakeControlOfBallista", "ReleaseControlOfBallista", "CallHorseCommand", "SendHorseCommand",
        "MountHorseCommand", "UnmountHorseCommand", "OpenQuestCommand", "OpenCurrentQuestCommand",
        "CloseNoQuestsDialogCommand", "GetQuestRewardCommand", "ToggleArmyStatsCommand", "ArmyButtonCommand",
        "OpenModesInfoCommand"})
    EXPECT_TRUE(hud.HasCommand(command)) << command;
  // What the lower layers write by name must be there with their types, or
  // every such write is a warning line.
  const std::map<std::string, std::string> written = {
      {"IsEnabled", engine::TypeNameOf<bool>()},          {"IsArmyManagmentButton", engine::TypeNameOf<bool>()},
      {"IsQuestsButton", engine::TypeNameOf<bool>()},     {"IsInventoryButton", engine::TypeNameOf<bool>()},
      {"IsModeProgress", engine::TypeNameOf<bool>()},     {"IsCurrentItemInfo", engine::TypeNameOf<bool>()},
      {"IsBallistaBtn", engine::TypeNameOf<bool>()},      {"IsBuyButton", engine::TypeNameOf<bool>()},
      {"BuyButtonIcon", engine::TypeNameOf<std::string>()}, {"BuyButtonNumber", engine::TypeNameOf<int>()},
      {"IsExtraEnergyBar", engine::TypeNameOf<bool>()},
  };
  for (const auto& [name, type] : written) {
    auto* value = hud.FindValue(name);
    // Stops the test on a missing name, as the next line reads through the pointer.
    ASSERT_NE(value, nullptr) << name;
    EXPECT_EQ(value->TypeName(), type) << name;
  }
  // Making the HUD is enough to register it, both as the world's instance and under its class
  // name; both ways must lead to the same object.
  EXPECT_EQ(MainUIContext::I(world), &hud);
  EXPECT_EQ(world.System<engine::BindingRegistry>().Find("MainUIContext"), &hud);
}

// No frame runs before these checks, so the values have to be in place as soon as the HUD is
// constructed.
TEST_F(Hud, StartsHiddenWithItsStatedDefaults) {
  EXPECT_FALSE(hud.IsEnabled.Get());
  for (auto* on : {&hud.JoystickActive, &hud.AttackButtonsActive, &hud.IsCounters, &hud.IsQuestsButton,
                   &hud.IsArmyManagmentButton})
    EXPECT_TRUE(on->Get()) << on->Name();
  EXPECT_FALSE(hud.IsNextModeButton.Get()) << "no developer mode in this world";
  EXPECT_FALSE(hud.IsBuyButtonNotEnoughMoney.Get());
  EXPECT_EQ(hud.TotalCount.Get(), 0) << "no roster: an empty army";
  EXPECT_TRUE(hud.AllItemsOn);
  EXPECT_TRUE(IsBytes(hud.EnergyBarColor.Get(), 73, 176, 255, 255));
  EXPECT_EQ(hud.ModeColor.Get(), engine::Colour(0));
}

struct Monument final : core::IPermanentUpgrades {
  int state = 1;
  int EnergyMonumentState() const override { return state; }
};

// The fixture's HUD exists before the monument is installed and the inner one is made after it.
// Only the inner one turns white, which shows that the tint is chosen during construction and not
// followed afterwards.
TEST_F(Hud, TheEnergyBarTakesTheMonumentsTintWhenMadeOnly) {
  Monument built;
  world.SetInstance<core::IPermanentUpgrades>(&built);
  {
    MainUIContext later(world);
    EXPECT_EQ(later.EnergyBarColor.Get(), engine::Colour(1));
  }
  EXPECT_NE(hud.EnergyBarColor.Get(), engine::Colour(1)) << "the HUD made before the monument keeps its tint";
  // The monument is a local of this test, so it is taken out of the world before it goes out of
  // scope; otherwise the world would be left with a pointer to a dead object.
  world.ClearInstance<core::IPermanentUpgrades>(&built);
}

// The duration is the distance between the numbers times 0.1, capped at 1, whichever way the
// counter runs: 100 to 95 is 5 units and 0.5 s, 0 to 250 would be 25 s and is cut to 1, and 20 to
// 10 reaches the cap exactly.
TEST_F(Hud, ACounterTakesATenthOfASecondPerUnitUpToOne) {
  struct Case {
    int from, to;
    float seconds;
  } cases[] = {{100, 95, 0.5f}, {0, 250, 1.0f}, {7, 7, 0.0f}, {0, 3, 0.3f}, {20, 10, 1.0f}, {5, 0, 0.5f}};
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(MainUIContext::GetCoinTweenDuration(c.from, c.to), c.seconds) << c.from << " to " << c.to;
}

TEST_F(Hud, ToggleArmyStatsTwiceRestoresIt) {
  hud.Invoke("ToggleArmyStatsCommand");
  EXPECT_TRUE(hud.IsArmyDetails.Get());
  hud.Invoke("ToggleArmyStatsCommand");
  EXPECT_FALSE(hud.IsArmyDetails.Get());
}

TEST_F(Hud, ASecondSmallNotificationReplacesTheFirstAndShowsForItsOwnTime) {
  const double t0 = world.Clock().time;
  hud.ShowSmallNotificationWithTitle(true, "Saved", "The game was saved", "SaveIcon");
  EXPECT_TRUE(hud.IsSmallNotificationWithTitle.Get());
  EXPECT_TRUE(hud.IsSmallNotificationWithIcon.Get());
  EXPECT_FALSE(hud.IsSmallNotificaionWitoutIcon.Get());
  EXPECT_EQ(hud.SmallNotificationIcon.Get(), "SaveIcon");
  RunTo(t0 + 2);
  hud.ShowSmallNotificationWithTitle(false, "Tip", "Build walls", "");
  EXPECT_EQ(hud.SmallNotificationTitle.Get(), "Tip");
  EXPECT_EQ(hud.SmallNotificationText.Get(), "Build walls");
  EXPECT_FALSE(hud.IsSmallNotificationWithIcon.Get());
  EXPECT_TRUE(hud.IsSmallNotificaionWitoutIcon.Get());
  EXPECT_EQ(hud.SmallNotificationIcon.Get(), "SaveIcon") << "the icon keeps its last value";
  RunTo(t0 + 6.4);
  EXPECT_TRUE(hud.IsSmallNotificationWithTitle.Get()) << "4.5 s from the second call";
  RunTo(t0 + 6.6);
  EXPECT_FALSE(hud.IsSmallNotificationWithTitle.Get());
}

TEST_F(Hud, TheBuyButtonSaysWhetherTheMoneySuffices) {
  engine::GameObject* item = world.CreateObject("Stall");
  hud.BuyButtonSetValues(*item, false);
  EXPECT_FALSE(hud.IsBuyButtonInteractable.Get());
  EXPECT_EQ(hud.BuyButtonText.Get(), "Not enough");
  EXPECT_TRUE(IsBytes(hud.BuyButtonTextColor.Get(), 255, 47, 88, 255));
  EXPECT_EQ(hud.PurchasableItem(), item);
  hud.BuyButtonSetValues(*item, true);
  EXPECT_TRUE(hud.IsBuyButtonInteractable.Get());
  EXPECT_EQ(hud.BuyButtonText.Get(), "Buy");
  EXPECT_TRUE(IsBytes(hud.BuyButtonTextColor.Get(), 188, 192, 192, 215));
}

// A greyed buy button (the purse cannot pay) takes no press.
TEST_F(Hud, TheBuyButtonBuysNothingWhileItCannotBePaid) {
  engine::GameObject* item = world.CreateObject("Stall");
  item->AddComponent<hudtest::RecFood>();
  hud.BuyButtonSetValues(*item, false);
  // Empties the journal so that the check after the press sees only what the press caused. The
  // command is invoked by name, past any widget, so the refusal has to come from the command
  // itself.
  Calls().clear();
  hud.Invoke("BuyButtonCommand");
  EXPECT_TRUE(Calls().empty());
  hud.BuyButtonSetValues(*item, true);
  hud.Invoke("BuyButtonCommand");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Food.BuyThisItem"}));
}

TEST_F(Hud, AnActiveQuestClearsTheOfferAndAnEmptyIdDoesNot) {
  hud.QuestId = "Q7";
  hud.OnQuestChanged("");
  EXPECT_EQ(hud.QuestId.Get(), "Q7");
  hud.OnQuestChanged("Q2");
  EXPECT_EQ(hud.QuestId.Get(), "");
}

// While all items are on, a press calls only for the pieces at 1: with helmet 1, armour 2 and
// weapon 1 the armour is left out. The press that turns them on again calls for all three, the
// armour at 2 included. A piece at 0 is skipped both times.
TEST_F(Hud, HideAllItemsHidesWhatIsShownInHelmetArmourWeaponOrderThenShowsItAgain) {
  auto* equipment = Make<hudtest::RecEquipment>("Hero");
  auto* sprites = Make<hudtest::RecSprites>("Sprites");
  hudtest::RecCurrentItems window(world);
  hud.CharArmors = equipment;
  hud.AllSpritesNeeded = sprites;
  equipment->helmet = 1;
  equipment->armour = 2;
  equipment->weapon = 1;
  hud.Invoke("HideAllItems");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Tumbler TumblerOff", "HideHelmet", "HideWeapon"}));
  EXPECT_FALSE(hud.AllItemsOn);
  Calls().clear();
  hud.Invoke("HideAllItems");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Tumbler TumblerOn", "HideHelmet", "HideArmour", "HideWeapon"}));
  EXPECT_TRUE(hud.AllItemsOn);
  // Nothing worn: only the tumbler and its state move.
  equipment->helmet = equipment->armour = equipment->weapon = 0;
  Calls().clear();
  hud.Invoke("HideAllItems");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Tumbler TumblerOff"}));
  EXPECT_FALSE(hud.AllItemsOn);
}

// The components are added in the reverse of the order of preference, so a command that simply
// took the first one added would buy the horse in the first case and fail.
TEST_F(Hud, TheBuyButtonBuysTheFirstOfCardFoodAndHorseAndPreviewsACardLater) {
  hudtest::RecCardPreview preview(world);
  struct Case {
    const char* name;
    std::vector<std::string> components;  ///< In the order they are added.
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"all three", {"horse", "food", "card"}, {"BuyThisCard"}},
      {"food and horse", {"horse", "food"}, {"Food.BuyThisItem"}},
      {"horse", {"horse"}, {"Horse.BuyThisItem"}},
      {"none", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* item = world.CreateObject(c.name);
    for (const auto& kind : c.components) {
      if (kind == "horse") item->AddComponent<hudtest::RecHorseStats>();
      if (kind == "food") item->AddComponent<hudtest::RecFood>();
      if (kind == "card") item->AddComponent<hudtest::RecCard>();
    }
    // The button has to be told that the money suffices, or the press would be refused before any
    // component is looked for.
    hud.BuyButtonSetValues(*item, true);
    Calls().clear();
    hud.Invoke("BuyButtonCommand");
    EXPECT_EQ(Calls(), c.calls);
  }
  // Nothing in the loop steps the world, so this is still the moment the card in the first case
  // was bought. The later purchases of food and horse neither cancel its preview nor add one of
  // their own.
  const double bought = world.Clock().time;
  Calls().clear();
  RunTo(bought + 1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"SetValueAndOpen collected"}));
  ASSERT_EQ(preview.at.size(), 1u);
  EXPECT_NEAR(preview.at[0] - bought, 0.8, 0.05);
}

// The preview has to keep what it needs at the time of the press, because the card's object is
// destroyed long before the 0.8 s are over.
TEST_F(Hud, ABoughtCardIsPreviewedFromWhatItWasAfterItIsGoneAndOneNotPaidForIsNot) {
  hudtest::RecCardPreview preview(world);
  // A card bought is destroyed at once; the preview 0.8 s later still shows it.
  engine::GameObject* bought = world.CreateObject("Hero Card 4");
  bought->AddComponent<hudtest::RecCard>();
  hud.BuyButtonSetValues(*bought, true);
  hud.Invoke("BuyButtonCommand");
  world.Destroy(bought);
  const double at = world.Clock().time;
  RunTo(at + 1);
  EXPECT_EQ(preview.names, (std::vector<std::string>{"Hero Card 4"}));
  // The purse refused: nothing was collected, so nothing is shown.
  engine::GameObject* refused = world.CreateObject("Hero Card 5");
  // The button is still told the money suffices, so only the card's own answer can stop the
  // preview. The wait of 1 s below outlasts the 0.8 s delay, so a preview wrongly queued would
  // show up as a second name.
  refused->AddComponent<hudtest::RecCard>()->paid = false;
  hud.BuyButtonSetValues(*refused, true);
  hud.Invoke("BuyButtonCommand");
  RunTo(world.Clock().time + 1);
  EXPECT_EQ(preview.names, (std::vector<std::string>{"Hero Card 4"}));
}

TEST_F(Hud, CommandsWithoutTheirPartnersDoNothingAndGonePartnersAreNotCalled) {
  // Goes through the HUD's own list of names, so a command added later is tried without partners
  // too. The step after it gives work put off to the next frame a chance to log its error before
  // the count is read.
  for (const auto& name : hud.CommandNames()) EXPECT_NO_THROW(hud.Invoke(name)) << name;
  world.Step();
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
  EXPECT_TRUE(Calls().empty());

  auto* item = Make<hudtest::RecItem>("Sword");
  auto* equipment = Make<hudtest::RecEquipment>("Hero");
  hud.CurrentItem = item;
  hud.CharArmors = equipment;
  hud.Invoke("EquipItemCommand");
  hud.Invoke("RemoveHelmetCommand");
  EXPECT_EQ(Calls(), (std::vector<std::string>{"EquipItem", "HideHelmet"}));
  // CurrentItem and CharArmors are not reset here. The HUD has to notice by itself that what they
  // refer to is gone.
  world.Destroy(&item->gameObject());
  world.Destroy(&equipment->gameObject());
  world.Step();
  Calls().clear();
  for (const char* c : {"EquipItemCommand", "SwitchItemCommand", "CollectItemCommand", "RemoveHelmetCommand",
                        "OpenCurrentItemsWindowCommand", "HideAllItems"})
    hud.Invoke(c);
  EXPECT_TRUE(Calls().empty()) << "a destroyed item or equipment is no partner";
}

// The sprite and overlay follow the hero's running value: false gives RunActive with the overlay,
// true gives RunPassive without it. The highlight is switched on first so that finding it off
// proves the press cleared it.
TEST_F(Hud, TheRunButtonShowsTheHerosRunToggle) {
  auto* hero = Make<hudtest::RecHero>("Hero");
  auto* sprites = Make<hudtest::RecSprites>("Sprites");
  hud._CharacterController = hero;
  hud.AllSpritesNeeded = sprites;
  hud.IsRunButtonHighlight = true;
  hud.Invoke("RunButtonCommand");
  EXPECT_FALSE(hud.IsRunButtonHighlight.Get());
  EXPECT_EQ(hud.RunButtonSprite.Get(), "RunActive");
  EXPECT_TRUE(hud.IsRunButtonOverlay.Get());
  hero->running = true;
  hud.Invoke("RunButtonCommand");
  EXPECT_EQ(hud.RunButtonSprite.Get(), "RunPassive");
  EXPECT_FALSE(hud.IsRunButtonOverlay.Get());
}

}  // namespace

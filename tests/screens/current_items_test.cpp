// The equipped-items window in the town: it takes the HUD's place and runs
// the preview while it is up, its all-items tumbler follows the HUD's flag,
// and its tumblers are the HUD's own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/all_sprites_needed.h"
#include "hud_test_support.h"
#include "screens/hud/main_ui_context.h"
#include "screens/partners.h"
#include "screens/windows/current_items_ui_context.h"
#include "town_army_fixture.h"

namespace {

using ::testing::ElementsAre;
using screens::CurrentItemsUIContext;

struct RecPreview final : screens::IItemsPreview {
  std::vector<std::string> calls;
  void AllItemsPreview() override { calls.emplace_back("on"); }
  void AllItemsPreviewOff() override { calls.emplace_back("off"); }
};

class EquippedItems : public armytest::TownArmy {
 protected:
  void SetUp() override {
    window = CurrentItemsUIContext::I(W());
    hud = screens::MainUIContext::I(W());
    ASSERT_NE(window, nullptr) << "the town holds the equipped-items window";
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(window->IsEnabled.Get()) << "hidden at start";
    W().SetInstance<screens::IItemsPreview>(&preview);
    townSprites = economy::AllSpritesNeeded::I(W());
    ASSERT_NE(townSprites, nullptr) << "the town holds its sprites";
    ASSERT_EQ(hud->AllSpritesNeeded.Get(), townSprites) << "and has given them to the HUD";
    sprites = W().CreateObject("Sprites")->AddComponent<hudtest::RecSprites>();
    hud->IsEnabled = true;
  }
  void TearDown() override { W().ClearInstance<screens::IItemsPreview>(&preview); }

  CurrentItemsUIContext* window = nullptr;
  screens::MainUIContext* hud = nullptr;
  economy::AllSpritesNeeded* townSprites = nullptr;
  hudtest::RecSprites* sprites = nullptr;
  RecPreview preview;
};

TEST_F(EquippedItems, ItTakesTheHudsPlaceAndRunsThePreviewWhileUp) {
  window->OpenWindowCommand();
  EXPECT_TRUE(window->IsEnabled.Get());
  EXPECT_FALSE(hud->IsEnabled.Get());
  EXPECT_EQ(window->AllItemsTumblerSprite.Get(), "tumblerOnIcon");
  // A second opening does not stand a second set of copies.
  window->OpenWindowCommand();
  EXPECT_THAT(preview.calls, ElementsAre("on"));

  window->CloseWindowCommand();
  EXPECT_FALSE(window->IsEnabled.Get());
  EXPECT_TRUE(hud->IsEnabled.Get());
  EXPECT_THAT(preview.calls, ElementsAre("on", "off"));

  // A close that reaches the hidden window leaves the HUD as another window set it.
  hud->IsEnabled = false;
  window->CloseWindowCommand();
  EXPECT_FALSE(hud->IsEnabled.Get());
  EXPECT_THAT(preview.calls, ElementsAre("on", "off"));

  // Without a preview the window still opens and closes.
  W().ClearInstance<screens::IItemsPreview>(&preview);
  window->OpenWindowCommand();
  EXPECT_TRUE(window->IsEnabled.Get());
  window->CloseWindowCommand();
  EXPECT_TRUE(hud->IsEnabled.Get());
  EXPECT_EQ(preview.calls.size(), 2u);
}

struct TumblerCase {
  const char* name;
  bool hideAllFirst;       ///< The HUD's hide-all tumbler pressed before opening.
  bool spritesOnTheHud;    ///< Else the HUD has none, and the town's are found in the world.
  std::string expected;
};
void PrintTo(const TumblerCase& c, std::ostream* os) { *os << c.name; }

class AllItemsTumbler : public EquippedItems, public ::testing::WithParamInterface<TumblerCase> {};

TEST_P(AllItemsTumbler, OpeningShowsItAsTheHudsFlagStands) {
  const TumblerCase& c = GetParam();
  if (!c.spritesOnTheHud) hud->AllSpritesNeeded = nullptr;
  if (c.hideAllFirst) hud->HideAllItems();
  window->AllItemsTumblerSprite = "stale";
  window->OpenWindowCommand();
  EXPECT_EQ(hud->AllItemsOn, !c.hideAllFirst);
  EXPECT_EQ(window->AllItemsTumblerSprite.Get(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(EquippedItems, AllItemsTumbler,
                         ::testing::Values(TumblerCase{"AllShown", false, true, "tumblerOnIcon"},
                                           TumblerCase{"AfterHidingAll", true, true, "tumblerOffIcon"},
                                           TumblerCase{"SpritesNotYetToldToTheHud", false, false, "tumblerOnIcon"}),
                         [](const ::testing::TestParamInfo<TumblerCase>& info) { return std::string(info.param.name); });

TEST_F(EquippedItems, ItsTumblersAreTheHudsCommands) {
  auto* equipment = W().CreateObject("Equipment")->AddComponent<hudtest::RecEquipment>();
  equipment->helmet = equipment->armour = equipment->weapon = screens::IHudEquipment::kShown;
  hud->CharArmors = equipment;
  hud->AllSpritesNeeded = sprites;
  window->OpenWindowCommand();

  for (const char* command : {"RemoveWeaponCommand", "RemoveArmourCommand", "RemoveHelmetCommand", "HideAllItems"})
    window->Invoke(command);
  // Each press hid its own piece, so hide-all finds none shown to hide.
  EXPECT_THAT(W().System<hudtest::Journal>().calls, ElementsAre("HideWeapon", "HideArmour", "HideHelmet"));
  EXPECT_FALSE(hud->AllItemsOn);
  EXPECT_EQ(window->AllItemsTumblerSprite.Get(), "TumblerOff") << "the HUD writes it on this window";
}

}  // namespace

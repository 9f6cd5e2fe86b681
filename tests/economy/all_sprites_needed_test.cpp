// The shared sprites and particles as the town starts: the HUD, which comes
// a frame after them, is given them and the run button's first pictures;
// the icons and effects are left in the world; a
// holder with too few run pictures says so once and gives none for the rest.

#include <gtest/gtest.h>

#include "app/play_session.h"
#include "core/saves/saves_manager.h"
#include "economy/all_sprites_needed.h"
#include "engine/world.h"
#include "screens/hud/main_ui_context.h"
#include "temp_dir.h"

namespace {

using economy::AllParticlesNeeded;
using economy::AllSpritesNeeded;
using economy::SharedIcons;

TEST(SharedSprites, TheLateHudOfTheTownIsGivenTheRunButtonsPicturesAndTheIconsStayInTheWorld) {
  testing_support::TempDir dir;
  engine::World world(testing_support::TestOptions(dir, true));
  core::SavesManager::StoreTutorialCompleted(world.Prefs());
  app::LoadTown(world);
  world.Step();

  auto* sprites = AllSpritesNeeded::I(world);
  auto* hud = screens::MainUIContext::I(world);
  ASSERT_NE(sprites, nullptr);
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->AllSpritesNeeded.Get(), sprites);
  EXPECT_EQ(hud->RunButtonSprite.Get(), "RunButtonPassive");
  EXPECT_EQ(hud->RunButtonOverlaySprite.Get(), "RunButtonActiveFill");
  EXPECT_EQ(sprites->GetRunButtonReloadBG(), "RunButtonReload");
  EXPECT_EQ(sprites->GetRunButtonReloadFill(), "RunButtonReloadFill");

  const auto& icons = world.System<SharedIcons>();
  EXPECT_EQ(icons.cardIcon, "CardIcon");
  EXPECT_EQ(icons.horseIcon, "HorseIcon");
  EXPECT_EQ(icons.tumblerOnIcon, "tumblerOnIcon");
  EXPECT_EQ(icons.tumblerOffIcon, "tumblerOffIcon");
  EXPECT_EQ(icons.CurrencyIcon(core::CurrencyTypes::GEMS), "GemIcon");
  EXPECT_EQ(icons.CurrencyIcon(core::CurrencyTypes(7)), "");

  auto* particles = AllParticlesNeeded::I(world);
  ASSERT_NE(particles, nullptr);
  ASSERT_NE(icons.PurchasedParticle.Get(), nullptr);
  EXPECT_EQ(icons.PurchasedParticle.Get(), particles->_purchaseParticle.Get());
  EXPECT_EQ(icons.CollectGoldParticle->gameObject().Name(), "CollectGold");
  EXPECT_EQ(icons.CollectGemParticle->gameObject().Name(), "CollectGem");
  EXPECT_EQ(world.GetLog().ErrorCount(), 0);
}

TEST(SharedSprites, TooFewRunPicturesIsOneErrorLineAndTheMissingOnesAreNone) {
  testing_support::TempDir dir;
  engine::World world(testing_support::TestOptions(dir));
  auto* o = world.CreateObject("Sprites");
  o->SetActive(false);
  auto* sprites = o->AddComponent<AllSpritesNeeded>();
  sprites->runButtonSprites = {"Passive", "Active", "Reload"};
  o->SetActive(true);
  world.Step();
  EXPECT_EQ(world.GetLog().ErrorCount(), 1);
  EXPECT_TRUE(world.GetLog().Contains("runButtonSprites needs 5 sprites, has 3"));
  EXPECT_EQ(sprites->GetRunButtonReloadBG(), "Reload");
  EXPECT_EQ(sprites->GetRunButtonActiveFill(), "");
  EXPECT_EQ(sprites->RunButtonOverlay(), "");
  world.Destroy(o);
  world.Step();
  EXPECT_EQ(AllSpritesNeeded::I(world), nullptr);
}

}  // namespace

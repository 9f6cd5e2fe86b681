// The sharpening window and the miracle-stone shop drawn from their view
// files in the default town, with Dear ImGui on no display and the mouse's
// clicks: the stone's button is there only while the hero stands at the
// stone and opens the window, its sharpen button pays one stone a try and
// its close button hides it; the shop's pack buttons buy their own pack.

#include <gtest/gtest.h>

#include <imgui.h>

#include "engine/assets.h"
#include "engine/binding/view_file.h"
#include "engine/object.h"
#include "headless_gui.h"
#include "hero/sharpen_stone.h"
#include "restartable_town.h"
#include "screens/windows/miracle_stones_ui_context.h"
#include "screens/windows/sharpen_ui_context.h"
#include "window/view_painter.h"

namespace {

// The view file gives places and sizes as fractions of the screen, so multiplying by these turns
// them into the pixels a click needs.
constexpr float kW = testing_support::HeadlessGui::kWidth, kH = testing_support::HeadlessGui::kHeight;

using engine::Vec3;
using testing_support::CentreOf;

engine::ViewFile View(const std::string& name) {
  return engine::LoadViewFile(engine::AssetStore::DefaultRoot() + "/views/" + name + ".json");
}

/// The middle of the button that runs command with that arg.
ImVec2 ButtonAt(const engine::ViewFile& view, const std::string& command, int arg) {
  // The arg is tested for presence before it is read, since a widget may carry none. The first
  // match wins: a widget at x 0.4 and 0.2 wide is clicked at half of kW.
  for (const auto& w : view.widgets)
    if (w.command == command && w.arg && *w.arg == arg) return {(w.x + w.w / 2) * kW, (w.y + w.h / 2) * kH};
  // This marks the test failed but does not stop it; the caller goes on and clicks the corner at
  // 0, 0.
  ADD_FAILURE() << "no button runs " << command << " with " << arg;
  return {0, 0};
}

class ItemWindowsView : public testing_support::RestartableTown {
 protected:
  // Each round steps the world before drawing, so a frame shows the state that step left. The
  // pointer stays outside the picture with no button down, so these frames press nothing.
  void Play(window::ViewPainter& painter, int frames) {
    for (int i = 0; i < frames; ++i) {
      world->Step();
      gui.Frame(painter, {-1, -1}, false);
    }
  }
  ImVec2 At(const engine::ViewFile& view, const std::string& command) {
    const auto [x, y] = CentreOf(view, command);
    return {x * kW, y * kH};
  }
  testing_support::HeadlessGui gui;
};

TEST_F(ItemWindowsView, TheStonesButtonOpensTheWindowItsSharpenButtonPaysAStoneAndCloseHidesIt) {
  // The saved data is wiped before weapon 3 is put on at sharpness 0, which makes the first try go
  // from +0 to +1.
  Start([](engine::Preferences& p) {
    p.DeleteAll();
    p.SetInt("EquippedWeaponNum", 3);
    p.SetInt("EquippedWeaponSharpness", 0);
  });
  State().AddMiracleStones(5, true);
  const engine::ViewFile view = View("SharpenUIContext");
  window::ViewPainter painter(*world, {view});
  auto& window = *screens::SharpenUIContext::I(*world);
  // The place is worked out from the view file, not from what is drawn, so it can be clicked while
  // the button is absent.
  const ImVec2 open = At(view, "OpenWindowCommand");

  Play(painter, 2);
  gui.Click(painter, open);
  EXPECT_FALSE(window.IsEnabled.Get()) << "away from the stone there is no button";

  auto* stone = world->FindObjectOfType<hero::SharpenStone>();
  ASSERT_NE(stone, nullptr);
  Put(stone->transform().Position() + Vec3(0, 0, -1), 0.3);
  Play(painter, 2);
  gui.Click(painter, open);
  ASSERT_TRUE(window.IsEnabled.Get());
  Play(painter, 2);
  // The count is taken just before the try, so the checks below rest on the difference of one and
  // not on what the start left.
  const int stones = State().State().Bank().MiracleStones();
  ASSERT_TRUE(window.IsSharpenButton.Get());
  ASSERT_TRUE(window.CanBeSharpened.Get());
  gui.Click(painter, At(view, "SharpenCommand"));
  EXPECT_EQ(State().State().Bank().MiracleStones(), stones - 1);
  EXPECT_EQ(hero::CharArmorsAndOther::I(*world)->EquippedSharpness(hero::ItemTypes::WEAPON), 1) << "+0 always succeeds";
  Play(painter, 2);
  gui.Click(painter, At(view, "SharpenCommand"));
  EXPECT_EQ(State().State().Bank().MiracleStones(), stones - 1) << "resting: the button is gone";

  gui.Click(painter, At(view, "CloseWindowCommand"));
  EXPECT_FALSE(window.IsEnabled.Get());
  Play(painter, 2);
  gui.Click(painter, At(view, "SharpenCommand"));
  EXPECT_EQ(State().State().Bank().MiracleStones(), stones - 1);
}

TEST_F(ItemWindowsView, EachPackButtonOfTheShopBuysItsOwnPack) {
  StartNew();
  auto& bank = State();
  // Gems left from the start are spent first, so the balance is exactly 100 after the next grant.
  // At zero there is nothing to spend and the purchase is skipped.
  if (Gems() > 0) {
    ASSERT_TRUE(bank.BuyWithGems(Gems()));
  }
  bank.AddGems(100, true);
  const int before = bank.State().Bank().MiracleStones();
  const engine::ViewFile view = View("MiracleStonesUIContext");
  window::ViewPainter painter(*world, {view});
  auto& shop = *screens::MiracleStonesUIContext::I(*world);
  Put(world->Find("MiracleStonesShop")->transform.Position(), 0.3);
  ASSERT_TRUE(shop.IsEnabled.Get());
  Play(painter, 2);
  // Pack 1 takes 80 of the 100 gems and gives 10 stones, leaving 20. That is too little for the
  // next pack, which the second click relies on.
  gui.Click(painter, ButtonAt(view, "BuyMiracleStonesCommand", 1));
  EXPECT_EQ(Gems(), 20);
  EXPECT_EQ(bank.State().Bank().MiracleStones(), before + 10);
  gui.Click(painter, ButtonAt(view, "BuyMiracleStonesCommand", 2));
  EXPECT_EQ(Gems(), 20) << "350 gems: refused";
  Play(painter, 2);
  EXPECT_TRUE(shop.IsNotEnoughGemsText.Get());
  gui.Click(painter, At(view, "CloseWindowCommand"));
  EXPECT_FALSE(shop.IsEnabled.Get());
}

}  // namespace

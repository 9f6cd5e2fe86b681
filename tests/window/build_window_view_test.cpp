// The build place window drawn from its view file by the window front end,
// with Dear ImGui on no display: it shows the place's title and price, its
// build button reaches the place's purchase, even when the player cannot pay
// (the place refuses), and its close button ends the preview.

#include <gtest/gtest.h>

#include <imgui.h>

#include "core/state/player_state_controller.h"
#include "engine/assets.h"
#include "engine/binding/view_file.h"
#include "engine/object.h"
#include "headless_gui.h"
#include "screens/windows/build_ui_context.h"
#include "temp_dir.h"
#include "window/view_painter.h"

namespace {

constexpr float kW = testing_support::HeadlessGui::kWidth, kH = testing_support::HeadlessGui::kHeight;

using testing_support::CentreOf;

class PlaceStandIn final : public engine::Component, public screens::IBuildPlace {
 public:
  const std::string& TitleTerm() const override { return title; }
  const std::string& DescriptionTerm() const override { return description; }
  core::CurrencyTypes PriceCurrency() const override { return core::CurrencyTypes::GEMS; }
  int PriceAmount() const override { return price; }
  engine::Component& AsComponent() override { return *this; }
  void ShowPreview() override { ++previews; }
  void ClosePreview() override {
    ++closes;
    if (auto* w = screens::BuildUIContext::I(world())) w->IsEnabled = false;
  }
  void PurchaseItem() override { ++purchases; }

  std::string title = "Energy Monument", description = "Energy Monument Description";
  int price = 30, previews = 0, closes = 0, purchases = 0;
};

class BuildWindowView : public ::testing::Test {
 protected:
  BuildWindowView() : world(testing_support::TestOptions(dir, true)) {}
  void Play(window::ViewPainter& painter, int frames) {
    for (int i = 0; i < frames; ++i) {
      world.Step();
      gui.Frame(painter, {-1, -1}, false);
    }
  }

  testing_support::TempDir dir;
  engine::World world;
  testing_support::HeadlessGui gui;
};

TEST_F(BuildWindowView, ItsButtonsReachThePlaceAndCloseEndsThePreview) {
  screens::BuildUIContext window(world);
  window.Activate();  // as its holder does
  engine::ViewFile view = engine::LoadViewFile(engine::AssetStore::DefaultRoot() + "/views/BuildUIContext.json");
  window::ViewPainter painter(world, {view});
  const auto [bx, by] = CentreOf(view, "BuildButtonCommand");
  const auto [cx, cy] = CentreOf(view, "CloseWindowCommand");
  auto* place = world.CreateObject("Monument")->AddComponent<PlaceStandIn>();

  // Too few gems: the window says so, and the button still asks the place.
  const int gems = core::PlayerStateController::I(world).State().Bank().Gems();
  place->price = gems + 1;
  window.SetCurrentBuildPlace(*place);
  EXPECT_EQ(window.TitleText.Get(), "Energy Monument");
  EXPECT_EQ(window.CurrencyIcon.Get(), "GemIcon");
  EXPECT_TRUE(window.NotEnoughCurrency.Get());
  window.OpenWindowCommand();
  Play(painter, 2);
  ASSERT_TRUE(window.IsEnabled.Get());
  EXPECT_EQ(place->previews, 1);
  gui.Click(painter, {bx * kW, by * kH});
  EXPECT_EQ(place->purchases, 1);

  gui.Click(painter, {cx * kW, cy * kH});
  EXPECT_EQ(place->closes, 1);
  EXPECT_FALSE(window.IsEnabled.Get());
  Play(painter, 2);
  // Hidden: a click where the build button was reaches nothing.
  gui.Click(painter, {bx * kW, by * kH});
  EXPECT_EQ(place->purchases, 1);
}

}  // namespace

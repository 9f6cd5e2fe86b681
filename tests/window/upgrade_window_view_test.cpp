// The building upgrade window drawn from its view file by the window front
// end, with Dear ImGui on no display: it opens and shows its clip, its
// upgrade button reaches the building's action only while shown, and its
// close button closes it.

#include <gtest/gtest.h>

#include <imgui.h>

#include "engine/assets.h"
#include "engine/binding/view_file.h"
#include "screens/windows/upgrade_building_window_context.h"
#include "headless_gui.h"
#include "temp_dir.h"
#include "window/view_painter.h"

namespace {

constexpr float kW = testing_support::HeadlessGui::kWidth, kH = testing_support::HeadlessGui::kHeight;

struct HeldTimer final : screens::IUpgradeTimer {
  bool completed = true;
  bool IsCompleted() override { return completed; }
  engine::WallTicks TimeLeft() override { return 90 * engine::kTicksPerSecond; }
};

using testing_support::CentreOf;

class UpgradeWindowView : public ::testing::Test {
 protected:
  UpgradeWindowView() : world(testing_support::TestOptions(dir, true)) {}
  void Frame(window::ViewPainter& painter, ImVec2 mouse = {-1, -1}, bool down = false) {
    gui.Frame(painter, mouse, down);
  }
  void Play(window::ViewPainter& painter, int frames) {
    for (int i = 0; i < frames; ++i) {
      world.Step();
      Frame(painter);
    }
  }
  void Click(window::ViewPainter& painter, float x, float y) {
    gui.Click(painter, {x * kW, y * kH});
  }
  /// The centre of the view's widget that runs that command.

  testing_support::TempDir dir;
  engine::World world;
  testing_support::HeadlessGui gui;
};

TEST_F(UpgradeWindowView, TheUpgradeButtonReachesTheActionOnlyWhileShownAndCloseCloses) {
  screens::UpgradeBuildingWindowContext window(world);
  window.Activate();  // as its holder does
  engine::ViewFile view =
      engine::LoadViewFile(engine::AssetStore::DefaultRoot() + "/views/UpgradeBuildingWindowContext.json");
  // In the town the scene's clip ends each animation; here the painter does.
  ASSERT_TRUE(view.window);
  EXPECT_TRUE(view.window->over.empty());
  view.window->over = "OpenAnimOver";
  window::ViewPainter painter(world, {view});
  const auto [ux, uy] = CentreOf(view, "UpgradeCommand");
  const auto [cx, cy] = CentreOf(view, "CloseWindow");

  HeldTimer timer;
  timer.completed = false;
  int asked = 0;
  int marker = 0;
  screens::UpgradeWindowDto dto;
  dto.BuildingName = "FarmBuilding";
  dto.BuildingLevel = 2;
  dto.CanBeUpgraded = true;
  dto.Timer = &timer;
  dto.UpgradePrice = 12;
  dto.UpgradeAction = [&] {
    ++asked;
    return true;
  };
  window.Open(&marker, std::move(dto));
  Play(painter, 40);
  ASSERT_EQ(std::string(window.StateName()), "open") << "its clip ended";

  // The countdown shows in the button's place: a click there asks nothing.
  ASSERT_TRUE(window.IsUpgradeProgress.Get());
  Click(painter, ux, uy);
  EXPECT_EQ(asked, 0);

  timer.completed = true;
  Play(painter, 2);
  ASSERT_TRUE(window.IsUpgradeButton.Get());
  Click(painter, ux, uy);
  EXPECT_EQ(asked, 1);

  Click(painter, cx, cy);
  EXPECT_FALSE(window.IsOpened.Get());
  Play(painter, 40);
  EXPECT_EQ(std::string(window.StateName()), "closed");
  EXPECT_EQ(window.Sender, nullptr);
}

}  // namespace

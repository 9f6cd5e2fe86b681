// The HUD's buttons drawn from its view file by the window front end, with
// Dear ImGui on no display: a click on the mode display opens the mode
// information window over the HUD; the run button is the run input's
// on-screen control, held while it is held down.

#include <gtest/gtest.h>

#include <imgui.h>

#include "engine/assets.h"
#include "engine/binding/view_file.h"
#include "engine/input/input.h"
#include "screens/hud/main_ui_context.h"
#include "screens/windows/modes_info_ui_context.h"
#include "headless_gui.h"
#include "temp_dir.h"
#include "window/view_painter.h"

namespace {

constexpr float kW = testing_support::HeadlessGui::kWidth, kH = testing_support::HeadlessGui::kHeight;

using testing_support::CentreOf;

class HudButtons : public ::testing::Test {
 protected:
  HudButtons() : world(testing_support::TestOptions(dir, true)) {}
  void Frame(window::ViewPainter& painter, ImVec2 mouse = {-1, -1}, bool down = false) {
    gui.Frame(painter, mouse, down);
  }
  void Click(window::ViewPainter& painter, std::pair<float, float> at) {
    gui.Click(painter, {at.first * kW, at.second * kH});
    world.Step();
    Frame(painter);
  }
  static engine::ViewFile View(const char* context) {
    return engine::LoadViewFile(engine::AssetStore::DefaultRoot() + "/views/" + context + ".json");
  }

  testing_support::TempDir dir;
  engine::World world;
  testing_support::HeadlessGui gui;
};

TEST_F(HudButtons, AClickOnTheModeDisplayOpensTheModeInformation) {
  screens::MainUIContext hud(world);
  screens::ModesInfoUIContext info(world);
  hud.IsEnabled = true;
  hud.IsModeProgress = true;
  hud.ModeName = "Peace";
  const engine::ViewFile hudView = View("MainUIContext");
  const engine::ViewFile infoView = View("ModesInfoUIContext");
  window::ViewPainter painter(world, {hudView, infoView});
  Frame(painter);
  ASSERT_FALSE(info.IsEnabled.Get());

  Click(painter, CentreOf(hudView, "OpenModesInfoCommand"));
  EXPECT_TRUE(info.IsEnabled.Get()) << "the window opened";
  EXPECT_FALSE(hud.IsEnabled.Get()) << "over the HUD";

  Click(painter, CentreOf(infoView, "CloseWindowCommand"));
  EXPECT_FALSE(info.IsEnabled.Get());
  EXPECT_TRUE(hud.IsEnabled.Get());
}

TEST_F(HudButtons, TheRunButtonHoldsTheRunInputWhileHeldDownAndItsClickRunsItsCommand) {
  screens::MainUIContext hud(world);
  hud.IsEnabled = true;
  hud.IsRunButtonHighlight = true;
  const engine::ViewFile hudView = View("MainUIContext");
  window::ViewPainter painter(world, {hudView});
  auto& input = world.System<engine::Input>();
  const int run = input.ActionId("Run");
  ASSERT_GE(run, 0);
  const auto [x, y] = CentreOf(hudView, "RunButtonCommand");
  const ImVec2 at{x * kW, y * kH};
  Frame(painter, at, false);
  world.Step();
  ASSERT_FALSE(input.GetButton(run));

  Frame(painter, at, true);  // goes down
  world.Step();
  EXPECT_TRUE(input.GetButtonDown(run)) << "the game sees the press";
  EXPECT_TRUE(hud.IsRunButtonHighlight.Get()) << "the command waits for the click";
  Frame(painter, at, true);
  world.Step();
  EXPECT_TRUE(input.GetButton(run));
  EXPECT_FALSE(input.GetButtonDown(run)) << "one press";

  Frame(painter, at, false);  // comes up: the click
  world.Step();
  EXPECT_FALSE(input.GetButton(run));
  EXPECT_FALSE(hud.IsRunButtonHighlight.Get()) << "the click's command ran";

  // Held while the HUD goes: the input is let go with it.
  Frame(painter, at, true);
  world.Step();
  ASSERT_TRUE(input.GetButton(run));
  hud.IsEnabled = false;
  Frame(painter, at, true);
  world.Step();
  EXPECT_FALSE(input.GetButton(run));
}

}  // namespace

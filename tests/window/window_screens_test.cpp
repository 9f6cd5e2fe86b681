// The real town in a hidden window under Xvfb, as its screenshots show it: the
// screens in Russian in a font that has its letters, the barracks window
// drawn over the HUD, a chest standing where it is, and the minimap and the
// time of day's icon on the HUD. Skipped without a
// display (ctest runs these under xvfb-run).

#include <gtest/gtest.h>
#include <imgui.h>
#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/play_session.h"
#include "core/saves/saves_manager.h"
#include "economy/chests/chest_new.h"
#include "engine/localisation/localisation.h"
#include "engine/object.h"
#include "headless_gui.h"
#include "screens/windows/barracks_window_context.h"
#include "town/sky/day_night_controller.h"
#include "town_window.h"
#include "window/fonts.h"
#include "window/game_window.h"
#include "window/scene_look.h"
#include "window/sky_look.h"

namespace {

using testing_support::Rgb;
using testing_support::TempDir;

class WindowScreens : public testing_support::TownWindowTest {
 protected:
  /// Frames as castle plays them in its window: events, the frame drawn, the step.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      win->PollEvents();
      win->Draw();
      world.Step();
    }
    win->Draw();
  }
};

TEST_F(WindowScreens, RussianReadsInAFontThatHasItsLetters) {
  ASSERT_TRUE(world.System<engine::Localisation>().SetLanguage("Russian"));
  Frames(30);
  Shot("russian");
  EXPECT_FALSE(WarnedOf("only Latin letters read"));
  const ImFont* font = ImGui::GetFont();
  ASSERT_NE(font, nullptr);
  // The HUD's words as they read now; each letter has its own glyph, none falls back to "?".
  for (const char* term : {"Health", "Energy", "Time left", "Army orders", "Experience", "gold"}) {
    const std::string text = world.System<engine::Localisation>().Translate(term);
    EXPECT_NE(text, term) << "a Russian text for " << term;
    EXPECT_EQ(window::MissingGlyphs(*font, text), "") << term << ": " << text;
  }
  // And what the frame drew: no letter stood in for by the font's fallback.
  EXPECT_EQ(testing_support::FallbackGlyphsDrawn(*font), 0);
}

TEST_F(WindowScreens, ThePausePanelReadsInThePlayersLanguage) {
  ASSERT_TRUE(world.System<engine::Localisation>().SetLanguage("Russian"));
  Frames(5);
  for (bool down : {true, false}) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&e);
  }
  Frames(2);
  ASSERT_TRUE(win->Paused());
  Shot("russian_pause");
  const ImFont* font = ImGui::GetFont();
  ASSERT_NE(font, nullptr);
  const std::vector<std::string> english = {"Paused", "A: resume   Y: start screen", "Resume", "Start screen"};
  const auto& shown = win->PauseTexts();
  ASSERT_EQ(shown.size(), english.size());
  const auto& texts = world.System<engine::Localisation>();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_NE(shown[i], english[i]) << "still English";
    EXPECT_EQ(window::MissingGlyphs(*font, shown[i]), "") << shown[i];
  }
  EXPECT_EQ(shown[2], texts.Translate("Resume"));
  EXPECT_EQ(testing_support::FallbackGlyphsDrawn(*font), 0);
  EXPECT_EQ(texts.Translate("Start screen", "English"), english[3]) << "the English table keeps the panel's words";
}

TEST_F(WindowScreens, AnOpenBarracksWindowIsDrawnOverTheHud) {
  // The panel is told from the town by its darkness, so the town is seen by day.
  if (auto* cycle = world.Instance<town::DayNightController>()) cycle->SetFullDay();
  Frames(10);
  const auto before = Shot("hud");
  auto* barracks = screens::BarracksWindowContext::I(world);
  ASSERT_NE(barracks, nullptr);
  barracks->Open();
  Frames(40);
  const auto open = Shot("barracks");
  // The panel's dark face across the screen's middle, where the town showed before.
  const auto dark = [](Rgb c) { return c.r + c.g + c.b < 200; };
  int darkBefore = 0, darkOpen = 0;
  for (int y = kH / 4; y < 3 * kH / 4; y += 4)
    for (int x = kW / 4; x < 3 * kW / 4; x += 4) {
      darkBefore += dark(At(before, x, y));
      darkOpen += dark(At(open, x, y));
    }
  EXPECT_GT(darkOpen, darkBefore + 2000) << darkBefore << " -> " << darkOpen;
}

TEST_F(WindowScreens, AChestIsSeenWhereItStands) {
  Frames(10);
  const auto p = Shot("chest");
  const window::scene::View view = window::scene::ViewThrough(window::scene::ScreenCamera(world), win->Width(), win->Height());
  int seen = 0, tried = 0;
  for (engine::GameObject* o : world.Objects()) {
    if (o->Destroyed() || !o->ActiveInHierarchy() || !o->GetComponent<economy::ChestNew>()) continue;
    const engine::Vec3 at = o->transform.Position() + engine::Vec3(0, 0.3f, 0);
    const glm::vec4 clip = view.viewProj * glm::vec4(at, 1);
    if (clip.w <= 0 || engine::Distance(at, view.eye) > 30) continue;
    const float x = (clip.x / clip.w * 0.5f + 0.5f) * float(win->Width());
    const float y = (0.5f - clip.y / clip.w * 0.5f) * float(win->Height());
    if (x < 20 || y < 20 || x > float(win->Width() - 20) || y > float(win->Height() - 20)) continue;
    ++tried;
    const Rgb c = At(p, int(x), int(y));
    seen += c.r > c.g + 25 && c.g > c.b + 10 && c.r < 200;  // the chest's wood
  }
  ASSERT_GT(tried, 0) << "no chest in sight of the start";
  EXPECT_EQ(seen, tried);
}

TEST_F(WindowScreens, TheMinimapShowsTheHeroAtItsCentreAndTheTimeOfDayItsIcon) {
  if (auto* cycle = world.Instance<town::DayNightController>()) cycle->SetFullDay();
  // The radar starts after a second and the markers register three seconds after they start.
  Frames(4 * 60);
  bool heroAtCentre = false;
  for (const auto& icon : window::sky::MinimapIcons(world))
    heroAtCentre |= icon.sprite == "MinimapHero" && std::abs(icon.x) < 1e-3f && std::abs(icon.y) < 1e-3f;
  ASSERT_TRUE(heroAtCentre) << "the radar shows no hero at its centre";
  const auto p = Shot("minimap");
  // The HUD's minimap box (x 0.74, y 0.01, 0.1 by 0.178 of the screen) and the icon's yellow.
  const int cx = int((0.74f + 0.05f) * kW), cy = int((0.01f + 0.089f) * kH), radius = int(0.089f * kH);
  const auto heroYellow = [](Rgb c) { return c.r > 200 && c.g > 170 && c.b < 120; };
  EXPECT_TRUE(heroYellow(At(p, cx, cy))) << At(p, cx, cy).r << " " << At(p, cx, cy).g << " " << At(p, cx, cy).b;
  // Only there: the map's ground is dark about it.
  int yellowAway = 0;
  for (int a = 0; a < 16; ++a) {
    const float t = float(a) * 0.3927f;
    yellowAway += heroYellow(At(p, cx + int(std::cos(t) * radius * 0.7f), cy + int(std::sin(t) * radius * 0.7f)));
  }
  EXPECT_LE(yellowAway, 1);
  // By day the sun's icon left of the map, by night the night's ring (hollow in its middle).
  const int ix = int((0.685f + 0.0225f) * kW), iy = int((0.01f + 0.04f) * kH);
  EXPECT_EQ(window::sky::TimeOfDayIcon(world), "DayTimeDay");
  EXPECT_TRUE(heroYellow(At(p, ix, iy)));
  world.Instance<town::DayNightController>()->SetFullNight();
  Frames(2);
  EXPECT_EQ(window::sky::TimeOfDayIcon(world), "DayTimeNight");
  EXPECT_FALSE(heroYellow(At(Shot("night"), ix, iy)));
}

}  // namespace

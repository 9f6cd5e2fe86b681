// The townsfolk in the real town's window under Xvfb, as its screenshots show
// them: a townsperson who has come out stands in its own colour where it
// stands, and its name tag shows over its head once the hero, walked there by
// held keys, comes up to it. Skipped without a display.

#include <gtest/gtest.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/play_session.h"
#include "core/flow/mode_changer.h"
#include "core/saves/saves_manager.h"
#include "engine/localisation/localisation.h"
#include "engine/math.h"
#include "hero/camera_smooth_follow.h"
#include "hero/character_controller.h"
#include "town/npcs/npcs_manager.h"
#include "town/npcs/walkers.h"
#include "town/sky/day_night_controller.h"
#include "town_window.h"
#include "window/game_window.h"
#include "window/scene_look.h"

namespace {

using testing_support::Rgb;
using testing_support::TempDir;

class WindowTownsfolk : public testing_support::TownWindowTest {
 protected:
  void SetUp() override {
    TownWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    hero = hero::CharacterController::Ref(world);
    ASSERT_NE(hero, nullptr);
  }
  /// Frames as the window plays them: its events, the step, a drawing now and then and after the last.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      win->PollEvents();
      world.Step();
      if (world.Clock().frame % 8 == 0) win->Draw();
    }
    win->Draw();
  }
  void Key(SDL_Scancode sc, bool down) { testing_support::PushKey(sc, down); }
  window::scene::View Eye() {
    return window::scene::ViewThrough(window::scene::ScreenCamera(world), win->Width(), win->Height());
  }
  /// Where a world point falls on the screen; false behind the eye.
  bool OnScreen(const engine::Vec3& at, float& x, float& y) {
    const glm::vec4 clip = Eye().viewProj * glm::vec4(at, 1);
    if (clip.w <= 0) return false;
    x = (clip.x / clip.w * 0.5f + 0.5f) * float(win->Width());
    y = (0.5f - clip.y / clip.w * 0.5f) * float(win->Height());
    return x > 4 && y > 4 && x < float(win->Width() - 4) && y < float(win->Height() - 4);
  }
  /// Pixels of a 9x9 patch whose hue is the colour's (the light makes it darker or lighter, not another colour).
  int OfColour(const std::vector<unsigned char>& p, float x, float y, engine::Colour want) {
    const float ws = want.r + want.g + want.b;
    int n = 0;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        const Rgb c = At(p, int(x) + dx, int(y) + dy);
        const float s = float(c.r + c.g + c.b);
        if (s < 30) continue;
        n += std::abs(c.r / s - want.r / ws) < 0.07f && std::abs(c.g / s - want.g / ws) < 0.07f &&
             std::abs(c.b / s - want.b / ws) < 0.07f;
      }
    return n;
  }
  const window::scene::ScreenText* TextShown(const std::string& text) {
    shown = window::scene::TextsInSight(world, Eye(), win->Width(), win->Height());
    for (const auto& t : shown)
      if (t.text == text) return &t;
    return nullptr;
  }

  hero::CharacterController* hero = nullptr;
  std::vector<window::scene::ScreenText> shown;
};

TEST_F(WindowTownsfolk, TheTraderStandsInHisColourAtHisStallAndHisNameShowsWhenTheHeroWalksUp) {
  if (auto* cycle = world.Instance<town::DayNightController>()) cycle->SetFullDay();
  // A peace after a preparation, as every day's comes: all hide, then come
  // out 2 s apart, the trader last; then his walk to the stall.
  auto* modes = core::ModeChanger::I(world);
  ASSERT_NE(modes, nullptr);
  modes->SetMode(1);
  modes->SetMode(0);
  Frames(60 * 22);
  // Only those out are found: a hidden townsperson's object is inactive.
  town::SimpleTraderAI* walker = nullptr;
  for (town::NPC* npc : world.FindObjectsOfType<town::NPC>())
    if (auto* w = dynamic_cast<town::SimpleTraderAI*>(npc->Walker())) walker = w;
  ASSERT_NE(walker, nullptr) << "the trader did not come out";
  ASSERT_NE(walker->_standPoint.Get(), nullptr);
  engine::GameObject* trader = &walker->gameObject();
  const engine::Vec3 stall = walker->_standPoint.Get()->transform.Position();
  ASSERT_TRUE(trader->ActiveInHierarchy());
  ASSERT_LT(engine::FlatDistance(trader->transform.Position(), stall), 0.6f) << "not at his stall";

  // The hero a few steps west of the stall, the camera behind him looking east.
  hero->transform().SetPositionAndRotation(stall + engine::Vec3(-7, 0.1f, 0.5f), engine::YawRotation(90));
  auto* camera = world.FindObjectOfType<hero::CameraSmoothFollow>();
  ASSERT_NE(camera, nullptr);
  camera->SetAngle(90);
  Frames(30);
  const std::string name = world.System<engine::Localisation>().Translate("Name_Trader");
  const std::string title = world.System<engine::Localisation>().Translate("Title_Trader");
  EXPECT_EQ(TextShown(name), nullptr) << "the name shows with the hero far off";
  EXPECT_EQ(TextShown(title), nullptr);

  engine::GameObject* body = trader->Children().front();
  const auto* shape = body->GetComponent<engine::CapsuleCollider>();
  ASSERT_NE(shape, nullptr);
  const engine::Colour own = window::scene::BodyColour(world, *body, *shape, nullptr);
  {
    const auto p = Shot("trader_far");
    float x = 0, y = 0;
    ASSERT_TRUE(OnScreen(trader->transform.Position() + engine::Vec3(0, 0.9f, 0), x, y)) << "the trader is out of sight";
    EXPECT_GE(OfColour(p, x, y, own), 40) << "the trader is not drawn in his colour where he stands";
  }

  // W held: the hero walks up to him, into his talk zone.
  const float before = engine::FlatDistance(hero->transform().Position(), trader->transform.Position());
  Key(SDL_SCANCODE_W, true);
  bool near = false;
  for (int i = 0; i < 300 && !near; ++i) {
    Frames(1);
    near = engine::FlatDistance(hero->transform().Position(), trader->transform.Position()) < 2.5f;
  }
  Key(SDL_SCANCODE_W, false);
  ASSERT_TRUE(near) << "the keys did not bring the hero to him; he went from " << before << " m to "
                    << engine::FlatDistance(hero->transform().Position(), trader->transform.Position()) << " m";
  Frames(10);
  const auto p = Shot("trader_near");
  const window::scene::ScreenText* tag = TextShown(name);
  if (!tag) tag = TextShown(title);  // the tag goes on from his name to his title
  ASSERT_NE(tag, nullptr) << "no name tag in sight";
  float hx = 0, hy = 0;
  ASSERT_TRUE(OnScreen(trader->transform.Position() + engine::Vec3(0, 1.7f, 0), hx, hy));
  EXPECT_LT(tag->y, hy) << "the tag is not above his head";
  EXPECT_LT(std::abs(tag->x - hx), 80.0f) << "the tag is not over him";
  // The tag's letters are on the picture, in the tag's colour.
  int letters = 0;
  const int half = int(tag->pixels * 0.5f) + 1, wide = int(tag->pixels * float(tag->text.size()) * 0.3f) + 2;
  for (int y = std::max(0, int(tag->y) - half); y <= std::min(kH - 1, int(tag->y) + half); ++y)
    for (int x = std::max(0, int(tag->x) - wide); x <= std::min(kW - 1, int(tag->x) + wide); ++x) {
      const Rgb c = At(p, x, y);
      letters += std::abs(c.r - int(tag->colour.r * 255)) < 40 && std::abs(c.g - int(tag->colour.g * 255)) < 40 &&
                 std::abs(c.b - int(tag->colour.b * 255)) < 40;
    }
  EXPECT_GE(letters, 10) << "the tag's letters are not drawn";

  // S held: he walks away and the tag goes.
  Key(SDL_SCANCODE_S, true);
  Frames(120);
  Key(SDL_SCANCODE_S, false);
  Frames(60);
  EXPECT_GT(engine::FlatDistance(hero->transform().Position(), trader->transform.Position()), 4.0f);
  EXPECT_EQ(TextShown(name), nullptr) << "the name stayed after the hero left";
  EXPECT_EQ(TextShown(title), nullptr);
}

}  // namespace

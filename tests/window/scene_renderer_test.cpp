// The scene renderer draws small worlds into a hidden window's GL context;
// the pictures are read back through the saved PNG. Skipped where no display
// can be opened (run under xvfb-run to see them).
#include "window/scene_renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/presentation/animator.h"
#include "engine/presentation/camera.h"
#include "engine/presentation/render.h"
#include "progression/quests/foot_step_behaviour.h"
#include "progression/tutorial/tutorial_helper.h"
#include "town/sky/day_night_controller.h"
#include "window/scene_look.h"
#include "png_pixels.h"
#include "war_fixtures.h"

namespace {

constexpr int kW = 320, kH = 180;

/// One hidden window and GL 3.3 core context for the whole suite.
struct GlContext {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::string problem;

  GlContext() {
    const auto set = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
      problem = "no display";
      return;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      problem = SDL_GetError();
      return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow("scene test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) context = SDL_GL_CreateContext(window);
    if (!context) problem = SDL_GetError();
  }
  ~GlContext() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
};

GlContext& Gl() {
  static GlContext gl;
  return gl;
}

using testing_support::Rgb;

class SceneRendererTest : public wartest::WarWorld {
 protected:
  void SetUp() override {
    if (!Gl().context) GTEST_SKIP() << "no GL context: " << Gl().problem;
    renderer = std::make_unique<window::SceneRenderer>();
  }
  void TearDown() override { renderer.reset(); }

  engine::GameObject* Box(const std::string& name, const std::string& layer, engine::Vec3 at, engine::Vec3 size,
                          bool trigger = false) {
    engine::GameObject* o = world.CreateObject(name);
    o->SetLayer(world.LayerByName(layer));
    o->transform.SetPosition(at);
    auto* c = o->AddComponent<engine::BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return o;
  }
  engine::Camera* CameraAt(const std::string& name, engine::Vec3 at, engine::Vec3 lookAt) {
    engine::GameObject* o = world.CreateObject(name);
    o->transform.SetPosition(at);
    o->transform.LookAt(lookAt);
    return o->AddComponent<engine::Camera>();
  }
  /// A lawn from the camera's feet to the horizon, and the screen's camera looking along +z.
  void Lawn() {
    Box("Lawn", "Ground", {0, -0.5f, 40}, {200, 1, 200});
    CameraAt("Eye", {0, 2, -10}, {0, 1, 0});
  }

  /// Draws and reads the picture back from its PNG, rows top first.
  std::vector<unsigned char> Picture() {
    renderer->Draw(world, kW, kH);
    const std::string path = dir / ("frame" + std::to_string(++shots) + ".png");
    std::string error;
    EXPECT_TRUE(window::SaveFramebufferPng(world, kW, kH, path, error)) << error;
    int width = 0, height = 0;
    std::vector<unsigned char> rgb = testing_support::ReadRgbPng(path, &width, &height);
    if (rgb.empty()) ADD_FAILURE() << "unreadable " << path;
    EXPECT_EQ(width, kW);
    EXPECT_EQ(height, kH);
    return rgb;
  }
  static Rgb At(const std::vector<unsigned char>& p, int x, int y) { return testing_support::PixelAt(p, kW, x, y); }
  static bool Grass(Rgb c) { return c.g > c.r + 20 && c.g > c.b + 20; }
  static bool Sky(Rgb c) { return c.b > c.r + 30 && c.b > c.g; }
  static bool Reddish(Rgb c) { return c.r > c.g + 40 && c.r > c.b + 40; }
  static int Count(const std::vector<unsigned char>& p, int x0, int x1, bool (*test)(Rgb)) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = x0; x < x1; ++x) n += test(At(p, x, y));
    return n;
  }

  std::unique_ptr<window::SceneRenderer> renderer;
  int shots = 0;
};

TEST_F(SceneRendererTest, SeesThroughTheScreenCameraUprightAndUnmirrored) {
  Lawn();
  // A house ahead and to the right (+x); what the camera sees must show it on the right.
  Box("House", "Buildings", {4, 1.5f, 5}, {3, 3, 3});
  // Cameras that are not the screen's look at the sky: a preview one and a disabled one, both drawn later.
  engine::Camera* preview = CameraAt("Preview", {0, 2, -10}, {0, 50, -9});
  preview->targetPicture = "Portrait";
  engine::Camera* off = CameraAt("Off", {0, 2, -10}, {0, 50, -9});
  off->SetEnabled(false);
  engine::Camera* inactive = CameraAt("Inactive", {0, 2, -10}, {0, 50, -9});
  inactive->gameObject().SetActive(false);
  preview->depth = off->depth = inactive->depth = 5;
  const auto p = Picture();
  EXPECT_TRUE(Sky(At(p, 5, 2)));
  EXPECT_TRUE(Grass(At(p, 5, kH - 3)));
  EXPECT_GT(Count(p, kW / 2, kW, Reddish), 500);
  EXPECT_EQ(Count(p, 0, kW / 2, Reddish), 0);
}

TEST_F(SceneRendererTest, TheHighestScreenCameraWins) {
  Lawn();
  CameraAt("Up", {0, 2, -10}, {0, 50, -9})->depth = 3;
  const auto p = Picture();
  EXPECT_TRUE(Sky(At(p, kW / 2, kH - 3)));
}

TEST_F(SceneRendererTest, WithoutACameraTheTownIsSeenFromAbove) {
  Box("Lawn", "Ground", {0, -0.5f, 40}, {200, 1, 200});
  const auto p = Picture();
  EXPECT_TRUE(Grass(At(p, kW / 2, kH / 2)));
}

TEST_F(SceneRendererTest, TriggersShowOnlyWhenAskedButShotsAlways) {
  Lawn();
  // A zone filling the view's middle, on the ground.
  Box("Zone", "Default", {-2, 1, 0}, {2, 2, 2}, true);
  auto before = Picture();
  const Rgb middle = At(before, kW / 2 - 35, kH / 2 + 10);
  EXPECT_TRUE(Grass(middle));
  renderer->SetShowTriggers(true);
  auto shown = Picture();
  const Rgb faint = At(shown, kW / 2 - 35, kH / 2 + 10);
  EXPECT_GT(faint.r + faint.g + faint.b, middle.r + middle.g + middle.b + 15) << "a faint zone lightens the grass";
  renderer->SetShowTriggers(false);

  // A flying shot is a trigger with a body: it shows without the switch.
  engine::GameObject* shot = Box("Shot", "Default", {2, 1, 0}, {2, 2, 2}, true);
  shot->AddComponent<engine::RigidBody>()->useGravity = false;
  const auto p = Picture();
  EXPECT_TRUE(Grass(At(p, kW / 2 - 35, kH / 2 + 10))) << "the zone is hidden again";
  const Rgb c = At(p, kW / 2 + 35, kH / 2 + 10);
  EXPECT_TRUE(c.r > 150 && c.g > 120 && c.b < 100) << c.r << " " << c.g << " " << c.b;
}

TEST_F(SceneRendererTest, CoinPilesFromChestsAndFromTheEnemyShowWithoutTheTriggersSwitch) {
  Lawn();
  // The economy's pile on the left, the loot's own on the right; both enlarged to fill the view.
  for (auto [name, x] : {std::pair{"CoinPile", -2.0f}, std::pair{"LootBigCoin", 2.0f}}) {
    engine::GameObject* o = world.Instantiate(name, {x, 0, 0});
    ASSERT_NE(o, nullptr) << name;
    o->GetComponent<engine::SphereCollider>()->radius = 1;
  }
  const auto p = Picture();
  for (int x : {kW / 2 - 35, kW / 2 + 35}) {
    const Rgb c = At(p, x, kH / 2 + 10);
    EXPECT_TRUE(c.r > 150 && c.g > 120 && c.b < 100) << "at " << x << ": " << c.r << " " << c.g << " " << c.b;
  }
}

TEST_F(SceneRendererTest, HealthBarsFillWithTheHealthLeft) {
  Lawn();
  battle::Defender* d = MakeDefender("Guard", {0, 0, -5});
  Settle();
  struct Case {
    int damage;  ///< In all so far.
    float fraction;
  };
  int done = 0;
  for (Case c : {Case{0, 1.0f}, Case{50, 0.5f}, Case{75, 0.25f}}) {
    d->GetDamage(c.damage - done);
    done = c.damage;
    ASSERT_NEAR(d->GetCurHP() / d->GetCurMaxHP(), c.fraction, 1e-3f);
    const auto p = Picture();
    // The widest row of the bar's green and of the whole bar.
    int fill = 0, bar = 0;
    for (int y = 0; y < kH; ++y) {
      int green = 0, dark = 0;
      for (int x = 0; x < kW; ++x) {
        const Rgb q = At(p, x, y);
        green += q.g > 180 && q.r < 110 && q.b < 120;
        dark += q.r < 35 && q.g < 35 && q.b < 35;
      }
      if (green > fill) fill = green, bar = green + dark;
    }
    ASSERT_GT(bar, 0) << "no bar at " << c.fraction;
    EXPECT_NEAR(float(fill) / float(bar), c.fraction / 1.06f, 0.08f) << "health " << c.fraction;
  }
  // A dead unit has no bar.
  d->DyingProcess();
  const auto p = Picture();
  int green = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgb q = At(p, x, y);
      green += q.g > 180 && q.r < 110 && q.b < 120;
    }
  EXPECT_EQ(green, 0);
}

}  // namespace

TEST_F(SceneRendererTest, AChestStandsAtItsPlaceAndItsLidRisesWhenItOpens) {
  Lawn();
  // The town's own chest, three times its size so that it fills the view's middle.
  engine::GameObject* chest = world.Instantiate("ChestCommon", {0, 0, 0});
  ASSERT_NE(chest, nullptr);
  chest->transform.SetLocalScale({3, 3, 3});
  const auto wood = +[](Rgb c) { return c.r > c.g + 25 && c.g > c.b + 10 && c.r < 200; };
  const auto closed = Picture();
  EXPECT_GT(Count(closed, kW / 3, 2 * kW / 3, wood), 1500) << "a wooden box in the view's middle";
  EXPECT_LT(Count(closed, 0, kW / 6, wood), 50) << "and nowhere else";

  chest->GetComponent<engine::Animator>()->Play("Opened");
  const auto opened = Picture();
  int changed = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgb a = At(closed, x, y), b = At(opened, x, y);
      changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30;
    }
  EXPECT_GT(changed, 300) << "the lid stands up and back";
}

TEST_F(SceneRendererTest, AZoneIsARingOnTheGroundAndAPlainTriggerStaysUnseen) {
  Lawn();
  engine::GameObject* zone = Box("Zone", "Default", {0, 1, 0}, {4, 2, 4}, true);
  zone->AddComponent<progression::TutorialHelper>();
  const auto p = Picture();
  const auto yellow = [](Rgb c) { return c.r > 180 && c.g > 150 && c.b < 110; };
  // The ring's near edge crosses the view's middle column below the centre; the lawn shows inside it.
  int ring = 0;
  for (int y = kH / 2; y < kH; ++y) ring += yellow(At(p, kW / 2, y));
  EXPECT_GT(ring, 0);
  EXPECT_LT(Count(p, 0, kW, +[](Rgb c) { return c.r > 180 && c.g > 150 && c.b < 110; }), kW * kH / 10) << "a ring, no wall";
}

TEST_F(SceneRendererTest, ThreeDTextsStandWhereTheyAreSeenAndOnlyNearAndAhead) {
  engine::GameObject* eye = world.CreateObject("Eye");
  eye->transform.SetPosition({0, 2, -10});
  eye->transform.LookAt({0, 2, 0});
  const engine::Camera* camera = eye->AddComponent<engine::Camera>();
  const auto text = [&](const char* name, engine::Vec3 at, const std::string& words) {
    engine::GameObject* o = world.CreateObject(name);
    o->transform.SetPosition(at);
    o->AddComponent<engine::Text3D>()->text = words;
  };
  text("Ahead", {0, 2, 0}, "Level <color=yellow>2</color>");
  text("Behind", {0, 2, -20}, "behind");
  text("Far", {0, 2, 200}, "far");
  text("Empty", {1, 2, 0}, "");
  const auto view = window::scene::ViewThrough(camera, kW, kH);
  const auto texts = window::scene::TextsInSight(world, view, kW, kH);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Level 2");
  EXPECT_NEAR(texts[0].x, kW / 2, 2);
  EXPECT_NEAR(texts[0].y, kH / 2, 2);
  EXPECT_GE(texts[0].pixels, 11);
}

TEST_F(SceneRendererTest, ANightFrameIsDarkerThanADayFrameAndTheSkyDarkensWithIt) {
  Lawn();
  Box("Wall", "Walls", {0, 2, 10}, {8, 4, 1});
  auto* obj = world.CreateObject("DayNight");
  obj->SetActive(false);
  auto* cycle = obj->AddComponent<town::DayNightController>();
  cycle->_terrainMat = "Ground";
  cycle->_wallsMat1 = "Walls";
  obj->SetActive(true);
  const auto brightness = [](const std::vector<unsigned char>& p) {
    double sum = 0;
    for (unsigned char c : p) sum += c;
    return sum / double(p.size());
  };
  cycle->SetFullDay();
  const auto day = Picture();
  cycle->SetFullNight();
  const auto night = Picture();
  ASSERT_FALSE(day.empty());
  ASSERT_FALSE(night.empty());
  EXPECT_LT(brightness(night), brightness(day) * 0.7);
  // The sky at the top and the lawn at the bottom both darken.
  for (int y : {2, kH - 3}) {
    const Rgb d = At(day, kW / 2, y), n = At(night, kW / 2, y);
    EXPECT_LT(n.r + n.g + n.b, d.r + d.g + d.b) << "row " << y;
  }
}

TEST_F(SceneRendererTest, TheGuidesFootprintsAreDarkSolesOnTheGroundTheLeftDarker) {
  Lawn();
  const auto sole = [](Rgb c) { return c.r >= 30 && c.r <= 120 && c.r > c.g + 10 && c.g > c.b + 5; };
  const auto before = Picture();
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(Count(before, 0, kW, +sole), 0);
  // A left one on the view's left, a right one on its right, large enough to read at this size.
  const auto footprint = [&](const char* name, float x, progression::WhichFootNow foot) {
    engine::GameObject* o = world.CreateObject(name);
    o->transform.SetPosition({x, 0, 0});
    o->transform.SetLocalScale({1.2f, 0.02f, 2.0f});
    o->AddComponent<progression::FootStepBehaviour>()->_footType = foot;
    return o;
  };
  footprint("Left", -2, progression::WhichFootNow::Left);
  engine::GameObject* right = footprint("Right", 2, progression::WhichFootNow::Right);
  const auto p = Picture();
  ASSERT_EQ(renderer->Footprints().size(), 2u);
  int left = 0, rightSide = 0, leftSum = 0, rightSum = 0;
  for (int y = kH / 2; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const Rgb c = At(p, x, y);
      if (!sole(c)) continue;
      (x < kW / 2 ? left : rightSide) += 1;
      (x < kW / 2 ? leftSum : rightSum) += c.r + c.g + c.b;
    }
  ASSERT_GT(left, 30);
  ASSERT_GT(rightSide, 30);
  EXPECT_LT(leftSum / left, rightSum / rightSide) << "the left foot a shade darker";
  // Back in its pool (hidden), a footprint is not drawn.
  right->SetActive(false);
  Picture();
  EXPECT_EQ(renderer->Footprints().size(), 1u);
}

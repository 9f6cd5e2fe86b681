// The window's input on the real game, started as a player starts it, with
// no display: made-up SDL events through the bridge walk the hero and turn
// the follow camera, as the window hands them over each frame.

#include <gtest/gtest.h>

#include "app/play_session.h"
#include "engine/math.h"
#include "hero/camera_smooth_follow.h"
#include "hero/character_controller.h"
#include "town_window.h"
#include "window/input_bridge.h"

namespace {

using testing_support::TempDir;

app::SessionOptions ReturningPlayerWithLog(const TempDir& dir) {
  app::SessionOptions o = testing_support::ReturningPlayer(dir);
  o.bus.emplace();
  o.bus->log.folder = dir.Path();
  return o;
}

class WindowTown : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(session.Start(error)) << error;
    hero = hero::CharacterController::Ref(world);
    ASSERT_NE(hero, nullptr);
  }
  void Send(const SDL_Event& e) { bridge.Handle(e, false, false, 1280, 720); }
  void Key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    Send(e);
  }
  /// Frames as the window plays them: its events (already sent), then the frame.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      bridge.FrameDone();
      world.Step();
    }
  }
  engine::Vec3 At() const { return hero->transform().Position(); }

  TempDir dir;
  app::PlaySession session{ReturningPlayerWithLog(dir)};
  engine::World& world = session.World();
  window::InputBridge bridge{world};
  hero::CharacterController* hero = nullptr;
};

TEST_F(WindowTown, HeldKeysWalkTheHeroAndHeStopsWhenTheyAreLetGo) {
  Frames(30);
  const engine::Vec3 start = At();
  Key(SDL_SCANCODE_W, true);
  Frames(90);
  const engine::Vec3 walked = At();
  EXPECT_GT(engine::FlatDistance(start, walked), 2.0f);
  Key(SDL_SCANCODE_W, false);
  Frames(30);
  const engine::Vec3 stopped = At();
  Frames(60);
  EXPECT_LT(engine::FlatDistance(stopped, At()), 0.05f);
}

TEST_F(WindowTown, ARightDragTurnsTheFollowCameraAndALeftDragInTheCornerWalks) {
  auto* camera = world.FindObjectOfType<hero::CameraSmoothFollow>();
  ASSERT_NE(camera, nullptr);
  Frames(30);
  const float yaw = camera->TargetAngleY();
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 900, e.button.y = 200;
  Send(e);
  for (int i = 0; i < 10; ++i) {
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 900 + 10 * i, m.motion.y = 200, m.motion.xrel = 10;
    Send(m);
    Frames(1);
  }
  e.type = SDL_MOUSEBUTTONUP;
  Send(e);
  Frames(5);
  EXPECT_GT(camera->TargetAngleY(), yaw + 1);

  // The on-screen joystick: pressed in the lower-left quarter and dragged up.
  const engine::Vec3 start = At();
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 200, e.button.y = 600;
  Send(e);
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.x = 200, m.motion.y = 500;
  Send(m);
  Frames(90);
  EXPECT_GT(engine::FlatDistance(start, At()), 2.0f);
  e.type = SDL_MOUSEBUTTONUP;
  Send(e);
  Frames(30);
  const engine::Vec3 stopped = At();
  Frames(60);
  EXPECT_LT(engine::FlatDistance(stopped, At()), 0.05f);
}

}  // namespace

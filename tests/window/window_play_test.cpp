// The game in its real window (under a virtual display), played with SDL
// events put on SDL's own queue as a player's keys and clicks arrive: the
// window takes them, the game plays its frames, the window draws them.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/day_cycle.h"
#include "app/play_session.h"
#include "core/partners.h"
#include "core/saves/saves_manager.h"
#include "engine/presentation/canvas.h"
#include "hero/camera_smooth_follow.h"
#include "screens/widgets/drag_area.h"
#include "core/flow/mode_changer.h"
#include "screens/flow/defeat_ui_context.h"
#include "screens/flow/start_ui_context.h"
#include "hero/char_armors_and_other.h"
#include "hero/character_controller.h"
#include "progression/quests/path_helper_agent.h"
#include "progression/tutorial/tutorial_controller.h"
#include "screens/hud/main_ui_context.h"
#include "temp_dir.h"
#include "town_window.h"
#include "window/frame_pacer.h"
#include "window/game_window.h"

namespace {

using testing_support::TempDir;

/// Not shown: nobody looks at the virtual display.
window::WindowOptions Hidden() {
  window::WindowOptions o;
  o.hidden = true;
  return o;
}

class WindowPlay : public ::testing::Test {
 protected:
  /// The game loaded as a player's launch loads it, in its window; play
  /// pressed unless the test's player is to press it.
  void Open(app::SessionOptions options, window::WindowOptions shown = Hidden(), bool pressPlay = true,
            std::uint64_t seed = 7) {
    if (!window::DisplayAvailable()) GTEST_SKIP() << "no display";
    const std::string data = options.world.dataDir;
    options.world = testing_support::TestOptions(dir, true);
    if (!data.empty()) options.world.dataDir = data;
    options.world.seed = seed;
    options.clock = app::DeviceClock::Reproducible;
    options.bus.emplace();
    options.bus->log.folder = dir.Path();
    session = std::make_unique<app::PlaySession>(options);
    std::string error;
    ASSERT_TRUE(session->LoadAsAPlayer(error)) << error;
    if (pressPlay) {
      ASSERT_TRUE(session->PressPlay(error)) << error;
    }
    win = std::make_unique<window::GameWindow>(session->World(), shown);
    ASSERT_TRUE(win->Open(error)) << error;
  }
  engine::World& World() { return session->World(); }
  /// Frames as the window plays them: its events, the frame, and a drawing now and then.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      win->PollEvents();
      World().Step();
      if (World().Clock().frame % 8 == 0) win->Draw();
    }
  }
  void FramesUntil(double time) {
    while (World().Clock().time + 1e-9 < time) Frames(1);
  }
  bool FramesUntil(const std::function<bool()>& done, int most) {
    for (int i = 0; i < most; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  void Key(SDL_Scancode sc, bool down) { testing_support::PushKey(sc, down); }
  void Click(int x, int y, bool down) { testing_support::PushClick(x, y, down); }

  /// A click on a widget of the screens at this place of the 1280x720 window: pressed in one drawn frame, let go in the next.
  void ClickUi(float x, float y) {
    const int px = int(x * 1280), py = int(y * 720);
    Click(px, py, true);
    win->PollEvents();
    win->Draw();
    Click(px, py, false);
    win->PollEvents();
    win->Draw();
  }

  TempDir dir;
  std::unique_ptr<app::PlaySession> session;
  std::unique_ptr<window::GameWindow> win;
};

TEST_F(WindowPlay, EAtTheTutorialsSwordWearsItTheTutorialGoesOnAndAClickInTheWorldThenAttacks) {
  // The tutorial walk's first moves: the hero runs to the sword the tutorial shows him.
  const std::string script = dir.Path() + "/walk.jsonl";
  std::ofstream(script) << R"({"t": 16.17, "button": "Run"})" "\n"
                        << R"({"t": 16.27, "joystick": [-0.625, -0.781]})" "\n"
                        << R"({"t": 17.0, "joystick": [0, 0]})" "\n";
  app::SessionOptions options;
  options.inputScript = script;
  Open(options);
  if (!win) return;
  FramesUntil(17.05);
  auto* tutorial = progression::TutorialController::I(World());
  auto* gear = hero::CharArmorsAndOther::I(World());
  auto* hud = screens::MainUIContext::I(World());
  ASSERT_TRUE(tutorial && gear && hud);
  ASSERT_FALSE(gear->HasEquippedItem(hero::ItemTypes::WEAPON));
  ASSERT_TRUE(hud->IsItemInteractButtons.Get()) << "the sword is not at hand";
  const int step = tutorial->CurrentStep();

  Key(SDL_SCANCODE_E, true);
  Frames(2);
  Key(SDL_SCANCODE_E, false);
  Frames(2);
  EXPECT_TRUE(gear->HasEquippedItem(hero::ItemTypes::WEAPON)) << "E put the sword away instead of wearing it";
  EXPECT_TRUE(FramesUntil([&] { return tutorial->CurrentStep() == step + 1; }, 120))
      << "the tutorial went from step " << step << " to " << tutorial->CurrentStep();

  // The item's buttons are gone with its panel: a click in the world is a blow.
  auto* hero = hero::CharacterController::Ref(World());
  ASSERT_NE(hero, nullptr);
  Click(900, 330, true);
  const bool attacked =
      FramesUntil([&] { return hero->CurrentState() == hero::CharacterController::ActionState::ATTACK; }, 30);
  Click(900, 330, false);
  Frames(2);
  EXPECT_TRUE(attacked) << "the click was not a blow";
}

// The HUD's drag area and joystick lights, reached only through the window's mouse.
TEST_F(WindowPlay, ARightDragTurnsTheCameraThroughTheHudsAreaAndTheJoysticksCornerLightsItsQuadrant) {
  app::SessionOptions options;
  options.onWorld = [](engine::World& w) { core::SavesManager::StoreTutorialCompleted(w.Prefs()); };
  Open(options);
  if (!win) return;
  Frames(30);
  auto* area = dynamic_cast<screens::DragArea*>(World().Instance<core::ICameraDragArea>());
  ASSERT_NE(area, nullptr) << "the camera takes its drag from no area of the HUD";
  EXPECT_EQ(area->gameObject().Name(), "DragArea");
  EXPECT_EQ(area->_curSens, 0.0f);
  auto* camera = World().FindObjectOfType<hero::CameraSmoothFollow>();
  ASSERT_NE(camera, nullptr);
  const float yaw = camera->TargetAngleY();
  const auto press = [](int x, int y, Uint8 button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x, e.button.y = y;
    SDL_PushEvent(&e);
  };
  const auto move = [](int x, int y, int dx, int dy) {
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = x, m.motion.y = y, m.motion.xrel = dx, m.motion.yrel = dy;
    SDL_PushEvent(&m);
  };
  press(900, 200, SDL_BUTTON_RIGHT, true);
  for (int i = 1; i <= 10; ++i) {
    move(900 + 10 * i, 200, 10, 0);
    Frames(1);
  }
  press(1000, 200, SDL_BUTTON_RIGHT, false);
  Frames(5);
  EXPECT_GT(camera->TargetAngleY(), yaw + 1) << "the drag did not turn the camera";
  EXPECT_FLOAT_EQ(area->_curSens, 0.2f + 0.8f * core::kDefaultCameraSensitivity) << "the drag went round the area";

  // The on-screen joystick's corner, dragged up and to the left: its up-left light.
  const char* quadrants[] = {"UL", "UR", "DR", "DL"};
  const auto lit = [&] {
    std::string on;
    for (const char* q : quadrants)
      if (World().Find(std::string("Screens/Joystick/") + q)->GetComponent<engine::ScreenImage>()->Enabled()) on += q;
    return on;
  };
  EXPECT_EQ(lit(), "");
  press(200, 600, SDL_BUTTON_LEFT, true);
  move(150, 540, -50, -60);
  Frames(3);
  EXPECT_EQ(lit(), "UL");
  move(260, 660, 110, 120);
  Frames(3);
  EXPECT_EQ(lit(), "DR");
  press(260, 660, SDL_BUTTON_LEFT, false);
  Frames(3);
  EXPECT_EQ(lit(), "") << "the stick let go lights nothing";
}

// The path guide's trail as the player sees it: led away from the gate, the
// hero walking behind it on the held W key, its footprints are drawn where
// they lie; hidden, the next frames show none.
TEST_F(WindowPlay, TheGuidesFootprintsShowAheadOfTheWalkingHeroAndGoWhenItHides) {
  app::SessionOptions options;
  options.onWorld = [](engine::World& w) { core::SavesManager::StoreTutorialCompleted(w.Prefs()); };
  Open(options);
  if (!win) return;
  Frames(30);
  auto* guide = progression::PathHelperAgent::I(World());
  ASSERT_NE(guide, nullptr);
  auto* hero = hero::CharacterController::Ref(World());
  ASSERT_NE(hero, nullptr);
  const engine::Vec3 start = hero->transform().Position();
  // North of the hero, the way the camera looks at the start and W walks him.
  guide->ShowPathTo(start + engine::Vec3(0, 0, 24));
  Key(SDL_SCANCODE_W, true);
  Frames(90);
  Key(SDL_SCANCODE_W, false);
  Frames(8);
  EXPECT_GT(engine::FlatDistance(start, hero->transform().Position()), 2.0f) << "the key walked him";
  const auto laid = guide->LaidFootprints();
  ASSERT_GE(laid.size(), 4u);
  const auto& drawn = win->FootprintsDrawn();
  EXPECT_GE(drawn.size(), laid.size() / 2) << "most of the trail is in sight";
  for (const auto& f : drawn) {
    bool lies = false;
    for (const auto* step : laid) lies = lies || engine::Distance(step->transform().Position(), f.at) < 1e-3f;
    EXPECT_TRUE(lies) << "drawn where no footprint lies";
  }
  guide->HidePath();
  Frames(8);
  EXPECT_TRUE(win->FootprintsDrawn().empty());
}

TEST_F(WindowPlay, ASlowFrameKeepsGameTimeWithWallTime) {
  int drawn = 0;
  window::WindowOptions shown = Hidden();
  shown.afterDraw = [&] {
    ++drawn;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a frame three steps long
  };
  Open(app::SessionOptions{}, shown);
  if (!win) return;
  const double gameStart = World().Clock().time;
  const auto wallStart = std::chrono::steady_clock::now();
  const auto wall = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(); };
  while (wall() < 1.5) {
    ASSERT_TRUE(win->BeforeStep());
    World().Step();
  }
  const double played = World().Clock().time - gameStart;
  EXPECT_NEAR(played, wall(), 0.15) << drawn << " frames drawn";
  EXPECT_LT(drawn, 40) << "every step was drawn";
}

TEST_F(WindowPlay, EscStopsTheGameClockUntilEscAgain) {
  // The wall clock of the pause: each wait a frame long, the second Esc after a second of them.
  int waits = 0;
  window::WindowOptions shown = Hidden();
  shown.wall = window::WallClock::Steady();
  shown.wall.sleep = [&](double) {
    if (++waits == 60) {
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
      SDL_PushEvent(&e);
    }
  };
  Open(app::SessionOptions{}, shown);
  if (!win) return;
  Frames(30);
  const double before = World().Clock().time;
  Key(SDL_SCANCODE_ESCAPE, true);
  Key(SDL_SCANCODE_ESCAPE, false);
  // Paused, the step waits in the window: a second of pause, no game time.
  ASSERT_TRUE(win->BeforeStep());
  // Sixty waits of the pause, and at most the one of the step's own moment after it.
  EXPECT_GE(waits, 60) << "the pause did not hold the step";
  EXPECT_LE(waits, 61);
  EXPECT_DOUBLE_EQ(World().Clock().time, before);
  EXPECT_FALSE(win->Paused());
  World().Step();
  EXPECT_GT(World().Clock().time, before);
}

TEST_F(WindowPlay, TheStartScreenWaitsForThePlayersLanguageAndPlay) {
  Open(app::SessionOptions{}, Hidden(), false);
  if (!win) return;
  auto* start = screens::StartUIContext::I(World());
  auto* hud = screens::MainUIContext::I(World());
  ASSERT_TRUE(start && hud);
  Frames(240);
  EXPECT_TRUE(start->IsEnabled.Get()) << "the start screen went by itself";
  ASSERT_TRUE(start->IsLanguagesTabActive.Get());
  EXPECT_FALSE(hud->IsEnabled.Get());
  ClickUi(0.7f, 0.595f);  // Select: the language shown
  Frames(10);
  ASSERT_FALSE(start->IsLanguagesTabActive.Get()) << "Select was not pressed";
  EXPECT_TRUE(start->IsEnabled.Get());
  Frames(120);
  EXPECT_TRUE(start->IsEnabled.Get()) << "play was pressed for the player";
  ClickUi(0.3f, 0.26f);  // Play
  EXPECT_TRUE(FramesUntil([&] { return !start->IsEnabled.Get() && hud->IsEnabled.Get(); }, 120))
      << "Play did not start the game";
}

TEST_F(WindowPlay, TheDefeatWindowWaitsForAClickOnReplay) {
  // Wave 26 against the start garrison: lost by any seed, within two minutes.
  const std::string data = dir.Write("data/prefs.json",
                                     R"({"int":{"CurrentWaveNumber0":26,"TutorialPart1Complete0":1,"TutorialPart2Complete0":1,)"
                                     R"("TutorialPart3Complete0":1},"float":{},"string":{}})");
  app::SessionOptions options;
  options.world.dataDir = std::filesystem::path(data).parent_path().string();
  Open(options, Hidden(), true, 7);
  if (!win) return;
  app::DayCycle days(World());
  const double t0 = World().Clock().time;
  const auto played = [&] { return World().Clock().time - t0; };
  double openedAt = -1, replayedAt = -1;
  auto windows = days.windowChanged.Subscribe([&](const app::WindowChange& c) {
    if (c.window != screens::DefeatUIContext::kClassName) return;
    if (c.open) openedAt = c.at;
    else if (openedAt >= 0) replayedAt = c.at;
  });
  bool clicked = false;
  auto frame = days.beforeStep.Subscribe([&] {
    win->PollEvents();
    if (World().Clock().frame % 120 == 0) win->Draw();
    if (openedAt < 0 || clicked) return;
    auto* defeat = screens::DefeatUIContext::I(World());
    ASSERT_NE(defeat, nullptr);
    // Five seconds after it opened it is still there: nothing pressed it.
    if (played() < openedAt + 5) return;
    EXPECT_TRUE(defeat->IsEnabled.Get()) << "the replay was pressed for the player";
    EXPECT_LT(replayedAt, 0);
    ClickUi(0.5f, 0.54f);  // Replay
    clicked = true;
  });
  app::PlayLimits limits;
  limits.days = 2;
  limits.pressReplay = false;
  limits.seconds = 0;
  auto stop = days.beforeStep.Subscribe([&] {
    if (replayedAt >= 0 && played() > replayedAt + 1) days.RequestStop();
    if (played() > 900) days.RequestStop();
  });
  days.Run(limits);
  ASSERT_GE(openedAt, 0) << "the war was not lost";
  EXPECT_TRUE(clicked);
  EXPECT_GE(replayedAt, openedAt + 5) << "the defeat window closed before the click";
}

TEST_F(WindowPlay, AGamepadPressesTheStartScreensPlay) {
  Open(app::SessionOptions{}, Hidden(), false);
  if (!win) return;
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) GTEST_SKIP() << "no gamepad subsystem";
  // Nobody focuses the virtual display's window: the pad's events must come all the same.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  const int index =
      SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  auto* start = screens::StartUIContext::I(World());
  ASSERT_NE(start, nullptr);
  // A returning player's screen: the language was confirmed once, so Play is the first button.
  if (start->IsLanguagesTabActive.Get()) start->SelectButtonCommand();
  for (int i = 0; i < 4; ++i) {
    win->PollEvents();
    win->Draw();
  }
  // The pad's focus starts on the start screen's first button, Play.
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_GameControllerUpdate();
  win->PollEvents();
  win->Draw();
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_GameControllerUpdate();
  win->PollEvents();
  win->Draw();
  EXPECT_TRUE(FramesUntil([&] { return !start->IsEnabled.Get(); }, 120)) << "the pad's A did not press Play";
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
}

}  // namespace

#pragma once
// The window's tests on the real game: a returning player's town in a hidden
// window (ctest runs them under xvfb-run), SDL events put on SDL's own queue
// as a player's keys and clicks arrive, and screenshots read back as pixels.

#include <gtest/gtest.h>
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "app/play_session.h"
#include "png_pixels.h"
#include "returning_player.h"
#include "temp_dir.h"
#include "window/game_window.h"

namespace testing_support {

/// A key pressed or let go, as SDL delivers it to the window.
inline void PushKey(SDL_Scancode sc, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  SDL_PushEvent(&e);
}

/// The mouse moved to a window point, then its left button pressed or let go there.
inline void PushClick(int x, int y, bool down) {
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.x = x, m.motion.y = y;
  SDL_PushEvent(&m);
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x, e.button.y = y;
  SDL_PushEvent(&e);
}

/// A returning player's town in a hidden 1280x720 window; skipped without a display.
class TownWindowTest : public ::testing::Test {
 protected:
  static constexpr int kW = 1280, kH = 720;

  void SetUp() override {
    if (!window::DisplayAvailable()) GTEST_SKIP() << "no display";
    std::string error;
    ASSERT_TRUE(session.Start(error)) << error;
    win = std::make_unique<window::GameWindow>(world, window::WindowOptions{kW, kH, true, false, "", window::WallClock::Steady(), {}});
    ASSERT_TRUE(win->Open(error)) << error;
  }
  void TearDown() override { win.reset(); }

  /// The window's screenshot, read back.
  std::vector<unsigned char> Shot(const std::string& name) {
    const std::string path = dir.Path() + "/" + name + ".png";
    std::string error;
    EXPECT_TRUE(win->Screenshot(path, error)) << error;
    int width = 0;
    std::vector<unsigned char> rgb = ReadRgbPng(path, &width);
    if (rgb.empty()) ADD_FAILURE() << "unreadable " << path;
    else EXPECT_EQ(width, win->Width());
    return rgb;
  }
  Rgb At(const std::vector<unsigned char>& p, int x, int y) const { return PixelAt(p, win->Width(), x, y); }
  bool WarnedOf(const std::string& part) {
    for (const auto& line : world.GetLog().Lines())
      if (line.text.find(part) != std::string::npos) return true;
    return false;
  }

  TempDir dir;
  app::PlaySession session{ReturningPlayer(dir)};
  engine::World& world = session.World();
  std::unique_ptr<window::GameWindow> win;
};

}  // namespace testing_support

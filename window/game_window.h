#pragma once
// The game in a window: SDL2 for the window and input, an OpenGL 3.3 core
// context, the 3D scene and, over it, every open screen context drawn from
// its view file with Dear ImGui. The window feeds the engine's input (keys
// by their input-map names, the mouse drag, the gamepad, the on-screen
// joystick dragged with the left button) and draws once a frame; the game
// itself runs as it does headless.
//
//   window::GameWindow win(world, {.width = 1280, .height = 720});
//   if (!win.Open(error)) ...;
//   each frame: if (!win.PollEvents()) stop; world.Step(); win.Draw();
//   or, kept to the wall clock: each step: if (!win.BeforeStep()) stop; world.Step();
//
// Esc pauses: the game is not stepped (its clock stops) and a small panel
// offers to resume or to go back to the start screen, which keeps the game
// paused until its resume is pressed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/frame_pacer.h"
#include "window/scene_look.h"

namespace engine {
class World;
struct ViewFile;
}

namespace window {

struct WindowOptions {
  int width = 1280, height = 720;
  bool hidden = false;  ///< No window shown (screenshots where nobody looks).
  bool developer = false;  ///< The game's debug keys work (input_bridge.h, DebugKeys).
  std::string viewsFolder;  ///< Empty: the assets' "views" folder.
  WallClock wall = WallClock::Steady();  ///< What BeforeStep keeps the game to.
  std::function<void()> afterDraw;  ///< Called after each frame is shown (a test's slow frame).
};

/// A display can be opened here (an X or Wayland display is set and SDL's video starts).
bool DisplayAvailable();

class GameWindow {
 public:
  GameWindow(engine::World& world, const WindowOptions& options);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  /// Creates the window, the GL context, ImGui and the renderer, and loads the views; false with the reason.
  bool Open(std::string& error);
  /// Hands the window's events to the world's input; false once the player closed the window.
  bool PollEvents();
  /// Draws the scene, the screens and the debug overlay (F3), and shows the frame.
  void Draw();
  /// Before each fixed step of a game played in the window: the player's
  /// input, a frame drawn unless the game is behind the wall clock, the wait
  /// for the step's moment; while the game is paused it draws and waits
  /// here, the game not stepped. False once the player closed the window.
  bool BeforeStep();
  /// Esc's pause, or the start screen opened from it as the pause menu.
  bool Paused() const;
  /// The pause panel's title, keys line and buttons as last drawn, in the player's language.
  const std::vector<std::string>& PauseTexts() const;
  /// The path guide's footprints the last drawn frame showed.
  const std::vector<scene::Footprint>& FootprintsDrawn() const;
  /// Draws these views from now on instead of the folder's (views made in
  /// memory, a front end's own).
  void UseViews(std::vector<engine::ViewFile> views);
  /// The last drawn frame as a PNG; false with the reason.
  bool Screenshot(const std::string& path, std::string& error);

  /// The frame's size in pixels (the window's drawable size once open; the options' before).
  int Width() const;
  int Height() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace window

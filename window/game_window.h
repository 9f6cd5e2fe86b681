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

#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
struct ViewFile;
}

namespace window {

struct WindowOptions {
  int width = 1280, height = 720;
  bool hidden = false;  ///< No window shown (screenshots where nobody looks).
  std::string viewsFolder;  ///< Empty: the assets' "views" folder.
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

#pragma once
// Draws the world in 3D with OpenGL 3.3 core, from the engine's state: every
// collider and render object as a lit primitive in the colour of its
// material or kind, units with a team colour and a health bar, through the
// scene's rendering main camera, with the scene's fog. The places a player
// looks for (chests, zones, the barracks yard) show as what they are, the
// path guide's footprints as dark soles on the ground; the
// 3D texts in sight are handed to the screens' pass to be lettered. Needs a current GL
// context; holds its GPU objects until destroyed.

#include <memory>
#include <string>
#include <vector>

#include "window/scene_look.h"

namespace engine {
class World;
}

namespace window {

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  /// Clears and draws the world into the current framebuffer of that size.
  void Draw(engine::World& world, int width, int height);

  /// Triggers (zones, sensing volumes) drawn faint over the scene; off by default.
  /// Flying shots and pickups show either way.
  void SetShowTriggers(bool on) { showTriggers_ = on; }
  bool ShowTriggers() const { return showTriggers_; }
  /// The last frame's 3D texts on the screen, far ones first.
  const std::vector<scene::ScreenText>& Texts() const { return texts_; }
  /// The path guide's footprints the last frame drew.
  const std::vector<scene::Footprint>& Footprints() const { return footprints_; }

 private:
  struct Gpu;
  std::unique_ptr<Gpu> gpu_;
  bool showTriggers_ = false;
  std::vector<scene::ScreenText> texts_;
  std::vector<scene::Footprint> footprints_;
};

/// The current framebuffer as a PNG (rows flipped to top first); false with the reason.
bool SaveFramebufferPng(engine::World& world, int width, int height, const std::string& path, std::string& error);

}  // namespace window

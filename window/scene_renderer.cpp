#include "window/scene_renderer.h"

#include <GL/gl.h>

namespace window {

struct SceneRenderer::Gpu {};

SceneRenderer::SceneRenderer() : gpu_(std::make_unique<Gpu>()) {}
SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::Draw(engine::World&, int width, int height) {
  glViewport(0, 0, width, height);
  glClearColor(0.35f, 0.5f, 0.7f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool SaveFramebufferPng(engine::World&, int, int, const std::string&, std::string& error) {
  error = "screenshots are not built yet";
  return false;
}

}  // namespace window

#include "window/game_window.h"

namespace window {

struct GameWindow::Impl {
  WindowOptions options;
};

bool DisplayAvailable() { return false; }

GameWindow::GameWindow(engine::World&, const WindowOptions& options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
}
GameWindow::~GameWindow() = default;

bool GameWindow::Open(std::string& error) {
  error = "the window is not built yet";
  return false;
}
bool GameWindow::PollEvents() { return false; }
void GameWindow::Draw() {}
bool GameWindow::Screenshot(const std::string&, std::string& error) {
  error = "the window is not built yet";
  return false;
}
int GameWindow::Width() const { return impl_->options.width; }
int GameWindow::Height() const { return impl_->options.height; }

}  // namespace window

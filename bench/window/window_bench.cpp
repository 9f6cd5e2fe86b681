// The window's frame rate: the default town started as castle starts it, the
// hero walking about the square, each frame played and drawn at 1280x720 as
// fast as the renderer allows. Run it under a display, for example
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/window_bench [frames]
// It prints frames per wall second and the median and 95th-percentile frame.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/play_session.h"
#include "core/saves/saves_manager.h"
#include "engine/input/input.h"
#include "window/game_window.h"

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(60, std::atoi(argv[1])) : 1200;
  app::SessionOptions options;
  options.data = app::DataFolder::FreshMemory;
  options.clock = app::DeviceClock::Reproducible;
  options.warningsOnly = true;
  options.onWorld = [](engine::World& w) { core::SavesManager::StoreTutorialCompleted(w.Prefs()); };
  app::PlaySession session(options);
  std::string error;
  if (!session.Start(error)) {
    std::fprintf(stderr, "window_bench: %s\n", error.c_str());
    return 2;
  }
  engine::World& world = session.World();
  window::GameWindow win(world, window::WindowOptions{});
  if (!win.Open(error)) {
    std::fprintf(stderr, "window_bench: no window: %s\n", error.c_str());
    return 2;
  }
  auto& input = world.System<engine::Input>();
  std::vector<double> ms;
  ms.reserve(std::size_t(frames));
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    // Round the square: a quarter turn of the stick every two seconds.
    const int quarter = i / 120 % 4;
    input.SetJoystick(quarter == 0 ? engine::Vec2(0, 1) : quarter == 1 ? engine::Vec2(1, 0)
                      : quarter == 2 ? engine::Vec2(0, -1) : engine::Vec2(-1, 0));
    const auto t0 = std::chrono::steady_clock::now();
    win.PollEvents();
    world.Step();
    win.Draw();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::sort(ms.begin(), ms.end());
  std::printf("window_bench: %d frames at %dx%d in %.2f s: %.1f frames a second, median %.2f ms, p95 %.2f ms\n", frames,
              win.Width(), win.Height(), wall, frames / wall, ms[ms.size() / 2], ms[ms.size() * 95 / 100]);
  return 0;
}

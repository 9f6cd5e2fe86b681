// castle: runs the game headless on the fixed clock, as fast as it can, and
// prints what happened.

#include <chrono>
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "core/bus/message_bus.h"
#include "core/util/main_thread_dispatcher.h"
#include "engine/reflect.h"
#include "engine/world.h"

int main(int argc, char** argv) {
  CLI::App app{"castle: a castle-defence and town-life game, run headless"};
  std::string scene = "Sample";
  double seconds = 0;
  std::uint64_t frames = 0;
  std::uint64_t seed = 1;
  std::string dataDir, assetsDir;
  app.add_option("--scene", scene, "Scene to load")->capture_default_str();
  auto* secOpt = app.add_option("--seconds", seconds, "Game seconds to run")->check(CLI::NonNegativeNumber);
  app.add_option("--frames", frames, "Frames to run")->excludes(secOpt);
  app.add_option("--seed", seed, "Seed of the random source")->capture_default_str();
  app.add_option("--data-dir", dataDir, "Folder for saves and preferences");
  app.add_option("--assets", assetsDir, "Folder of scenes, templates and configuration");
  CLI11_PARSE(app, argc, argv);
  if (seconds == 0 && frames == 0) seconds = 60;

  engine::WorldOptions options;
  options.seed = seed;
  options.dataDir = dataDir;
  options.assetsDir = assetsDir;
  engine::World world(options);
  // Load-time hooks: these run before the first scene so its components find them.
  core::MessageBus::Init(world);
  core::MainThreadDispatcher::Init(world);

  try {
    world.LoadScene(scene);
  } catch (const engine::LoadError& e) {
    std::fprintf(stderr, "castle: %s\n", e.what());
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  if (frames > 0) world.RunFrames(frames);
  else world.RunSeconds(seconds);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const auto& clock = world.Clock();
  std::printf("scene %s: %llu frames, %.2f game seconds, %.3f wall seconds (%.0fx), %zu objects alive, %d error lines\n",
              scene.c_str(), static_cast<unsigned long long>(clock.frame), clock.time, wall,
              wall > 0 ? clock.time / wall : 0.0, world.ObjectCount(), world.GetLog().ErrorCount());
  return 0;
}

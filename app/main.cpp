// castle: runs the game headless on the fixed clock, as fast as it can, and
// prints what happened.

#include <chrono>
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "core/bus/message_bus.h"
#include "core/util/main_thread_dispatcher.h"
#include "engine/binding/registry.h"
#include "engine/input/input.h"
#include "engine/localisation/localisation.h"
#include "engine/navigation/navigation.h"
#include "engine/reflect.h"
#include "engine/snapshot/snapshot.h"
#include "engine/world.h"

int main(int argc, char** argv) {
  CLI::App app{"castle: a castle-defence and town-life game, run headless"};
  std::string scene = "Sample";
  double seconds = 0;
  std::uint64_t frames = 0;
  std::uint64_t seed = 1;
  std::string dataDir, assetsDir, inputScript, dumpScreens;
  app.add_option("--scene", scene, "Scene to load")->capture_default_str();
  auto* secOpt = app.add_option("--seconds", seconds, "Game seconds to run")->check(CLI::NonNegativeNumber);
  app.add_option("--frames", frames, "Frames to run")->excludes(secOpt);
  app.add_option("--seed", seed, "Seed of the random source")->capture_default_str();
  app.add_option("--data-dir", dataDir, "Folder for saves and preferences");
  app.add_option("--assets", assetsDir, "Folder of scenes, templates and configuration");
  std::string snapshotPath;
  double snapshotAt = -1;
  auto* snapOpt = app.add_option("--snapshot", snapshotPath, "Write a top-down PNG picture of the world to this file");
  app.add_option("--snapshot-at", snapshotAt, "Game second of the picture (default: the end of the run)")
      ->check(CLI::NonNegativeNumber)
      ->needs(snapOpt);
  app.add_option("--input", inputScript, "JSON-lines file of timed inputs to play");
  app.add_option("--dump-screens", dumpScreens, "Write every screen context's values as JSON to this file at the end");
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
  if (!snapshotPath.empty()) world.System<engine::Navigation>().SetRecordTrails(true);

  try {
    world.System<engine::Localisation>();  // checks every table and the input map before play
    auto& input = world.System<engine::Input>();
    if (!inputScript.empty()) input.LoadScript(inputScript);
    world.LoadScene(scene);
  } catch (const engine::LoadError& e) {
    std::fprintf(stderr, "castle: %s\n", e.what());
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  bool snapshotTaken = snapshotPath.empty(), snapshotFailed = false;
  auto takeSnapshot = [&] {
    if (snapshotTaken) return;
    snapshotTaken = true;
    if (engine::WriteSnapshot(world, snapshotPath))
      std::printf("snapshot at %.2f game seconds: %s\n", world.Clock().time, snapshotPath.c_str());
    else
      snapshotFailed = true;
  };
  if (frames > 0) {
    for (std::uint64_t i = 0; i < frames; ++i) {
      if (snapshotAt >= 0 && world.Clock().time + 1e-9 >= snapshotAt) takeSnapshot();
      world.Step();
    }
  } else if (snapshotAt >= 0 && snapshotAt < seconds) {
    world.RunSeconds(snapshotAt);
    takeSnapshot();
    world.RunSeconds(seconds - world.Clock().time);
  } else {
    world.RunSeconds(seconds);
  }
  takeSnapshot();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  if (!dumpScreens.empty()) {
    std::string error;
    if (!world.System<engine::BindingRegistry>().WriteDump(dumpScreens, &error)) {
      std::fprintf(stderr, "castle: %s\n", error.c_str());
      return 1;
    }
  }

  const auto& clock = world.Clock();
  std::printf("scene %s: %llu frames, %.2f game seconds, %.3f wall seconds (%.0fx), %zu objects alive, %d error lines\n",
              scene.c_str(), static_cast<unsigned long long>(clock.frame), clock.time, wall,
              wall > 0 ? clock.time / wall : 0.0, world.ObjectCount(), world.GetLog().ErrorCount());
  return snapshotFailed ? 3 : 0;
}

// The largest generated wave (40) against the default town's garrison, headless,
// from the war's start to its end: CPU time per frame (median, 99th
// percentile, and their share of a 16.7 ms frame), peak resident memory, and
// where the time goes by the engine's own part timers.
//
//   war_bench [--wave N] [--war-limit S] [--seed N]

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game_run.h"

int main(int argc, char** argv) {
  int wave = 40;
  double warLimit = 900;
  std::uint64_t seed = 1;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--wave")) wave = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--war-limit")) warLimit = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[++i], nullptr, 10);
  }
  std::string error;
  auto session = gamebench::StartAtWave(wave, true, seed, error);
  if (!session) {
    std::fprintf(stderr, "war_bench: %s\n", error.c_str());
    return 1;
  }
  engine::World& world = session->World();
  const int garrison = gamebench::BuyFullGarrison(world);
  // Straight to the preparation, which calls the wave; the war follows it.
  core::MainGameController::Of(world).SetPrepare();
  if (!world.RunUntil([&] { return gamebench::Mode(world) == core::WorldModes::WAR; }, 3600)) {
    std::fprintf(stderr, "war_bench: the war did not start\n");
    return 1;
  }
  world.SetProfiling(true);
  std::vector<double> frames;
  const double start = world.Clock().time;
  bool ended = false, lost = false;
  while (world.Clock().time - start < warLimit) {
    if (gamebench::Mode(world) != core::WorldModes::WAR) {
      ended = true;
      break;
    }
    // A fallen hero or princess loses the war; with nobody to press replay it would stand to the limit.
    if (!core::MainGameController::Of(world).CanWin) {
      lost = true;
      break;
    }
    const double c = gamebench::ThreadCpuSeconds();
    world.Step();
    frames.push_back(gamebench::ThreadCpuSeconds() - c);
  }
  const double median = gamebench::Quantile(frames, 0.5) * 1e3, p99 = gamebench::Quantile(frames, 0.99) * 1e3;
  const double worst = gamebench::Quantile(frames, 1.0) * 1e3;
  std::printf("war at wave %d, garrison %d units, %zu frames (%.0f game s)%s:\n", wave, garrison, frames.size(),
              world.Clock().time - start, ended ? "" : lost ? ", lost" : ", stopped at the war limit");
  std::printf("  CPU per frame: median %.3f ms (%.1f%% of 16.7 ms, %.0fx headroom), p99 %.3f ms (%.1f%%, %.0fx), worst %.3f ms\n",
              median, median / 16.7 * 100, 16.7 / median, p99, p99 / 16.7 * 100, 16.7 / p99, worst);
  std::printf("  peak resident memory %.1f MiB, %zu objects alive at the end\n", gamebench::StatusMiB("VmHWM"),
              world.ObjectCount(true));
  gamebench::PrintParts(world.Profile());
  return 0;
}

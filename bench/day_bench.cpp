// One whole day of the default town at wave 10 (peace, preparation, war) as
// fast as it runs: simulated game seconds per wall second, per mode, with the
// data folder in memory and on disk (saves flush to disk, so the disk is part
// of a day's cost). The per-part timers read the clock a few dozen times a
// frame, so only the second day runs with them.
//
//   day_bench [--wave N] [--war-limit S]

#include <cstdio>
#include <cstring>
#include <string>

#include "game_run.h"

namespace {

struct ModeFigures {
  double game = 0, wall = 0, cpu = 0;
};

bool PlayOneDay(bool inMemory, bool profile, int wave, double warLimit) {
  std::string error;
  auto session = gamebench::StartAtWave(wave, inMemory, 1, error);
  if (!session) {
    std::fprintf(stderr, "day_bench: %s\n", error.c_str());
    return false;
  }
  engine::World& world = session->World();
  const int garrison = gamebench::BuyFullGarrison(world);
  world.SetProfiling(profile);
  ModeFigures modes[3];
  const double wall0 = gamebench::WallSeconds(), cpu0 = gamebench::ThreadCpuSeconds(), game0 = world.Clock().time;
  bool sawWar = false, ended = false;
  double warStart = 0;
  while (true) {
    const auto mode = gamebench::Mode(world);
    if (mode == core::WorldModes::WAR && !sawWar) {
      sawWar = true;
      warStart = world.Clock().time;
    }
    if (sawWar && mode == core::WorldModes::PIECE) {
      ended = true;
      break;
    }
    if (sawWar && world.Clock().time - warStart > warLimit) break;
    if (world.Clock().time - game0 > 4 * 3600) break;
    const double w = gamebench::WallSeconds(), c = gamebench::ThreadCpuSeconds(), g = world.Clock().time;
    world.Step();
    const int m = mode == core::WorldModes::PREPARE ? 1 : mode == core::WorldModes::WAR ? 2 : 0;
    modes[m].game += world.Clock().time - g;
    modes[m].wall += gamebench::WallSeconds() - w;
    modes[m].cpu += gamebench::ThreadCpuSeconds() - c;
  }
  const double wall = gamebench::WallSeconds() - wall0, cpu = gamebench::ThreadCpuSeconds() - cpu0;
  const double game = world.Clock().time - game0;
  std::printf("day at wave %d, data folder %s%s, garrison %d units%s:\n", wave, inMemory ? "in memory" : "on disk",
              profile ? ", per-part timers on" : "", garrison,
              ended ? "" : sawWar ? " (the war had not ended at the limit)" : " (no war reached)");
  std::printf("  %.0f game s in %.2f wall s: %.0fx real time (%.0fx per CPU second)\n", game, wall, game / wall, game / cpu);
  const char* names[] = {"peace", "preparation", "war"};
  for (int m = 0; m < 3; ++m)
    if (modes[m].wall > 0)
      std::printf("  %-12s %6.0f game s, %.0fx wall, %.0fx CPU\n", names[m], modes[m].game, modes[m].game / modes[m].wall,
                  modes[m].game / modes[m].cpu);
  if (profile) gamebench::PrintParts(world.Profile());
  std::printf("  peak resident memory %.1f MiB\n", gamebench::StatusMiB("VmHWM"));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int wave = 10;
  double warLimit = 900;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--wave")) wave = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--war-limit")) warLimit = std::atof(argv[++i]);
  }
  if (!PlayOneDay(true, false, wave, warLimit)) return 1;
  if (!PlayOneDay(false, true, wave, warLimit)) return 1;
  return 0;
}

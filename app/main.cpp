// castle: runs the game headless on the fixed clock, as fast as it can, and
// prints what happened.
//
// With no --scene it starts the game as a player would: the loading screen,
// the background load of the town, a tap, the play command, then the day
// cycle for --days N (default 1) or --seconds S, one line per mode change.
// With --scene it loads that scene directly and runs it (engine checks).

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "app/day_cycle.h"
#include "app/day_report.h"
#include "app/play_session.h"
#include "app/run_report.h"
#include "engine/binding/registry.h"
#include "engine/navigation/navigation.h"
#include "engine/reflect.h"

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

struct CastleOptions {
  std::string scene, dataDir, assetsDir, inputScript, dumpScreens, snapshotPath;
  double seconds = 0, warLimit = 900, snapshotAt = -1;
  std::uint64_t frames = 0, seed = 1;
  int days = 1;
  bool verbose = false, hash = false, reportSaves = false, reportMemory = false;
};

void AddOptions(CLI::App& app, CastleOptions& o) {
  app.add_option("--scene", o.scene, "Load this scene directly and run it, instead of starting the game");
  auto* secOpt = app.add_option("--seconds", o.seconds, "Game seconds to run (of play, when starting the game)")
                     ->check(CLI::NonNegativeNumber);
  auto* framesOpt = app.add_option("--frames", o.frames, "Frames to run")->excludes(secOpt);
  app.add_option("--days", o.days, "Days of the day cycle to play (default 1; the game only)")
      ->check(CLI::PositiveNumber)
      ->excludes(secOpt)
      ->excludes(framesOpt);
  app.add_option("--war-limit", o.warLimit, "With --days: stop when a war lasts longer than this many game seconds")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_flag("--verbose", o.verbose, "Echo the log's info lines too (a game run shows warnings and errors only)");
  app.add_option("--seed", o.seed, "Seed of the random source")->capture_default_str();
  app.add_option("--data-dir", o.dataDir, "Folder for saves and preferences");
  app.add_option("--assets", o.assetsDir, "Folder of scenes, templates and configuration");
  auto* snapOpt = app.add_option("--snapshot", o.snapshotPath, "Write a top-down PNG picture of the world to this file");
  app.add_option("--snapshot-at", o.snapshotAt, "Game second of the picture (default: the end of the run)")
      ->check(CLI::NonNegativeNumber)
      ->needs(snapOpt);
  app.add_option("--input", o.inputScript, "JSON-lines file of timed inputs to play");
  app.add_option("--dump-screens", o.dumpScreens, "Write every screen context's values as JSON to this file at the end");
  app.add_flag("--report-memory", o.reportMemory, "Print the resident memory as every day's preparation begins (replays too)");
  app.add_flag("--report-saves", o.reportSaves,
               "Print a line with each data file's content fingerprint at the start, and at every save");
  app.add_flag("--hash", o.hash,
               "Play reproducibly (the device clock starts at a fixed moment and follows game time; the message log is "
               "written every frame) and print a fingerprint of the end state: positions, health and saves");
}

app::SessionOptions SessionFor(const CastleOptions& o) {
  app::SessionOptions s;
  s.world.seed = o.seed;
  s.world.dataDir = o.dataDir;
  s.world.lockDataDir = true;  // a second copy on the folder would tear the first one's saves
  s.world.assetsDir = o.assetsDir;
  s.clock = o.hash ? app::DeviceClock::Reproducible : app::DeviceClock::FromLaunch;
  s.warningsOnly = o.scene.empty() && !o.verbose;
  s.inputScript = o.inputScript;
  if (o.reportSaves) {
    s.beforeWorld = app::ReportFilesAtStart;
    s.onWorld = app::ReportSaves;
  }
  return s;
}

int Fail(const std::string& error) {
  std::fprintf(stderr, "castle: %s\n", error.c_str());
  return 2;
}

/// What every run begins with: the session, the picture's schedule and the
/// wall-clock start.
struct CastleRun {
  explicit CastleRun(const CastleOptions& o)
      : session(SessionFor(o)), world(session.World()), snapshot(world, o.snapshotPath, o.snapshotAt) {
    if (!o.snapshotPath.empty()) world.System<engine::Navigation>().SetRecordTrails(true);
  }
  app::PlaySession session;
  engine::World& world;
  app::Snapshot snapshot;
  const SteadyTime start = std::chrono::steady_clock::now();
};

/// The picture, the preferences and the screens' dump that end every run:
/// the wall seconds the run took, or nothing when the dump failed.
std::optional<double> EndRun(CastleRun& run, const CastleOptions& o) {
  run.snapshot.Take();
  run.world.Prefs().Save();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.start).count();
  std::string error;
  if (!o.dumpScreens.empty() && !run.world.System<engine::BindingRegistry>().WriteDump(o.dumpScreens, &error)) {
    std::fprintf(stderr, "castle: %s\n", error.c_str());
    return std::nullopt;
  }
  return wall;
}

/// The summary line and the fingerprint; the exit code.
int Summarise(CastleRun& run, const CastleOptions& o, const std::string& scene, double wall) {
  app::PrintRunSummary(run.world, scene, wall);
  if (o.hash) std::printf("hash %s\n", app::EndStateHash(run.world).c_str());
  return run.snapshot.Failed() ? 3 : 0;
}

app::PlayLimits LimitsFor(const CastleOptions& o) {
  return app::PlayLimits{.days = o.days, .seconds = o.seconds, .frames = o.frames, .warLimit = o.warLimit};
}

/// The game as a player starts it, then the day cycle with its lines.
int PlayGame(const CastleOptions& o) {
  CastleRun run(o);
  std::string error;
  if (!run.session.LoadAsAPlayer(error)) return Fail(error);
  app::PrintPlayFrom(run.world);
  if (!run.session.PressPlay(error)) return Fail(error);

  app::DayCycle days(run.world);
  app::DayReport report(days);
  app::MemoryReport memory;
  auto frame = days.beforeStep.Subscribe([&] {
    run.snapshot.Due();
    if (o.reportMemory) memory.Frame(run.world);
  });
  const app::PlayResult play = days.Run(LimitsFor(o));
  const auto wall = EndRun(run, o);
  if (!wall) return 1;
  app::PrintPlayed(run.world, play);
  std::string scenes;
  for (const auto& s : run.world.LoadedScenes()) scenes += (scenes.empty() ? "" : "+") + s;
  return Summarise(run, o, scenes, *wall);
}

/// One scene loaded directly and run for its seconds or frames.
int RunScene(const CastleOptions& o) {
  CastleRun run(o);
  engine::World& world = run.world;
  world.LoadScene(o.scene);
  const double seconds = o.seconds == 0 && o.frames == 0 ? 60 : o.seconds;
  if (o.frames > 0) {
    for (std::uint64_t i = 0; i < o.frames; ++i) {
      run.snapshot.Due();
      world.Step();
    }
  } else if (o.snapshotAt >= 0 && o.snapshotAt < seconds) {
    world.RunSeconds(o.snapshotAt);
    run.snapshot.Take();
    world.RunSeconds(seconds - world.Clock().time);
  } else {
    world.RunSeconds(seconds);
  }
  const auto wall = EndRun(run, o);
  return wall ? Summarise(run, o, o.scene, *wall) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"castle: a castle-defence and town-life game, run headless"};
  CastleOptions options;
  AddOptions(app, options);
  CLI11_PARSE(app, argc, argv);
  try {
    return options.scene.empty() ? PlayGame(options) : RunScene(options);
  } catch (const engine::LoadError& e) {
    return Fail(e.what());
  } catch (const engine::DataFolderInUse& e) {
    return Fail(e.what());
  }
}

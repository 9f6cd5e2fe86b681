// castle: runs the game headless on the fixed clock, as fast as it can, and
// prints what happened.
//
// With no --scene it starts the game as a player would: the loading screen,
// the background load of the town, a tap, the play command, then the day
// cycle for --days N (default 1) or --seconds S, one line per mode change.
// With --scene it loads that scene directly and runs it (engine checks).
//
// Exit codes: 0; 1 the screens' dump failed; 2 a bad option or asset (one
// line); 3 the picture failed; 4 a data file could not be saved (one line
// naming them); SIGTERM, SIGINT and SIGHUP end it by that signal, after the
// frame under way and the pending saves.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include <CLI/CLI.hpp>

#include "app/day_cycle.h"
#include "app/day_report.h"
#include "app/play_session.h"
#include "app/run_report.h"
#include "app/screens_report.h"
#include "app/stop_signals.h"
#if CASTLE_HAS_WINDOW
#include "window/game_window.h"
#endif
#include "core/saves/saves_manager.h"
#include "engine/navigation/navigation.h"
#include "engine/reflect.h"
#include "engine/storage.h"

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

struct CastleOptions {
  std::string scene, dataDir, assetsDir, inputScript, dumpScreens, snapshotPath, screenshotPath;
  double seconds = 0, warLimit = 900, snapshotAt = -1;
  std::uint64_t frames = 0, seed = 1;
  int days = 1;
  bool verbose = false, hash = false, reportSaves = false, reportMemory = false, skipTutorial = false;
  bool headless = false, lengthGiven = false, developer = false;
};

/// Bounds of the numeric options: far past any run, short of every overflow.
constexpr std::uint64_t kMaxFrames = 1'000'000'000'000;
constexpr int kMaxDays = 1'000'000;
constexpr double kMaxSeconds = 1e10;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

/// An option read as a whole number from min to max, in plain decimal digits:
/// no sign on an unsigned one, nothing past the digits.
template <class T>
CLI::Option* AddWhole(CLI::App& app, const std::string& name, T& out, T min, T max, const std::string& help) {
  return app.add_option_function<std::string>(
      name,
      [&out, name, min, max](const std::string& text) {
        T value{};
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || error != std::errc() || stop != end || value < min || value > max)
          throw CLI::ValidationError(name, "expects a whole number from " + std::to_string(min) + " to " +
                                               std::to_string(max) + ", not " + Quoted(text));
        out = value;
      },
      help)
      ->type_name("N");
}

/// An option read as game seconds: a finite number above 0 (or 0 itself,
/// when zeroAllowed), at most kMaxSeconds.
CLI::Option* AddSeconds(CLI::App& app, const std::string& name, double& out, bool zeroAllowed, const std::string& help) {
  return app.add_option_function<std::string>(
      name,
      [&out, name, zeroAllowed](const std::string& text) {
        double value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        std::ostringstream limit;
        limit << kMaxSeconds;
        if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) || value < 0 ||
            (!zeroAllowed && value == 0) || value > kMaxSeconds)
          throw CLI::ValidationError(name, std::string("expects game seconds, ") + (zeroAllowed ? "0" : "more than 0") +
                                               " to " + limit.str() + ", not " + Quoted(text));
        out = value;
      },
      help)
      ->type_name("SECONDS");
}

void AddOptions(CLI::App& app, CastleOptions& o) {
  app.add_option("--scene", o.scene, "Load this scene directly and run it, instead of starting the game");
  auto* secOpt = AddSeconds(app, "--seconds", o.seconds, false, "Game seconds to run (of play, when starting the game)");
  auto* framesOpt = AddWhole<std::uint64_t>(app, "--frames", o.frames, 1, kMaxFrames, "Frames to run")->excludes(secOpt);
  AddWhole(app, "--days", o.days, 1, kMaxDays, "Days of the day cycle to play (default 1; the game only)")
      ->excludes(secOpt)
      ->excludes(framesOpt);
  AddSeconds(app, "--war-limit", o.warLimit, false,
             "With --days: stop when a war lasts longer than this many game seconds (default 900)");
  app.add_flag("--verbose", o.verbose, "Echo the log's info lines too (a game run shows warnings and errors only)");
  AddWhole<std::uint64_t>(app, "--seed", o.seed, 0, UINT64_MAX, "Seed of the random source (default 1)");
  app.add_option("--data-dir", o.dataDir, "Folder for saves and preferences (default: the user's data folder)");
  app.add_option("--assets", o.assetsDir, "Folder of scenes, templates and configuration");
  auto* snapOpt = app.add_option("--snapshot", o.snapshotPath, "Write a top-down PNG picture of the world to this file");
  AddSeconds(app, "--snapshot-at", o.snapshotAt, true, "Game second of the picture (default: the end of the run)")
      ->needs(snapOpt);
  app.add_option("--input", o.inputScript, "JSON-lines file of timed inputs to play");
  app.add_option("--dump-screens", o.dumpScreens,
                 "Write every screen context's values and which windows are open as JSON to this file at the end");
  app.add_flag("--headless", o.headless, "Play without a window even where a display is available");
  app.add_option("--screenshot", o.screenshotPath,
                 "Play the given length in a window that is not shown, then write a PNG of it to this file")
      ->excludes("--headless");
  app.add_flag("--developer", o.developer,
               "Developer mode: in the window the game's debug keys work (currency, the next day, test moves)");
  app.add_flag("--skip-tutorial", o.skipTutorial,
               "Store the tutorial as completed before play, as a returning player's data folder has it");
  app.add_flag("--report-memory", o.reportMemory, "Print the resident memory as every day's preparation begins (replays too)");
  app.add_flag("--report-saves", o.reportSaves,
               "Print a line with each data file's content fingerprint at the start, and at every save");
  app.add_flag("--hash", o.hash,
               "Play reproducibly (the device clock starts at a fixed moment and follows game time; the message log is "
               "written every frame) and print a fingerprint of the end state: positions, health and saves");
}

/// An output option's file in the data folder (by its real place: through
/// links and "..", or a second name of one of its files) would replace a save;
/// the reason when one is.
std::optional<std::string> OutputInDataFolder(const CastleOptions& o) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string dataDir = o.dataDir.empty() ? engine::FileStore::DefaultDataDir() : o.dataDir;
  const fs::path data = fs::weakly_canonical(fs::absolute(dataDir, ec), ec);
  if (ec) return std::nullopt;
  const auto inData = [&](const std::string& path) {
    std::error_code e;
    const fs::path out = fs::weakly_canonical(fs::absolute(path, e), e);
    if (e) return false;
    auto [dataEnd, outEnd] = std::mismatch(data.begin(), data.end(), out.begin(), out.end());
    if (dataEnd == data.end() || (std::next(dataEnd) == data.end() && dataEnd->empty())) return true;
    if (!fs::is_regular_file(out, e)) return false;
    for (fs::directory_iterator it(data, e), end; !e && it != end; it.increment(e))
      if (std::error_code same; fs::equivalent(it->path(), out, same)) return true;
    return false;
  };
  for (const auto& [option, path] : {std::pair<const char*, const std::string&>{"--dump-screens", o.dumpScreens},
                                     {"--snapshot", o.snapshotPath},
                                     {"--screenshot", o.screenshotPath}})
    if (!path.empty() && inData(path))
      return std::string(option) + " " + path + " is in the data folder " + dataDir +
             ", where the game keeps its saves: give a file outside it";
  return std::nullopt;
}

/// A given data folder is a folder, or can be made; the reason when not.
std::optional<std::string> DataDirProblem(CLI::App& app, const std::string& dir) {
  namespace fs = std::filesystem;
  if (app.count("--data-dir") == 0) return std::nullopt;
  if (dir.empty()) return std::string("--data-dir expects a folder, not an empty name");
  std::error_code ec;
  const auto status = fs::status(dir, ec);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) return "--data-dir " + dir + " is not a folder";
    return std::nullopt;
  }
  fs::create_directories(dir, ec);
  if (ec) return "--data-dir " + dir + " can't be made: " + ec.message();
  return std::nullopt;
}

app::SessionOptions SessionFor(const CastleOptions& o) {
  app::SessionOptions s;
  s.world.seed = o.seed;
  s.world.dataDir = o.dataDir;
  s.world.lockDataDir = true;  // a second copy on the folder would tear the first one's saves
  s.world.assetsDir = o.assetsDir;
  s.world.dataErrorsEndTheRun = true;  // a broken asset found in play is the run's one error line
  s.clock = o.hash ? app::DeviceClock::Reproducible : app::DeviceClock::FromLaunch;
  s.warningsOnly = o.scene.empty() && !o.verbose;
  s.inputScript = o.inputScript;
  if (o.reportSaves) {
    s.beforeWorld = app::ReportFilesAtStart;
    s.onWorld = app::ReportSaves;
  }
  if (o.skipTutorial) {
    s.onWorld = [report = s.onWorld](engine::World& world) {
      if (report) report(world);
      core::SavesManager::StoreTutorialCompleted(world.Prefs());
    };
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
  if (!o.dumpScreens.empty() && !app::WriteScreensDump(run.world, o.dumpScreens, &error)) {
    std::fprintf(stderr, "castle: %s\n", error.c_str());
    return std::nullopt;
  }
  return wall;
}

/// Exit codes besides 0, 2 (Fail) and a stop signal's own.
constexpr int kDumpFailed = 1, kSnapshotFailed = 3, kNotSaved = 4;

/// One line naming the data files whose last save failed; whether all were saved.
bool AllSaved(engine::World& world) {
  const auto& unsaved = world.Files().Unsaved();
  if (unsaved.empty()) return true;
  std::string names;
  for (const auto& path : unsaved) names += (names.empty() ? "" : ", ") + std::filesystem::path(path).filename().string();
  std::fflush(stdout);
  std::fprintf(stderr, "castle: the progress was not saved: %s could not be written to %s (%s)\n", names.c_str(),
               world.Files().DataDir().c_str(), world.Files().LastWriteError().c_str());
  return false;
}

/// The summary line and the fingerprint; the exit code.
int Summarise(CastleRun& run, const CastleOptions& o, const std::string& scene, double wall) {
  app::PrintRunSummary(run.world, scene, wall);
  if (o.hash) std::printf("hash %s\n", app::EndStateHash(run.world).c_str());
  std::fflush(stdout);
  if (run.snapshot.Failed()) return kSnapshotFailed;
  return AllSaved(run.world) ? 0 : kNotSaved;
}

app::PlayLimits LimitsFor(const CastleOptions& o) {
  return app::PlayLimits{.days = o.days, .seconds = o.seconds, .frames = o.frames, .warLimit = o.warLimit};
}

#if CASTLE_HAS_WINDOW
/// The window a game is played in: its fixed steps kept to the wall clock,
/// frames drawn as the renderer keeps up. For a screenshot the window is not
/// shown, the game plays as fast as headless and only the last frame is drawn.
struct Shown {
  Shown(engine::World& world, const CastleOptions& o)
      : win(world, OptionsFor(o)), paced(o.screenshotPath.empty()) {}
  static window::WindowOptions OptionsFor(const CastleOptions& o) {
    window::WindowOptions w;
    w.hidden = !o.screenshotPath.empty();
    w.developer = o.developer;
    return w;
  }
  /// Before each frame of play: the player's input, a frame drawn unless the
  /// game is behind the wall clock, the wait for the step's moment, the
  /// player's pause; false once the window was closed.
  bool Frame() { return paced ? win.BeforeStep() : win.PollEvents(); }
  bool Screenshot(const std::string& path, std::string& error) {
    win.PollEvents();
    win.Draw();
    if (!win.Screenshot(path, error)) return false;
    std::printf("screenshot %dx%d: %s\n", win.Width(), win.Height(), path.c_str());
    std::fflush(stdout);
    return true;
  }
  window::GameWindow win;
  bool paced;
};
#endif

/// The game as a player starts it, then the day cycle with its lines.
int PlayGame(const CastleOptions& o) {
  CastleRun run(o);
  std::string error;
  if (!run.session.LoadAsAPlayer(error)) return Fail(error);
  app::PrintPlayFrom(run.world);
  app::PlayLimits limits = LimitsFor(o);
  bool playerThere = false;  ///< A shown window: the player presses the start screen and the defeat window.
#if CASTLE_HAS_WINDOW
  std::unique_ptr<Shown> shown;
  if (!o.headless && (!o.screenshotPath.empty() || window::DisplayAvailable())) {
    shown = std::make_unique<Shown>(run.world, o);
    if (!shown->win.Open(error)) {
      if (!o.screenshotPath.empty()) return Fail("no window for the screenshot: " + error);
      std::fprintf(stderr, "castle: no window (%s); playing headless\n", error.c_str());
      shown.reset();
    }
  }
  playerThere = shown && shown->paced;
  if (playerThere) {
    // Played until the window is closed, unless a length was given; a long
    // war is the player's to fight out, a lost one the player's to replay.
    if (!o.lengthGiven) limits.days = kMaxDays;
    limits.warLimit = std::numeric_limits<double>::infinity();
    limits.pressReplay = false;
  }
#endif
  if (!playerThere) {
    std::vector<std::string> pressed;
    if (!run.session.PressPlay(error, &pressed)) return Fail(error);
    for (const auto& press : pressed) std::printf("start screen: %s\n", press.c_str());
  }
  // Each line is flushed as printed (or its block, as the loaded files'): a
  // run that aborts with its output redirected keeps what it told.
  std::fflush(stdout);

  app::DayCycle days(run.world);
  app::DayReport report(days);
  app::MemoryReport memory;
  auto frame = days.beforeStep.Subscribe([&] {
    run.snapshot.Due();
    if (o.reportMemory) memory.Frame(run.world);
  });
#if CASTLE_HAS_WINDOW
  auto drawn = days.beforeStep.Subscribe([&] {
    if (shown && !shown->Frame()) days.RequestStop();
  });
#endif
  const app::PlayResult play = days.Run(limits);
#if CASTLE_HAS_WINDOW
  if (shown && !o.screenshotPath.empty() && !shown->Screenshot(o.screenshotPath, error)) return Fail(error);
#endif
  const auto wall = EndRun(run, o);
  if (!wall) return kDumpFailed;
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
  // World::RunSeconds, ending early after the frame a stop signal came in.
  const auto runSeconds = [&world](double s) {
    const double end = world.Clock().time + s;
    if (world.Clock().timeScale <= 0) return;
    while (world.Clock().time + 1e-9 < end && !app::StopSignal()) world.Step();
  };
  if (o.frames > 0) {
    for (std::uint64_t i = 0; i < o.frames && !app::StopSignal(); ++i) {
      run.snapshot.Due();
      world.Step();
    }
  } else if (o.snapshotAt >= 0 && o.snapshotAt < seconds) {
    runSeconds(o.snapshotAt);
    run.snapshot.Take();
    runSeconds(seconds - world.Clock().time);
  } else {
    runSeconds(seconds);
  }
  const auto wall = EndRun(run, o);
  return wall ? Summarise(run, o, o.scene, *wall) : kDumpFailed;
}

/// Parses the command line; the exit code when the run ends here.
std::optional<int> Parse(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);  // --help
    return Fail(e.what());
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
#if CASTLE_HAS_WINDOW
  CLI::App app{"castle: a castle-defence and town-life game, in a window where a display is available, else headless"};
#else
  CLI::App app{"castle: a castle-defence and town-life game, run headless (this build has no window)"};
#endif
  CastleOptions options;
  AddOptions(app, options);
  if (const auto code = Parse(app, argc, argv)) return *code;
  if (const auto problem = OutputInDataFolder(options)) return Fail(*problem);
  options.lengthGiven = app.count("--days") + app.count("--seconds") + app.count("--frames") > 0;
#if !CASTLE_HAS_WINDOW
  if (!options.screenshotPath.empty()) return Fail("this build has no window (SDL2, OpenGL or Dear ImGui were missing), so no screenshot");
#endif
  if (const auto problem = DataDirProblem(app, options.dataDir)) return Fail(*problem);
  app::CatchStopSignals();
  int code = 0;
  try {
    code = options.scene.empty() ? PlayGame(options) : RunScene(options);
  } catch (const engine::LoadError& e) {
    code = Fail(e.what());
  } catch (const engine::DataFolderInUse& e) {
    code = Fail(e.what());
  }
  // Everything is written and the world is gone: end as the signal would have.
  if (const int signal = app::StopSignal()) {
    std::fflush(stdout);
    std::fprintf(stderr, "castle: stopped by %s\n", app::SignalName(signal).c_str());
    app::EndBySignal(signal);
  }
  return code;
}

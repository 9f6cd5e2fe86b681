// castle: runs the game headless on the fixed clock, as fast as it can, and
// prints what happened.
//
// With no --scene it starts the game as a player would: the loading screen,
// the background load of the town, a tap, the play command, then the day
// cycle for --days N (default 1) or --seconds S, one line per mode change.
// With --scene it loads that scene directly and runs it (engine checks).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "battle/defender.h"
#include "battle/enemy_unit.h"
#include "core/health/player_health_controller.h"
#include "engine/snapshot/state_hash.h"

#include "core/bus/message_bus.h"
#include "core/config/game_data.h"
#include "core/flow/main_game_controller.h"
#include "core/flow/mode_changer.h"
#include "core/partners.h"
#include "core/saves/saves_manager.h"
#include "core/scenes/scene_loading.h"
#include "core/util/main_thread_dispatcher.h"
#include "defence/archer/arrow_ai.h"
#include "defence/army/army_state_controller.h"
#include "defence/barracks/barracks_manager.h"
#include "defence/barracks/purchase_script.h"
#include "defence/soldier/soldier_base.h"
#include "engine/binding/registry.h"
#include "engine/input/input.h"
#include "engine/localisation/localisation.h"
#include "engine/navigation/navigation.h"
#include "engine/reflect.h"
#include "engine/snapshot/snapshot.h"
#include "engine/world.h"
#include "war/foot_soldiers/new_orc_ai.h"
#include "war/waves/new_wave_spawner.h"

namespace {

constexpr const char* kLoadingScene = "LoadingScene";
/// Game seconds the loading screen may take before the run gives up.
constexpr double kLoadingLimit = 30;

std::string Clock(double seconds) {
  const long s = static_cast<long>(std::floor(seconds + 1e-6));
  char text[32];
  if (s >= 3600) std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else std::snprintf(text, sizeof text, "%02ld:%02ld", s / 60, s % 60);
  return text;
}

const char* ModeName(core::WorldModes mode) {
  switch (mode) {
    case core::WorldModes::PIECE: return "peace";
    case core::WorldModes::PREPARE: return "preparation";
    case core::WorldModes::WAR: return "war";
    case core::WorldModes::NONE: break;
  }
  return "none";
}

struct PlayOptions {
  int days = 1;
  double seconds = 0;
  std::uint64_t frames = 0;
  double warLimit = 900;
};

/// Until the defeat window exists: the player reads the defeat and presses replay a second later.
struct DefeatSeen final : battle::IDefeatScreen {
  int reason = 0;  ///< 0 none yet; 1 the hero fell, 2 the princess fell.
  double at = 0;
  engine::World* world = nullptr;
  void OpenDefeat(int r) override {
    reason = r;
    at = world->Clock().time;
  }
};

/// One war's end for its day line: who fell on either side.
struct WarTally {
  int day = 1;
  int wave = 0;
  std::vector<engine::Handle<battle::Defender>> defenders;  ///< Alive when the war began.
  int archerKillsAtStart = 0;

  void Begin(engine::World& world, const war::NewWaveSpawner* spawner) {
    day = world.Prefs().GetInt("CurrentDay", 1);
    archerKillsAtStart = defence::ArcherKills::Of(world).count;
    wave = spawner ? spawner->GetWaveNumber() : 0;
    defenders.clear();
    for (auto* d : world.FindObjectsOfType<battle::Defender>())
      if (!d->IsDead() && d->GetKind() != battle::Defender::Kind::MAIN_HERO) defenders.emplace_back(d);
  }
  int ArcherKills(engine::World& world) const { return defence::ArcherKills::Of(world).count - archerKillsAtStart; }
  int Lost() const {
    int n = 0;
    for (const auto& h : defenders)
      if (!h || h->IsDead()) ++n;
    return n;
  }
};

struct PlayResult {
  int code = 0;
  std::string stopped;  ///< Why the run ended.
  double playSeconds = 0;
  int modeChanges = 0;
};

/// The loading screen and the tap, as a player starts the game.
bool LoadAsAPlayer(engine::World& world, std::string& error) {
  world.LoadScene(kLoadingScene);
  auto* loading = world.Instance<core::LoadingContext>();
  if (!loading) {
    error = std::string("the scene ") + kLoadingScene + " has no loading screen";
    return false;
  }
  if (!world.RunUntil([&] { return loading->HasLoaded.Get() || loading->Failed(); }, kLoadingLimit) || loading->Failed()) {
    error = std::string("the game scene ") + core::LoadingContext::kGameScene + " did not load";
    return false;
  }
  // The player's tap; the screen closes when its animation ends.
  world.System<engine::Input>().TapPointer();
  if (!world.RunUntil([&] { return !loading->IsEnabled.Get(); }, kLoadingLimit)) {
    error = "the loading screen did not close after the tap";
    return false;
  }
  return true;
}

/// The start screen's play command.
bool PressPlay(engine::World& world, std::string& error) {
  auto& registry = world.System<engine::BindingRegistry>();
  if (auto* start = registry.Find("StartUIContext"); start && start->HasCommand("PlayCommand")) {
    start->Invoke("PlayCommand");
    return true;
  }
  // Until the start screen exists, its play button's one call.
  auto* saves = core::SavesManager::I(world);
  if (!saves) {
    error = "the game scene has no SavesManager to start play";
    return false;
  }
  saves->LoadGame(0);
  return true;
}

std::string SavedStart(engine::World& world) {
  auto* saves = core::SavesManager::I(world);
  if (!saves) return "no saves";
  if (!world.Prefs().HasKey(saves->KeyOf("SavedGameMode"))) return "a new game";
  const int mode = saves->GetSavedMode();
  char text[96];
  if (mode == 0) std::snprintf(text, sizeof text, "saved peace at %.0f s", saves->GetSavedProgressTime());
  else std::snprintf(text, sizeof text, "saved %s, which starts again as preparation", mode == 2 ? "war" : "preparation");
  return text;
}

/// The day cycle after the start of play, one line per change of the world's mode.
PlayResult RunDays(engine::World& world, const PlayOptions& opt, const std::function<void()>& eachFrame) {
  PlayResult result;
  const double start = world.Clock().time;
  const std::uint64_t startFrame = world.Clock().frame;
  const auto& settings = core::GameData::Data(world).ModeSettings;
  const double dayLength = std::max(0.0f, settings.PeaceModeLengthSeconds) + std::max(0.0f, settings.PrepModeLengthSeconds);
  // Days mode also stops once a day has had twice its share of time.
  const double cap = opt.days * 2 * (dayLength + opt.warLimit) + 60;
  int day = world.Prefs().GetInt("CurrentDay", 1);
  int daysDone = 0;
  // Each war's end is a day played; a lost one is replayed from preparation.
  DefeatSeen defeat;
  defeat.world = &world;
  const bool ownDefeat = !world.Instance<battle::IDefeatScreen>();
  if (ownDefeat) world.SetInstance<battle::IDefeatScreen>(&defeat);
  WarTally tally;
  bool victory = false;
  double replayAt = -1;
  auto last = core::WorldModes::NONE;
  double warStart = -1;
  bool firstLine = true;

  auto report = [&](core::WorldModes mode) {
    const std::string when = Clock(world.Clock().time - start);
    std::string line = firstLine || mode == core::WorldModes::PIECE ? "day " + std::to_string(day) : "";
    line.resize(std::max<std::size_t>(line.size() + 1, 7), ' ');
    line += when + " " + ModeName(mode);
    if (firstLine && mode == core::WorldModes::PIECE) {
      const float t = core::MainGameController::Of(world).TimePassed();
      if (t > 1.5f) line += " (from " + std::to_string(static_cast<int>(t)) + " s)";
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    firstLine = false;
  };

  // The wave: what each preparation calls, and in war who reaches the wall.
  engine::Subscription waveCalled, reachedWall, waveWon, siegeNews;
  auto* theSpawner = world.FindObjectOfType<war::NewWaveSpawner>();
  auto dayLine = [&](const char* result) {
    std::printf("day %d  %s wave %d: %s, %d enemies killed (%d by archers), %d defenders lost\n", tally.day,
                Clock(world.Clock().time - start).c_str(), tally.wave, result, theSpawner ? theSpawner->EnemiesKilled() : 0,
                tally.ArcherKills(world), tally.Lost());
    std::fflush(stdout);
  };
  int atWall = 0, waveSize = 0;
  std::string waveLine;  // printed after the preparation line that called it
  if (auto* spawner = world.FindObjectOfType<war::NewWaveSpawner>()) {
    waveCalled = spawner->waveCalled.Subscribe([&](const war::Wave& w) {
      const auto& c = w.counts;
      atWall = 0;
      waveSize = c.goblins + c.orcs + c.ladders;
      char text[200];
      std::snprintf(text, sizeof text, "       %s wave %d: %d goblins, %d orcs, %d ladders, %d catapults, %d rams, %d siege towers, %d ballistas\n",
                    Clock(world.Clock().time - start).c_str(), w.number, c.goblins, c.orcs, c.ladders, c.catapults, c.rams,
                    c.siegeTowers, c.ballistas);
      waveLine = text;
    });
    waveWon = spawner->waveEnded.Subscribe([&](int) {
      dayLine("victory");
      victory = true;
    });
    reachedWall = spawner->enemyReachedWall.Subscribe([&](war::NewOrcAI& unit) {
      ++atWall;
      std::printf("       %s at the wall: %s (%d of %d)\n", Clock(world.Clock().time - start).c_str(), unit.gameObject().Name().c_str(),
                  atWall, waveSize);
      std::fflush(stdout);
    });
    // Ladders, rams and siege towers: what each did.
    siegeNews = spawner->siegeNews.Subscribe([&](const std::string& news) {
      std::printf("       %s %s\n", Clock(world.Clock().time - start).c_str(), news.c_str());
      std::fflush(stdout);
    });
  }

  while (true) {
    const double played = world.Clock().time - start;
    const auto mode = core::ModeChanger::CurrentMode(world);
    if (mode != last) {
      if (last == core::WorldModes::WAR && mode == core::WorldModes::PIECE && victory) {
        ++daysDone;
        day = world.Prefs().GetInt("CurrentDay", day + 1);
        victory = false;
      }
      if (mode == core::WorldModes::WAR) tally.Begin(world, theSpawner);
      if (last != core::WorldModes::NONE) ++result.modeChanges;
      report(mode);
      last = mode;
      warStart = mode == core::WorldModes::WAR ? played : -1;
      if (mode == core::WorldModes::WAR && opt.seconds <= 0 && opt.frames == 0 &&
          !world.FindObjectOfType<core::IWaveSpawner>()) {
        result.stopped = "no enemy wave in the town yet, so nothing ends this war";
        break;
      }
    }
    if (!waveLine.empty()) {
      std::printf("%s", waveLine.c_str());
      std::fflush(stdout);
      waveLine.clear();
    }
    if (defeat.reason != 0) {
      dayLine("defeat");
      defeat.reason = 0;
      ++daysDone;
      // The defeat window's replay, a second after it opened, unless the run ends here.
      if (daysDone < opt.days || opt.seconds > 0 || opt.frames > 0) replayAt = world.Clock().time + 1;
    }
    if (replayAt >= 0 && world.Clock().time >= replayAt) {
      replayAt = -1;
      auto& registry = world.System<engine::BindingRegistry>();
      if (auto* window = registry.Find("DefeatUIContext"); window && window->HasCommand("ReplayBattleCommand"))
        window->Invoke("ReplayBattleCommand");
      else if (theSpawner)
        theSpawner->RestartFromPrepareMode();
    }
    if (opt.frames > 0) {
      if (world.Clock().frame - startFrame >= opt.frames) break;
    } else if (opt.seconds > 0) {
      if (played + 1e-9 >= opt.seconds) break;
    } else {
      if (daysDone >= opt.days) break;
      if (warStart >= 0 && played - warStart > opt.warLimit) {
        result.stopped = "the war went on for more than " + Clock(opt.warLimit);
        break;
      }
      if (played > cap) {
        result.stopped = "the days did not end within " + Clock(cap);
        break;
      }
    }
    if (eachFrame) eachFrame();
    world.Step();
  }
  result.playSeconds = world.Clock().time - start;
  if (ownDefeat) world.ClearInstance<battle::IDefeatScreen>(&defeat);
  return result;
}

// --- Reproducible runs (--hash) ---

/// 2025-06-01 12:00 local, the device clock's start in a reproducible run.
constexpr engine::WallTicks kReproducibleStart = engine::kUnixEpochTicks + 1748779200LL * engine::kTicksPerSecond;

/// Waits until the message log's worker has written every logged message.
void WriteMessageLog(engine::World& world) {
  auto* bus = world.FindSystem<core::MessageBus>();
  if (auto* logger = bus ? bus->Logger() : nullptr; logger && logger->Waiting() > 0) logger->WaitUntilWritten();
}

/// The message log is written out after every frame, so the worker's timing
/// can neither drop a message (a full ring) nor leave one unwritten.
class ReproducibleRun final : public engine::WorldSystem {
 public:
  explicit ReproducibleRun(engine::World& world) : world_(world) {}
  void EndOfFrame() override { WriteMessageLog(world_); }
  int Order() const override { return 1000; }

 private:
  engine::World& world_;
};

/// The device clock and the stopwatch follow the game clock, so real time
/// cannot change what happens.
void MakeReproducible(engine::World& world) {
  world.Wall().Inject([&world] {
    return kReproducibleStart + static_cast<engine::WallTicks>(world.Clock().unscaledTime * engine::kTicksPerSecond);
  });
  world.Watch().Inject([&world] { return static_cast<std::int64_t>(world.Clock().unscaledTime * 1e9); });
  world.System<ReproducibleRun>();
}

/// Positions and activity of every object, the health of every fighter and
/// the hero, and the saves.
std::string EndStateHash(engine::World& world) {
  WriteMessageLog(world);
  auto health = [](const engine::Component& c, engine::StateHasher& h) {
    if (auto* d = dynamic_cast<const battle::Defender*>(&c)) {
      h.F32(d->GetCurHP());
      h.U64(d->IsDead());
    } else if (auto* e = dynamic_cast<const battle::EnemyUnit*>(&c)) {
      h.F32(e->GetCurHP());
      h.U64(e->IsDead());
    }
  };
  auto hero = [&world](engine::StateHasher& h) {
    if (auto* p = world.FindSystem<core::PlayerHealthController>()) h.F32(p->Health().Get());
  };
  return engine::HashWorldState(world, health, hero);
}

// --- Save reports (--report-saves) ---

std::string ContentHash(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string content{std::istreambuf_iterator<char>(in), {}};
  engine::StateHasher h;
  h.Text(content);
  return h.Hex();
}

/// One line per file the run starts with, "loaded NAME HASH".
void ReportFilesAtStart(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto ext = it->path().extension();
    if (it->is_regular_file(ec) && ext != ".tmp" && ext != ".bak") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& p : files) std::printf("loaded %s %s\n", p.filename().c_str(), ContentHash(p.string()).c_str());
  std::fflush(stdout);
}

/// "saving NAME HASH" once a save's new content is on disk beside the file,
/// "saved NAME HASH" once it has replaced the file.
void ReportSaves(engine::World& world) {
  world.Files().SetFaultHook([](engine::SaveStage stage, const std::string& path) {
    const char* what = stage == engine::SaveStage::TempWritten ? "saving" : stage == engine::SaveStage::Renamed ? "saved" : nullptr;
    if (!what) return;
    const std::string name = std::filesystem::path(path).filename().string();
    const std::string hash = ContentHash(stage == engine::SaveStage::TempWritten ? path + ".tmp" : path);
    std::printf("%s %s %s\n", what, name.c_str(), hash.c_str());
    std::fflush(stdout);
  });
}

/// Resident memory now, MiB (0 where /proc is missing).
double ResidentMiB() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(in >> pages >> resident)) return 0;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"castle: a castle-defence and town-life game, run headless"};
  std::string scene;
  double seconds = 0;
  std::uint64_t frames = 0;
  std::uint64_t seed = 1;
  int days = 1;
  double warLimit = 900;
  bool verbose = false;
  std::string dataDir, assetsDir, inputScript, dumpScreens;
  app.add_option("--scene", scene, "Load this scene directly and run it, instead of starting the game");
  auto* secOpt = app.add_option("--seconds", seconds, "Game seconds to run (of play, when starting the game)")
                     ->check(CLI::NonNegativeNumber);
  auto* framesOpt = app.add_option("--frames", frames, "Frames to run")->excludes(secOpt);
  app.add_option("--days", days, "Days of the day cycle to play (default 1; the game only)")
      ->check(CLI::PositiveNumber)
      ->excludes(secOpt)
      ->excludes(framesOpt);
  app.add_option("--war-limit", warLimit, "With --days: stop when a war lasts longer than this many game seconds")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_flag("--verbose", verbose, "Echo the log's info lines too (a game run shows warnings and errors only)");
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
  bool hash = false, reportSaves = false, reportMemory = false;
  app.add_flag("--report-memory", reportMemory, "Print the resident memory as every day's preparation begins (replays too)");
  app.add_flag("--report-saves", reportSaves,
               "Print a line with each data file's content fingerprint at the start, and at every save");
  app.add_flag("--hash", hash,
               "Play reproducibly (the device clock starts at a fixed moment and follows game time; the message log is "
               "written every frame) and print a fingerprint of the end state: positions, health and saves");
  CLI11_PARSE(app, argc, argv);
  const bool game = scene.empty();
  if (!game && seconds == 0 && frames == 0) seconds = 60;

  engine::WorldOptions options;
  options.seed = seed;
  options.dataDir = dataDir;
  options.assetsDir = assetsDir;
  if (reportSaves) ReportFilesAtStart(dataDir.empty() ? engine::FileStore::DefaultDataDir() : dataDir);
  engine::World world(options);
  if (reportSaves) ReportSaves(world);
  if (hash) MakeReproducible(world);
  if (game && !verbose) world.GetLog().SetMinimumLevel(engine::LogLevel::Warning);
  // Load-time hooks: these run before the first scene so its components find them.
  core::MessageBus::Init(world);
  core::MainThreadDispatcher::Init(world);
  // The device clock starts at the real time of the launch and then runs with
  // the game's clock, so training (timed on the device clock) keeps pace with
  // a run that goes faster than real time. A reproducible run has its own
  // fixed start.
  if (!hash)
    world.Wall().Inject([&world, launch = engine::WallClock::SystemNow()] {
      return launch + static_cast<engine::WallTicks>(world.Clock().time * engine::kTicksPerSecond);
    });
  defence::ArmyStateController::Init(world);
  if (!snapshotPath.empty()) world.System<engine::Navigation>().SetRecordTrails(true);

  bool snapshotTaken = snapshotPath.empty(), snapshotFailed = false;
  auto takeSnapshot = [&] {
    if (snapshotTaken) return;
    snapshotTaken = true;
    if (engine::WriteSnapshot(world, snapshotPath))
      std::printf("snapshot at %.2f game seconds: %s\n", world.Clock().time, snapshotPath.c_str());
    else
      snapshotFailed = true;
  };
  auto snapshotDue = [&] {
    if (snapshotAt >= 0 && world.Clock().time + 1e-9 >= snapshotAt) takeSnapshot();
  };

  const auto start = std::chrono::steady_clock::now();
  PlayResult play;
  try {
    world.System<engine::Localisation>();  // checks every table and the input map before play
    auto& input = world.System<engine::Input>();
    defence::AddPurchaseScriptLines(world);  // {"t": 5, "buy": "swordsman", "post": "wall"}
    if (!inputScript.empty()) input.LoadScript(inputScript);
    if (game) {
      std::string error;
      if (!LoadAsAPlayer(world, error)) {
        std::fprintf(stderr, "castle: %s\n", error.c_str());
        return 2;
      }
      std::printf("play from %s (data folder %s)\n", SavedStart(world).c_str(), world.Files().DataDir().c_str());
      if (!PressPlay(world, error)) {
        std::fprintf(stderr, "castle: %s\n", error.c_str());
        return 2;
      }
      // Army purchases: a line for each unit trained, with the post it took
      // (rest when the one asked for was full).
      engine::Subscription trained;
      const double playStart = world.Clock().time;
      if (auto* barracks = defence::BarracksManager::I(world))
        trained = barracks->unitTrained.Subscribe([&](defence::SoldierBase& unit, core::UnitType type, core::UnitLocation asked) {
          const auto held = static_cast<core::UnitLocation>(unit.CurrentOrder());
          std::printf("       %s trained %s for the %s, posted to the %s\n", Clock(world.Clock().time - playStart).c_str(),
                      defence::UnitTypeName(type), defence::PostName(asked), defence::PostName(held));
          std::fflush(stdout);
        });
      PlayOptions opt;
      opt.days = days;
      opt.seconds = seconds;
      opt.frames = frames;
      opt.warLimit = warLimit;
      auto lastMode = core::WorldModes::NONE;
      int daysBegun = 0;
      auto eachFrame = [&] {
        snapshotDue();
        if (!reportMemory) return;
        // Every day played, a replayed one too, passes through preparation.
        const auto mode = core::ModeChanger::CurrentMode(world);
        if (mode == core::WorldModes::PREPARE && lastMode != mode)
          std::printf("memory at day %d: %.1f MiB resident\n", ++daysBegun, ResidentMiB());
        lastMode = mode;
      };
      play = RunDays(world, opt, eachFrame);
    } else {
      world.LoadScene(scene);
    }
  } catch (const engine::LoadError& e) {
    std::fprintf(stderr, "castle: %s\n", e.what());
    return 2;
  }

  if (!game) {
    if (frames > 0) {
      for (std::uint64_t i = 0; i < frames; ++i) {
        snapshotDue();
        world.Step();
      }
    } else if (snapshotAt >= 0 && snapshotAt < seconds) {
      world.RunSeconds(snapshotAt);
      takeSnapshot();
      world.RunSeconds(seconds - world.Clock().time);
    } else {
      world.RunSeconds(seconds);
    }
  }
  takeSnapshot();
  world.Prefs().Save();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  if (!dumpScreens.empty()) {
    std::string error;
    if (!world.System<engine::BindingRegistry>().WriteDump(dumpScreens, &error)) {
      std::fprintf(stderr, "castle: %s\n", error.c_str());
      return 1;
    }
  }

  const auto& clock = world.Clock();
  if (game) {
    const auto mode = core::ModeChanger::CurrentMode(world);
    const float modeTime = core::MainGameController::Of(world).TimePassed();
    std::printf("played %s: %d mode changes, now %s", Clock(play.playSeconds).c_str(), play.modeChanges, ModeName(mode));
    if (mode != core::WorldModes::WAR) std::printf(" at %d s", static_cast<int>(modeTime));
    std::printf("%s%s\n", play.stopped.empty() ? "" : "; stopped: ", play.stopped.c_str());
    const auto scenes = world.LoadedScenes();
    scene.clear();
    for (const auto& s : scenes) scene += (scene.empty() ? "" : "+") + s;
  }
  std::printf("scene %s: %llu frames, %.2f game seconds, %.3f wall seconds (%.0fx), %zu objects alive, %d error lines\n",
              scene.c_str(), static_cast<unsigned long long>(clock.frame), clock.time, wall,
              wall > 0 ? clock.time / wall : 0.0, world.ObjectCount(), world.GetLog().ErrorCount());
  if (hash) std::printf("hash %s\n", EndStateHash(world).c_str());
  return snapshotFailed ? 3 : 0;
}

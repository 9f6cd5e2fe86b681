#include "app/play_session.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "app/game_assets.h"
#include "app/stop_signals.h"
#include "core/config/game_data.h"
#include "core/saves/saves_manager.h"
#include "core/scenes/scene_loading.h"
#include "core/state/player_state_controller.h"
#include "core/util/main_thread_dispatcher.h"
#include "defence/army/army_state_controller.h"
#include "defence/barracks/purchase_script.h"
#include "economy/build_places/build_script.h"
#include "economy/buildings/upgrade_script.h"
#include "economy/shops/items_shop.h"
#include "engine/binding/registry.h"
#include "engine/input/input.h"
#include "engine/localisation/localisation.h"
#include "engine/storage.h"
#include "hero/item_windows_script.h"
#include "screens/flow/start_ui_context.h"
#include "screens/windows/army_script.h"
#include "screens/windows/barracks_window_context.h"

namespace app {
namespace {

/// Game seconds the loading screen may take before the start gives up.
constexpr double kLoadingLimit = 30;

/// 2025-06-01 12:00 local, the device clock's start in a reproducible run.
constexpr engine::WallTicks kReproducibleStart = engine::kUnixEpochTicks + 1748779200LL * engine::kTicksPerSecond;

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

/// The stopwatch reads the game clock: frame budgets measured on it cannot
/// depend on how busy the machine is.
void StopwatchOnGameClock(engine::World& world) {
  world.Watch().Inject([&world] { return static_cast<std::int64_t>(world.Clock().unscaledTime * 1e9); });
}

/// The device clock and the stopwatch follow the game clock, so real time
/// cannot change what happens.
void MakeReproducible(engine::World& world) {
  world.Wall().Inject([&world] {
    return kReproducibleStart + static_cast<engine::WallTicks>(world.Clock().unscaledTime * engine::kTicksPerSecond);
  });
  StopwatchOnGameClock(world);
  world.System<ReproducibleRun>();
}

/// Training is timed on the device clock: running it with the game's clock
/// keeps it in pace with a run that goes faster than real time.
void FollowGameClockFromLaunch(engine::World& world) {
  world.Wall().Inject([&world, launch = engine::WallClock::SystemNow()] {
    return launch + static_cast<engine::WallTicks>(world.Clock().time * engine::kTicksPerSecond);
  });
}

/// What the game reads beside its scenes: every file it ships is there, and
/// those it reads first load. The engine takes the input map and the layer
/// names as optional (tests build worlds without them); the game does not
/// start without them.
void CheckGameAssets(engine::World& world) {
  auto& assets = world.Assets();
  assets.Get("scenes", kLoadingScene);  // the first thing a player would miss
  CheckShippedAssets(assets);
  for (const char* config : {"InputMap", "Layers", "SpritesDb"}) assets.Get("config", config);
  core::GameData::Data(world);
  if (!world.System<engine::Localisation>().HasLanguage(engine::Localisation::kDefaultLanguage))
    throw engine::LoadError(assets.Root() + "/localisation/" + engine::Localisation::kDefaultLanguage + ".json", "",
                            "no table of the default language");
}

engine::WorldOptions WithDataDir(engine::WorldOptions options, const std::string& dataDir) {
  if (!dataDir.empty()) options.dataDir = dataDir;
  options.gameSaveFile = std::string(core::PlayerStateController::kFilename) + ".json";
  return options;
}

}  // namespace

PlaySession::Scratch::Scratch(DataFolder kind) {
  if (kind == DataFolder::Given) return;
  namespace fs = std::filesystem;
  const fs::path base = kind == DataFolder::FreshMemory && fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                                                         : fs::temp_directory_path();
  std::string tmpl = (base / "castle-session-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("no data folder could be made in " + base.string());
  path_ = tmpl;
}

PlaySession::Scratch::~Scratch() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

PlaySession::PlaySession(const SessionOptions& options) : scratch_(options.data) {
  const engine::WorldOptions worldOptions = WithDataDir(options.world, scratch_.Path());
  if (options.beforeWorld)
    options.beforeWorld(worldOptions.dataDir.empty() ? engine::FileStore::DefaultDataDir() : worldOptions.dataDir);
  world_ = std::make_unique<engine::World>(worldOptions);
  engine::World& world = *world_;
  if (options.onWorld) options.onWorld(world);
  if (options.clock == DeviceClock::Reproducible) MakeReproducible(world);
  if (options.warningsOnly) world.GetLog().SetMinimumLevel(engine::LogLevel::Warning);
  // Load-time hooks: these run before the first scene so its components find them.
  if (options.bus) core::MessageBus::Init(world, *options.bus);
  else core::MessageBus::Init(world);
  core::MainThreadDispatcher::Init(world);
  if (options.clock == DeviceClock::FromLaunch) FollowGameClockFromLaunch(world);
  defence::ArmyStateController::Init(world);
  world.System<engine::Localisation>();  // checks every table and the input map before play
  auto& input = world.System<engine::Input>();
  defence::AddPurchaseScriptLines(world);  // {"t": 5, "buy": "swordsman", "post": "wall"}
  screens::AddArmyScriptLines(world);      // {"t": 40, "send": 2, "from": "wall", "to": "rest"}
  economy::AddUpgradeScriptLines(world);   // {"t": 10, "upgrade": "Farm"}, {"t": 1, "beans": 50}
  economy::AddBuildScriptLines(world);     // {"t": 10, "build": "Yard_Tomb"}
  hero::AddItemWindowsScriptLines(world); // {"t": 30, "sharpen": "weapon"}, {"t": 40, "stones": 2}
  economy::AddShopScriptLines(world);      // {"t": 30, "shop": "FoodStall", "slot": 1}
  // {"t": 5, "buy": "swordsman", "post": "wall"}: the barracks window's taps.
  defence::AddPurchaseScriptLines(world, [&world](core::UnitType type, core::UnitLocation post, int count) {
    auto* barracks = screens::BarracksWindowContext::I(world);
    if (!barracks) return false;
    barracks->TapPurchase(type, post, count);
    return true;
  });
  if (!options.inputScript.empty()) input.LoadScript(options.inputScript);
}

PlaySession::~PlaySession() = default;

bool PlaySession::LoadAsAPlayer(std::string& error) {
  engine::World& world = *world_;
  CheckGameAssets(world);
  // Every screen is held against its view file as it is made, headless too.
  if (!views_) views_ = std::make_unique<ViewCheck>(world);
  world.LoadScene(kLoadingScene);
  auto* loading = world.Instance<core::LoadingContext>();
  if (!loading) {
    error = std::string("the scene ") + kLoadingScene + " has no loading screen";
    return false;
  }
  // A stop signal ends the load after its frame.
  const auto stopped = [&error] {
    if (!StopSignal()) return false;
    error = "stopped by " + SignalName(StopSignal()) + " while loading";
    return true;
  };
  if (!world.RunUntil([&] { return loading->HasLoaded.Get() || loading->Failed() || StopSignal(); }, kLoadingLimit) ||
      loading->Failed()) {
    error = std::string("the game scene ") + core::LoadingContext::kGameScene + " did not load";
    return false;
  }
  if (stopped()) return false;
  // The player's tap; the screen closes when its animation ends.
  world.System<engine::Input>().TapPointer();
  if (!world.RunUntil([&] { return !loading->IsEnabled.Get() || StopSignal(); }, kLoadingLimit)) {
    error = "the loading screen did not close after the tap";
    return false;
  }
  return !stopped();
}

bool PlaySession::PressPlay(std::string& error, std::vector<std::string>* pressed) {
  auto* start = screens::StartUIContext::I(*world_);
  if (!start) {
    error = "the game scene has no start screen";
    return false;
  }
  // Until a language has been confirmed once, the start screen opens on its
  // language tab: the player keeps the language shown and confirms it.
  if (start->IsLanguagesTabActive) {
    if (pressed) pressed->push_back("language " + world_->System<engine::Localisation>().CurrentLanguage());
    start->SelectButtonCommand();
  }
  if (pressed) pressed->push_back("play");
  start->PlayCommand();
  return true;
}

void LoadTown(engine::World& world, const std::function<void(engine::World&)>& beforeFirstFrame) {
  // The bus's frame budget is measured on the stopwatch: a busy machine
  // must not push a message of a test to a later frame.
  StopwatchOnGameClock(world);
  // The town is built inside a frame, as the loading screen's background
  // load builds it: the game scene's loaders then queue the logic scenes,
  // which come a frame later, after the game scene's first frame.
  const auto load = world.LoadSceneAsync(core::LoadingContext::kGameScene);
  while (!load->done) world.Step();
  if (!load->error.empty()) throw engine::LoadError(std::string("scenes/") + core::LoadingContext::kGameScene, "", load->error);
  if (beforeFirstFrame) beforeFirstFrame(world);
  const auto logicLoaded = [&world] {
    const auto loaded = world.LoadedScenes();
    return std::find(loaded.begin(), loaded.end(), core::LogicSceneLoader::kScene) != loaded.end();
  };
  for (int frame = 0; frame < 2 && !logicLoaded(); ++frame) world.Step();
  world.Step();
}

void WriteMessageLog(engine::World& world) {
  auto* bus = world.FindSystem<core::MessageBus>();
  if (auto* logger = bus ? bus->Logger() : nullptr; logger && logger->Waiting() > 0) logger->WaitUntilWritten();
}

}  // namespace app

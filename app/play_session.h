#pragma once
// A play session: the game started as a player starts it, headless. The
// session owns the world and does what the game does at launch (the device
// clock, the load-time hooks, the checks of the tables and the input map,
// the input script); then come the loading screen with its background load
// of the town, the player's tap and the play command.
//
//   app::PlaySession session(options);
//   std::string error;
//   if (!session.Start(error)) ...;
//   app::DayCycle days(session.World());
//   days.Run({.days = 2});

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/bus/message_bus.h"
#include "engine/world.h"

namespace app {

class ViewCheck;

/// The game's first scene: the loading screen, which loads the town.
inline constexpr const char* kLoadingScene = "LoadingScene";

/// Where the saves and preferences go.
enum class DataFolder {
  Given,        ///< options.world.dataDir (empty: the user's data folder).
  FreshMemory,  ///< A new folder in memory (/dev/shm where there is one), removed with the session.
  FreshDisk,    ///< A new folder on disk, removed with the session.
};

/// The device clock the game reads (training, the day's rewards).
enum class DeviceClock {
  FromLaunch,    ///< The real time of the launch, then the game's clock.
  /// A fixed moment, then the game's clock; the stopwatch follows it, and the
  /// message log is written every frame.
  Reproducible,
  Own,           ///< What the caller injects in onWorld (else the real clock).
};

struct SessionOptions {
  engine::WorldOptions world;  ///< Seed, asset and data folders, log capture.
  DataFolder data = DataFolder::Given;
  DeviceClock clock = DeviceClock::FromLaunch;
  bool warningsOnly = false;                    ///< The log drops its info lines.
  std::optional<core::MessageBusSettings> bus;  ///< The message log's folder and pace; unset, the game's own.
  std::string inputScript;                      ///< A JSON-lines file of timed inputs to play.
  /// Runs before the world opens its data folder (given as a path): to look at it or to put a saved game there.
  std::function<void(const std::string& dataDir)> beforeWorld;
  /// Runs as soon as the world exists, before the clocks and the load-time hooks.
  std::function<void(engine::World&)> onWorld;
};

class PlaySession {
 public:
  /// The world, ready for its first scene. Throws engine::LoadError when the
  /// tables, the input map or the input script do not load.
  explicit PlaySession(const SessionOptions& options = {});
  ~PlaySession();
  PlaySession(const PlaySession&) = delete;
  PlaySession& operator=(const PlaySession&) = delete;

  engine::World& World() { return *world_; }

  /// The loading screen, its load of the town and the player's tap; false with
  /// the reason. Throws engine::LoadError first when a file the game ships is
  /// missing, or one it cannot start without (its configuration, the default
  /// language, the view files) is broken; a screen whose view file names what
  /// it lacks is the world's data error from then on.
  bool LoadAsAPlayer(std::string& error);
  /// The start screen's presses that start play: its language confirmed when
  /// its language tab is up, then play. Each press is added to pressed
  /// ("language English", "play"); false with the reason.
  bool PressPlay(std::string& error, std::vector<std::string>* pressed = nullptr);
  /// Both, as a player starts the game.
  bool Start(std::string& error) { return LoadAsAPlayer(error) && PressPlay(error); }

 private:
  /// A fresh data folder of the session's own, removed after the world.
  class Scratch {
   public:
    explicit Scratch(DataFolder kind);
    ~Scratch();
    const std::string& Path() const { return path_; }

   private:
    std::string path_;
  };

  Scratch scratch_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<ViewCheck> views_;  ///< Goes before the world it listens to.
};

/// The town loaded into a world in the game's own order, without the loading
/// screen's seconds: the game scene is built inside a frame, its loaders add
/// the logic scenes a frame later (after the game scene's first frame), and
/// the town is settled one frame more. beforeFirstFrame runs once the game
/// scene is made, before its first frame; the logic scenes are not there yet.
/// What the tests of the real town start from; the world's stopwatch follows
/// its game clock from then on.
void LoadTown(engine::World& world, const std::function<void(engine::World&)>& beforeFirstFrame = {});

/// Waits until the message log's worker has written every logged message.
void WriteMessageLog(engine::World& world);

}  // namespace app

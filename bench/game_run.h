#pragma once
// The whole-game benchmarks' part: the game as a player starts it (a play
// session) on a fresh data folder holding a saved game at a wave, a full
// garrison where the town can place one, and the figures a run is judged by
// (per-frame CPU time, peak memory, the engine's per-part timers).

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/play_session.h"
#include "core/bus/message_bus.h"
#include "core/config/game_data.h"
#include "core/flow/main_game_controller.h"
#include "core/flow/mode_changer.h"
#include "core/partners.h"
#include "core/saves/saves_manager.h"
#include "defence/army/army_messages.h"
#include "engine/world.h"

namespace gamebench {

inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// A line of /proc/self/status in MiB ("VmHWM" is the peak resident size).
inline double StatusMiB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string k;
  double kib = 0;
  std::string unit;
  while (in >> k) {
    if (k == std::string(key) + ":") {
      in >> kib >> unit;
      return kib / 1024;
    }
    std::getline(in, unit);
  }
  return 0;
}

/// Play started on a fresh data folder (in memory or on disk) that holds a
/// returning player's saved game at this wave (the tutorial done), in peace,
/// and one frame played; nothing, with the reason, when the game did not start.
inline std::unique_ptr<app::PlaySession> StartAtWave(int wave, bool inMemory, std::uint64_t seed, std::string& error) {
  app::SessionOptions options;
  options.world.seed = seed;
  options.data = inMemory ? app::DataFolder::FreshMemory : app::DataFolder::FreshDisk;
  options.warningsOnly = true;
  options.beforeWorld = [wave](const std::string& dataDir) {
    std::ofstream(dataDir + "/prefs.json") << "{\"int\":{\"CurrentWaveNumber0\":" << wave << "},\"float\":{},\"string\":{}}";
  };
  options.onWorld = [](engine::World& w) { core::SavesManager::StoreTutorialCompleted(w.Prefs()); };
  auto session = std::make_unique<app::PlaySession>(options);
  if (!session->Start(error)) return nullptr;
  session->World().Step();
  return session;
}

/// Trains a unit for every place of every post but the rest, as bought ones
/// (they walk to their posts): archers on the wall, swordsmen and knights in
/// turn elsewhere. How many were ordered.
inline int OrderFullGarrison(engine::World& world) {
  auto& bus = core::MessageBus::Of(world);
  int ordered = 0;
  for (const auto& post : core::GameData::Data(world).UnitLocationData) {
    if (post.UnitLocation == core::UnitLocation::Rest) continue;
    for (int i = 0; i < post.SpotsAvailable; ++i, ++ordered) {
      const auto type = post.UnitLocation == core::UnitLocation::Wall ? core::UnitType::Archer
                        : i % 2 == 0                                  ? core::UnitType::Swordsmen
                                                                      : core::UnitType::Knight;
      bus.DispatchCommand(defence::CreateArmyUnitCommand(type, post.UnitLocation));
    }
  }
  return ordered;
}

/// Fills every post to its place count through the army roster, then has the
/// town place the army; nothing (0) when the town has no unit placement yet.
inline int BuyFullGarrison(engine::World& world) {
  const bool placer = world.Instance<core::IArmyUnitPlacer>() || world.FindObjectOfType<core::IArmyUnitPlacer>(true);
  if (!placer) return 0;
  const int bought = OrderFullGarrison(world);
  world.RunFrames(3);
  if (auto* spawner = world.Instance<core::IArmyStartSpawner>()) spawner->SpawnArmy();
  world.RunFrames(3);
  return bought;
}
inline core::WorldModes Mode(engine::World& world) { return core::ModeChanger::CurrentMode(world); }

/// Sorted per-frame seconds: the value at fraction q (0..1).
inline double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, std::size_t(std::ceil(q * double(v.size()))) - (q > 0 ? 1 : 0));
  return v[i];
}

/// The engine's part timers summed into bus, physics, navigation, game logic and the rest.
inline void PrintParts(const engine::FrameProfile& profile) {
  std::map<std::string, double> groups;
  double total = 0;
  for (const auto& p : profile.parts) total += double(p.nanos);
  auto group = [](const std::string& name) -> std::string {
    if (name.rfind("MessageBus", 0) == 0 || name.rfind("MainThreadDispatcher", 0) == 0) return "bus";
    if (name.rfind("Physics.", 0) == 0) return "physics";
    if (name.rfind("Navigation.", 0) == 0) return "navigation";
    if (name == "OnFrame" || name == "OnPhysicsStep" || name == "OnLateFrame" || name == "routines" || name == "timers" ||
        name == "physics-step routines" || name == "first frames")
      return "AI and game logic";
    if (name == "end of frame") return "end of frame (destroys, loads, preference saves)";
    return "other systems";
  };
  for (const auto& p : profile.parts) groups[group(p.name)] += double(p.nanos);
  const double frames = double(std::max<std::uint64_t>(1, profile.frames));
  std::printf("  engine parts (per frame, share):\n");
  for (const auto& [name, ns] : groups)
    std::printf("    %-50s %8.4f ms  %5.1f %%\n", name.c_str(), ns / frames / 1e6, total > 0 ? 100 * ns / total : 0.0);
  std::vector<engine::FrameProfile::Part> top(profile.parts.begin(), profile.parts.end());
  std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) { return a.nanos > b.nanos; });
  std::printf("  largest parts:\n");
  for (std::size_t i = 0; i < top.size() && i < 8; ++i)
    std::printf("    %-50s %8.4f ms\n", top[i].name.c_str(), double(top[i].nanos) / frames / 1e6);
}

}  // namespace gamebench

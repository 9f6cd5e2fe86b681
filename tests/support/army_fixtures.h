#pragma once
// A world for the army roster tests: its own data folder, a quiet bus, a
// device clock the test moves by hand, a mode switch stand-in, and a
// barracks stand-in that records the units it is asked to create or place.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/bus/message_bus.h"
#include "core/partners.h"
#include "defence/army/army_messages.h"
#include "engine/clock.h"
#include "engine/world.h"
#include "temp_dir.h"

namespace armytest {

struct ModeStandIn final : core::IWorldModeSource {
  core::WorldModes mode = core::WorldModes::PIECE;
  core::WorldModes GetCurrentMode() const override { return mode; }
};

/// Registered on the bus after the roster, as the real barracks manager is.
struct BarracksStandIn final : core::IArmyUnitPlacer, core::Handles<defence::CreateArmyUnitCommand> {
  struct Placed {
    core::UnitType type;
    core::UnitLocation post;
    engine::Vec3 point;
    double time;
  };
  engine::World* world = nullptr;
  std::vector<std::pair<core::UnitType, core::UnitLocation>> created;
  std::vector<Placed> placed;
  void Handle(const defence::CreateArmyUnitCommand& c) override { created.emplace_back(c.UnitType, c.UnitLocation); }
  /// Runs for every placement: where a test's post manager counts the unit.
  std::function<void(core::UnitType, core::UnitLocation)> onPlace;
  /// Units it can still make (a template gone missing); below 0 no end.
  int unitsLeft = -1;
  /// What it says the rest can hold, as the town's population limit does; below 0 it does not know.
  int restPlaces = -1;
  int PlacesAt(core::UnitType, core::UnitLocation post) const override {
    return post == core::UnitLocation::Rest ? restPlaces : -1;
  }
  bool PlaceUnitAt(core::UnitType type, core::UnitLocation post, const engine::Vec3& point) override {
    if (unitsLeft == 0) return false;
    if (unitsLeft > 0) --unitsLeft;
    placed.push_back({type, post, point, world->Clock().time});
    if (onPlace) onPlace(type, post);
    return true;
  }
};

struct ArmyEvents final : core::Handles<defence::UnitRequestCreatedEvent, defence::ArmyUnitCreatedEvent,
                                        defence::ArmyUnitDestroyedEvent> {
  std::vector<defence::UnitRequestCreatedEvent> requests;
  std::vector<defence::ArmyUnitCreatedEvent> created;
  std::vector<defence::ArmyUnitDestroyedEvent> destroyed;
  void Handle(const defence::UnitRequestCreatedEvent& e) override { requests.push_back(e); }
  void Handle(const defence::ArmyUnitCreatedEvent& e) override { created.push_back(e); }
  void Handle(const defence::ArmyUnitDestroyedEvent& e) override { destroyed.push_back(e); }
};

/// 2026-12-27 12:00 as device-clock ticks.
inline constexpr engine::WallTicks kMorning = 639'339'696'000'000'000;

/// One run of the game on a data folder that outlives it.
class ArmyRun {
 public:
  ArmyRun(const testing_support::TempDir& dir, engine::WallTicks* now)
      : world(testing_support::TestOptions(dir, true)) {
    world.Wall().Inject([now] { return *now; });
    core::MessageBusSettings settings;
    settings.log.folder = dir.Path();
    settings.log.waitPeriod = std::chrono::hours(1);
    core::MessageBus::Init(world, settings);
    world.SetInstance<core::IWorldModeSource>(&mode);
    barracks.world = &world;
  }
  ~ArmyRun() {
    world.ClearInstance<core::IWorldModeSource>(&mode);
    if (barracksUp) world.ClearInstance<core::IArmyUnitPlacer>(&barracks);
  }
  core::MessageBus& Bus() { return core::MessageBus::Of(world); }
  /// As the game scene's barracks manager does when it is created.
  void BarracksComesUp() {
    world.SetInstance<core::IArmyUnitPlacer>(&barracks);
    Bus().RegisterHandler(barracks);
    barracksUp = true;
  }
  void Run(double seconds) { world.RunFrames(static_cast<std::uint64_t>(seconds * 60 + 0.5)); }
  std::vector<std::string> Errors() { return world.GetLog().LinesAt(engine::LogLevel::Error); }

  engine::World world;
  ModeStandIn mode;
  BarracksStandIn barracks;
  ArmyEvents events;
  bool barracksUp = false;
};

}  // namespace armytest
